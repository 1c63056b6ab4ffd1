# Precompiled headers for the heavy, rarely changing headers (gtest, wx). Such a header costs from ten
# to twenty seconds to precompile under the sanitizers and writes 90 to 170 MB, so targets that compile
# with the same options share one: a donor target precompiles it and the others reuse it
# (qo_reuse_pch). GCC checks that a reused header fits the compile (-Winvalid-pch warns and falls back
# to the header's text when it does not).
# ccache caches these compiles only with the sloppiness that QoCcache.cmake sets.
option(QO_USE_PCH "Precompile the heavy headers of the targets that ask for it" ON)

# qo_use_pch(<target> HEADERS <header>...): system headers are written with their angle brackets.
function(qo_use_pch target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  if(QO_USE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()

# qo_pch_donor(<name> HEADERS <header>... [LIBRARIES <target>...] [OPTIONS <option>...]): an object
# library of one empty source that precompiles the headers with our warnings and the options given,
# for the targets that compile alike to reuse.
function(qo_pch_donor name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBRARIES;OPTIONS" ${ARGN})
  if(NOT QO_USE_PCH)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiled for its precompiled header only.\n")
  add_library(${name} OBJECT "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  qo_set_warnings(${name})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# qo_reuse_pch(<target> <donor>): the target compiles with the donor's precompiled header (and with
# no header of its own; a later call replaces the donor).
function(qo_reuse_pch target donor)
  if(QO_USE_PCH)
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    add_dependencies(${target} ${donor})
  endif()
endfunction()
