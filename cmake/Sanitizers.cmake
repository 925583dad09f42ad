# Sanitizer builds. KORROW_SANITIZE: address + undefined behaviour (GCC or clang).
# KORROW_TSAN: threads (the two cannot share a build).
if(KORROW_SANITIZE AND KORROW_TSAN)
  message(FATAL_ERROR "KORROW_SANITIZE and KORROW_TSAN cannot be on in one build")
endif()
if(KORROW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Clang 14's function-type check emits symbols the assembler rejects in some of our code.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()
if(KORROW_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
