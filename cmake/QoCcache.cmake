# ccache for every compile when it is installed, keyed so that any checkout of the same commit shares
# the cache: paths under the source root are hashed relative to it (base_dir), the build folder's
# absolute path is left out of the hash (hash_dir off, with the prefix maps of QoRelocatable.cmake
# keeping absolute paths out of the objects), and the cache lives in the user's cache folder with room
# for the whole system in every build type.
#
# Without the sloppiness below ccache refuses every compile that uses a precompiled header ("could not
# use precompiled header"). The sources use no __DATE__ or __TIME__, and the header comes first in every
# compile (-include), so no #define of a source can change what it means.
find_program(QO_CCACHE ccache)
set(QO_CCACHE_MAXSIZE "30G" CACHE STRING "Size limit of the compiler cache")
if(QO_CCACHE)
  if(DEFINED ENV{CCACHE_DIR})
    set(qo_ccache_dir "$ENV{CCACHE_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(qo_ccache_dir "$ENV{XDG_CACHE_HOME}/ccache")
  else()
    set(qo_ccache_dir "$ENV{HOME}/.cache/ccache")
  endif()
  set(QO_CCACHE_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_DIR=${qo_ccache_dir}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=${QO_CCACHE_MAXSIZE}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${QO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
endif()

# Absolute paths of the checkout would otherwise sit in debug information and __FILE__, and so in
# what ccache hashes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
