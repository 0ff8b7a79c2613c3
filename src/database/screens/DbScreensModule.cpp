namespace { [[maybe_unused]] int bx_dbscreens_placeholder = 0; }
