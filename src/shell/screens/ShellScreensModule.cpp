namespace { [[maybe_unused]] int bx_shellscreens_placeholder = 0; }
