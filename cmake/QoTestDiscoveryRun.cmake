# Run by ctest when it reads the test list (see QoTestDiscovery.cmake): one entry per test suite of
# QO_PROGRAM, named QO_PREFIX.<suite>. A program that cannot list its tests becomes one entry that
# runs it whole, so that its failure is seen.
#
# ctest runs twice as many entries as there are cores (test.sh): an entry that computes counts as two
# of them, an entry on a virtual X server (QO_EMULATOR set) as one, since the editor-window suites
# spend most of their time waiting for the server, timers and other processes. Computing entries so
# still fill the cores and no more, and the waiting ones run side by side with them.
if(QO_EMULATOR)
  set(qo_processors 1)
else()
  set(qo_processors 2)
endif()

# AddressSanitizer records the call stack of every allocation and release for its reports; eight frames
# name the caller well enough and cost a tenth less time in the allocation-heavy suites than its 30.
# Options a developer sets in ASAN_OPTIONS come after these and win.
set(qo_environment "ASAN_OPTIONS=string_prepend:malloc_context_size=8:")

set(qo_listed FALSE)
if(EXISTS "${QO_PROGRAM}")
  execute_process(COMMAND ${QO_EMULATOR} "${QO_PROGRAM}" --gtest_list_tests
                  WORKING_DIRECTORY "${QO_WORKING_DIRECTORY}"
                  OUTPUT_VARIABLE qo_output RESULT_VARIABLE qo_result ERROR_QUIET TIMEOUT 120)
  if(qo_result EQUAL 0)
    set(qo_listed TRUE)
  endif()
endif()

if(NOT qo_listed)
  add_test("${QO_PREFIX}" ${QO_EMULATOR} "${QO_PROGRAM}" --gtest_brief=1)
  set_tests_properties("${QO_PREFIX}" PROPERTIES WORKING_DIRECTORY "${QO_WORKING_DIRECTORY}"
                                                 PROCESSORS ${qo_processors}
                                                 ENVIRONMENT_MODIFICATION "${qo_environment}")
  return()
endif()

string(REPLACE ";" "\\;" qo_output "${qo_output}")
string(REPLACE "\n" ";" qo_lines "${qo_output}")
foreach(qo_line IN LISTS qo_lines)
  # A suite line is not indented and ends with '.', perhaps followed by a comment (typed tests).
  if(qo_line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    set(qo_suite "${CMAKE_MATCH_1}")
    add_test("${QO_PREFIX}.${qo_suite}" ${QO_EMULATOR} "${QO_PROGRAM}" "--gtest_filter=${qo_suite}.*"
             --gtest_brief=1)
    set_tests_properties("${QO_PREFIX}.${qo_suite}" PROPERTIES WORKING_DIRECTORY "${QO_WORKING_DIRECTORY}"
                                                            PROCESSORS ${qo_processors}
                                                            ENVIRONMENT_MODIFICATION "${qo_environment}")
  endif()
endforeach()
