# Use ccache for every compile when it is installed. Precompiled headers need the sloppiness below:
# without it ccache cannot hash a compile that uses a .gch, and it refuses the .gch it has just
# seen written as an include file that is too new.
find_program(QO_CCACHE ccache)
find_program(QO_ENV env)
if(QO_CCACHE AND QO_ENV)
  set(QO_CCACHE_LAUNCHER ${QO_ENV}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${QO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
endif()
