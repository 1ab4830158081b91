# The standard headers most sources include, precompiled once per target: most of a translation
# unit's compile time went into parsing them again.
set(QUILLON_PCH_HEADERS
  <string> <algorithm> <vector> <cstring> <cstdio> <fstream> <cstdlib> <filesystem> <memory>
  <functional> <cstdint> <chrono> <sstream> <mutex> <iterator> <thread> <map> <array> <optional>
  <utility> <cmath> <atomic> <set>)

# Every C++ target defined in `dir` and the folders below it.
function(quillon_precompile_headers_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_precompile_headers(${t} PRIVATE ${QUILLON_PCH_HEADERS})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quillon_precompile_headers_below(${sub})
  endforeach()
endfunction()
