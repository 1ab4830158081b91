# quillon_warnings(target): the project's warning set, errors in CI.
# Sanitizer builds keep the warnings but not as errors: GCC 12 reports false array-bounds
# and stringop warnings on instrumented code.
# The choice is kept in the cache, so a re-run of CMake without CI in the environment keeps it.
if(DEFINED ENV{CI})
  set(quillon_werror_default ON)
else()
  set(quillon_werror_default OFF)
endif()
option(QUILLON_WERROR "Treat warnings as errors (on when CI is set at the first configure)" ${quillon_werror_default})
function(quillon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(QUILLON_WERROR AND QUILLON_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
