# One static library per subsystem folder. Sources are the .cpp files of the folder (not of its
# sub-folders, which are libraries of their own); DEPENDS lists what the folder may use, which is
# the enforced copy of docs/architecture.md.
function(qo_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  qo_set_warnings(${target})
endfunction()

# One test program per library target: every *Test.cpp of the folder. QO_TEST_FILTER (a regular
# expression on file names) narrows the set while one part is being worked on.
set(QO_TEST_FILTER "" CACHE STRING "Build only the test files whose names match this expression")
function(qo_add_test_program target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  if(QO_TEST_FILTER)
    list(FILTER sources INCLUDE REGEX "${QO_TEST_FILTER}")
  endif()
  add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    QO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QO_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata")
  qo_set_warnings(${target})
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
endfunction()
