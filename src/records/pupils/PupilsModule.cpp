namespace { [[maybe_unused]] int bx_pupils_placeholder = 0; }
