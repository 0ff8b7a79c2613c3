// Keeps the library non-empty until its first sources land.
namespace { [[maybe_unused]] int bx_forms_placeholder = 0; }
