# One static library per subsystem folder. Sources are the .cpp files of the folder (not of its
# sub-folders, which are libraries of their own); DEPENDS lists what the folder may use, which is
# the enforced copy of docs/architecture.md: the layer test (tests/cmake/QoLayersTest.py) fails when
# a source includes a header of a folder, or of a library, that its target does not list.
function(qo_add_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_SOURCES;FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources "")
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  _qo_record_layer(${target} "${ARG_FOLDERS}" "${ARG_DEPENDS}")
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  qo_set_warnings(${target})
  target_compile_options(${target} PRIVATE ${QO_LIBRARY_OPTIONS})
  # At the end of the folder's CMakeLists, so that sources can still opt out of the batches.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qo_unity [[${target}]])")
endfunction()

# qo_cold_sources(<source>...): sources of a library in the current folder that are compiled with
# QO_COLD_SOURCE_OPTIONS (QoSanitizers.cmake), each alone, as a batch has one set of options. Every
# sanitizer check stays.
function(qo_cold_sources)
  if(QO_COLD_SOURCE_OPTIONS)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                COMPILE_OPTIONS "${QO_COLD_SOURCE_OPTIONS}")
  endif()
endfunction()

# The folders of every library target and what it may use, written to the build folder for the
# layer test.
define_property(GLOBAL PROPERTY QO_LAYERS BRIEF_DOCS "Library targets: folders and dependencies"
                FULL_DOCS "One line per target: name|folders|dependencies")
function(_qo_record_layer target folders depends)
  set(relative "")
  foreach(folder ${folders})
    file(RELATIVE_PATH r "${CMAKE_SOURCE_DIR}" "${folder}")
    list(APPEND relative "${r}")
  endforeach()
  string(REPLACE ";" "," relative "${relative}")
  string(REPLACE ";" "," depends "${depends}")
  set_property(GLOBAL APPEND PROPERTY QO_LAYERS "${target}|${relative}|${depends}")
endfunction()

function(qo_write_layers file)
  get_property(layers GLOBAL PROPERTY QO_LAYERS)
  string(REPLACE ";" "\n" text "${layers}")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}\n" @ONLY)
endfunction()

# One test program per library target: every *Test.cpp of the folder. QO_TEST_FILTER (a regular
# expression on file names) narrows the set while one part is being worked on.
#
# ctest runs each test suite of a program as an entry of its own (QoTestDiscovery.cmake), so that
# `ctest -j` spreads a program over every core.
set(QO_TEST_FILTER "" CACHE STRING "Build only the test files whose names match this expression")
set(QO_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH
    "The shared conformance suites and real files (tests that need them skip when it is absent)")
function(qo_add_test_program target)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FOLDERS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources "")
  foreach(folder ${ARG_FOLDERS})
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*Test.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(QO_TEST_FILTER)
    list(FILTER sources INCLUDE REGEX "${QO_TEST_FILTER}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} qo_test_support GTest::gtest GTest::gtest_main
                                          GTest::gmock)
  qo_set_warnings(${target})
  # Test code compiles without the checks that make it cost much more to compile and that are the
  # libraries' to make, which keep them (QO_TEST_SANITIZE_OPTIONS): UBSan's dynamic-type check (about
  # half again as much), its pointer checks (a third of a test batch's compile) and ASan's poisoning of
  # locals at the end of their scope (about a fifth).
  if(QO_SANITIZE)
    target_compile_options(${target} PRIVATE ${QO_TEST_SANITIZE_OPTIONS})
  endif()
  # gtest is precompiled once for all of them (tests/CMakeLists.txt).
  qo_reuse_pch(${target} qo_pch_gtest)
  # In the pool that the compiler's memory sets (QoUnity.cmake).
  set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE qo_test_compile)
  # Test sources cost most of the build (the test macros expand to much code under the sanitizers),
  # so they compile in batches, larger ones than the libraries' (QoUnity.cmake). At the end of the
  # folder's CMakeLists, so that a source can still opt out.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL qo_unity [[${target}]] ${QO_TEST_UNITY_BATCH_SIZE})")
  qo_discover_test_suites(${target})
endfunction()
