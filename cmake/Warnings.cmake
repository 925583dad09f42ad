# Every target of the project compiles with warnings as errors.
add_library(korrow_warnings INTERFACE)
target_compile_options(korrow_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough
  # Designated initialisers rely on member defaults.
  -Wno-missing-field-initializers)
