# Test programs run in ctest one test suite at a time: each suite is an entry of its own, so that
# `ctest -j` spreads the suites of one program over every core; the short suites of a GUI program share
# entries, as scripts/test-costs.txt tells their times (see QoTestDiscoveryRun.cmake). The suites are
# listed when ctest starts (the program prints them with --gtest_list_tests), so the build runs
# nothing. A program whose CROSSCOMPILING_EMULATOR property names a launcher (the GUI tests'
# QO_XVFB_RUN) is listed and run through it.
set(QO_DISCOVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/QoTestDiscoveryRun.cmake)
# The GUI tests' launcher: an X server of the entry's own, on a display the server picks, so that the
# entries run side by side.
set(QO_XVFB_RUN ${CMAKE_CURRENT_LIST_DIR}/QoXvfbRun.sh)

function(qo_discover_test_suites target)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QO_PROGRAM \"$<TARGET_FILE:${target}>\")
set(QO_PREFIX \"${target}\")
set(QO_EMULATOR \"$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>\")
set(QO_WORKING_DIRECTORY \"${CMAKE_CURRENT_BINARY_DIR}\")
set(QO_COST_LIST \"${CMAKE_SOURCE_DIR}/scripts/test-costs.txt\")
include(\"${QO_DISCOVER_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
