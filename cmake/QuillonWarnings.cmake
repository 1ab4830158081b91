# quillon_warnings(target): the project's warning set, errors in CI.
# Sanitizer builds keep the warnings but not as errors: GCC 12 reports false array-bounds
# and stringop warnings on instrumented code.
function(quillon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(DEFINED ENV{CI} AND QUILLON_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
