# mold links the test programs several times faster than ld.bfd; the set-up installs it, and a
# machine without it links with the default linker.
find_program(QO_MOLD mold)
option(QO_USE_MOLD "Link with mold when it is installed" ON)
if(QO_USE_MOLD AND QO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# A program records only the shared libraries it calls: one that reads local files through the input
# layer does not load the network stack that the layer's remote streams bring.
add_link_options(-Wl,--as-needed)

# Outside the sanitizer build a program keeps only the functions and data it reaches: every function
# and datum is a section of its own, and the link drops the sections that nothing kept refers to (a
# headless tool carries a third less code, and the loader maps and the start touches less of it).
# Symbols a program exports (ENABLE_EXPORTS) stay, as their users are loaded later.
if(NOT QO_SANITIZE)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:LINKER:--gc-sections>")
endif()

# The sanitizer build is the tests' and no start is timed in it: its programs link position-dependent.
# The sanitizers' tables of globals and source places make millions of relative relocations (over
# three million in the editor and in the largest test program), which the loader would apply at each
# of the tests' many starts of them: half a second and twenty thousand page faults each.
if(QO_SANITIZE)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

# Relative relocations packed (DT_RELR): the loader reads a few kilobytes instead of a 24-byte record
# per pointer of the vtables and tables (about fifty thousand in the editor), which the start paid for
# in page faults. The installed mold leaves out the C library's version that such a program needs, so
# the program that wants it links with ld.bfd; the check runs what it links.
include(CheckCXXSourceRuns)
set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd -Wl,-z,pack-relative-relocs)
check_cxx_source_runs("static int value = 3; int* const table[] = {&value}; int main() { return *table[0] - 3; }"
                      QO_PACKED_RELOCS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
# The sanitizer build's programs link with mold, which takes a second where ld.bfd takes a minute for
# the sanitized program, and position-dependent (above), so they have nothing to pack.
function(qo_pack_relocations target)
  if(QO_PACKED_RELOCS AND NOT QO_SANITIZE)
    target_link_options(${target} PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  endif()
endfunction()

# The loader looks every symbol a start binds (about 39,000 in the editor's) up along the program's
# libraries in the order of its needed list and then of theirs, and most of them end in a few
# libraries: the toolkit's core and base, its GL dispatch library, the C and C++ runtimes, GLib and
# GTK (counted with LD_DEBUG=bindings). Named first, those are found after a few checks instead of
# after up to forty other libraries' (the toolkit's core binds ten thousand symbols to itself, the GL
# library three and a half thousand). Every one of them is loaded anyway. Where two libraries define
# a name (vtables of the toolkit's inline classes, which several of its libraries carry, and the
# math functions that libm repeats from libc) the first in the new order wins: the same definition.
# Not for the sanitizer build, whose runtime has to come first.
set(QO_LOADER_FIRST_LIBRARIES
    libwx_gtk3u_core-3.2.so.0 libepoxy.so.0 libwx_baseu-3.2.so.0 libc.so.6 libglib-2.0.so.0 libstdc++.so.6
    libgtk-3.so.0 libgobject-2.0.so.0 libwx_gtk3u_html-3.2.so.0 libicuuc.so.72 libwx_gtk3u_aui-3.2.so.0
    libgdk-3.so.0 libgio-2.0.so.0 libcairo.so.2 libX11.so.6)
# qo_order_loader_scope(<target> [<library>...]): the libraries named, or the list above, first. A
# program that loads only some of the list names those (each is then linked whether it calls it or not).
function(qo_order_loader_scope target)
  if(QO_SANITIZE)
    return()
  endif()
  set(names ${ARGN})
  if(NOT names)
    set(names ${QO_LOADER_FIRST_LIBRARIES})
  endif()
  set(found "")
  foreach(name ${names})
    string(MAKE_C_IDENTIFIER "QO_LOADER_${name}" variable)
    find_library(${variable} NAMES ${name})
    mark_as_advanced(${variable})
    if(${variable})
      list(APPEND found "${${variable}}")
    endif()
  endforeach()
  if(found)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${found} "LINKER:--pop-state")
  endif()
endfunction()
