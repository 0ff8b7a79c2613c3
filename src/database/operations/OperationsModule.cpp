namespace { [[maybe_unused]] int bx_dataops_placeholder = 0; }
