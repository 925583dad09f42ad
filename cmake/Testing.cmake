include(GoogleTest)

# korrow_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable; each test case becomes a CTest test with the given labels.
function(korrow_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main korrow_warnings)
  # The libraries under test keep the tree's optimisation; the tests' own code is not what ships,
  # and optimising it was a third of compiling an optimised tree.
  target_compile_options(${name} PRIVATE -O0)
  # Its files compile a few at a time as one unit: reading the headers is most of compiling a test.
  korrow_batch(${name})
  set(environment)
  if(KORROW_SANITIZE)
    set(environment ENVIRONMENT
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/cmake/ubsan.supp")
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABELS}" ${environment}
    DISCOVERY_TIMEOUT 60)
endfunction()
