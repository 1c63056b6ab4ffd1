# Use ccache for every compile when it is installed.
find_program(QO_CCACHE ccache)
if(QO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QO_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QO_CCACHE})
endif()
