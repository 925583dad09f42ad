# libFuzzer targets for the readers of outside input (clang only). With the option on, the
# whole build is instrumented for coverage so the fuzzer sees into the libraries too, and
# carries the address and undefined-behaviour sanitizers (KORROW_SANITIZE).
if(KORROW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KORROW_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# korrow_add_fuzzer(<name> SOURCES ... LIBS ...)
function(korrow_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korrow_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
