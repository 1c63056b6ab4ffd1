# Precompiled headers for the heavy, rarely changing headers of a target (gtest, later wx).
# ccache caches these compiles only with the sloppiness that QoCcache.cmake sets.
option(QO_USE_PCH "Precompile the heavy headers of the targets that ask for it" ON)

# qo_use_pch(<target> HEADERS <header>...): system headers are written with their angle brackets.
function(qo_use_pch target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  if(QO_USE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()
