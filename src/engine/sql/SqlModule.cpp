namespace { [[maybe_unused]] int bx_sql_placeholder = 0; }
