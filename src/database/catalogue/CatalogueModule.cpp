namespace { [[maybe_unused]] int bx_catalogue_placeholder = 0; }
