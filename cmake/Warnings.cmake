# Every target of the project compiles with these warnings. They become errors only with
# KORROW_WERROR (on in scripts/test): a user building with another compiler version, which may
# warn about new things or report false positives, still gets a working build.
add_library(korrow_warnings INTERFACE)
target_compile_options(korrow_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough
  # Designated initialisers rely on member defaults.
  -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O3 reports overlapping copies inside the standard library's inlined string
  # code for any "text" + std::string (a known false positive of that compiler), in most files.
  target_compile_options(korrow_warnings INTERFACE -Wno-restrict)
endif()
if(KORROW_WERROR)
  target_compile_options(korrow_warnings INTERFACE -Werror)
endif()
