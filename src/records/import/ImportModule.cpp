namespace { [[maybe_unused]] int bx_import_placeholder = 0; }
