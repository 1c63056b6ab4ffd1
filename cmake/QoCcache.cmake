# Use ccache for every compile when it is installed. Without the sloppiness below ccache refuses every
# compile that uses a precompiled header ("could not use precompiled header"). The sources use no
# __DATE__ or __TIME__, and the header comes first in every compile (-include), so no #define of a
# source can change what it means.
find_program(QO_CCACHE ccache)
find_program(QO_ENV env)
if(QO_CCACHE AND QO_ENV)
  set(QO_CCACHE_LAUNCHER ${QO_ENV} CCACHE_SLOPPINESS=pch_defines,time_macros ${QO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QO_CCACHE_LAUNCHER})
endif()
