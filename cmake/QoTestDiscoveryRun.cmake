# Run by ctest when it reads the test list (see QoTestDiscovery.cmake): one entry per test suite of
# QO_PROGRAM, named QO_PREFIX.<suite>, except that short suites of a program on a virtual X server
# share an entry (below). A program that cannot list its tests becomes one entry that runs it whole,
# so that its failure is seen.
#
# An entry that computes takes one of the "cores" that test.sh hands ctest (a slot per core, in its
# resource file); an entry on a virtual X server (QO_EMULATOR set) takes none, since the editor-window
# suites spend most of their time waiting for the server, timers and other processes. ctest runs twice
# as many entries as there are cores: the computing ones so fill the cores and no more, and the waiting
# ones run beside as many of them as there are cores, rather than taking the place of one. Without a
# resource file (a developer's ctest -j) ctest leaves the cores out and counts entries alone.
if(QO_EMULATOR)
  set(qo_resources "")
else()
  set(qo_resources "cores:1")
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
                                                 ENVIRONMENT_MODIFICATION "${qo_environment}")
  if(qo_resources)
    set_tests_properties("${QO_PREFIX}" PROPERTIES RESOURCE_GROUPS "${qo_resources}")
  endif()
  return()
endif()

set(qo_suites "")
string(REPLACE ";" "\\;" qo_output "${qo_output}")
# A list element that holds an unmatched square bracket swallows the line ends that follow it up to
# the next closing one, and with them the suites listed there; the parameters that the listing prints
# ("'[' nor a blank") hold such brackets, and suite names never do.
string(REPLACE "[" "(" qo_output "${qo_output}")
string(REPLACE "]" ")" qo_output "${qo_output}")
string(REPLACE "\n" ";" qo_lines "${qo_output}")
foreach(qo_line IN LISTS qo_lines)
  # A suite line is not indented and ends with '.', perhaps followed by a comment (typed tests).
  if(qo_line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    list(APPEND qo_suites "${CMAKE_MATCH_1}")
  endif()
endforeach()

# Each entry on a virtual X server pays the server's start, the toolkit's and the sanitizers' (about a
# second and a half of processor time), more than many of its suites take. So the suites that the
# cost list (QO_COST_LIST: "<entry> <runs> <seconds>" a line, as ctest keeps them) names as short run
# together, in the order the program lists them, as one entry of up to qo_group_seconds: named
# QO_PREFIX.<first suite>..<last suite>, the program runs them with one filter, and a failure names its
# test in the output as before. A suite the list does not name yet counts as short. Long suites keep
# an entry each. QO_SUITE_ENTRIES=1 in ctest's environment gives every suite its entry (ctest -R by a
# suite's name, or a fresh cost list from ctest's own record).
set(qo_short_seconds 10)
set(qo_group_seconds 40)
set(qo_grouping FALSE)
if(QO_EMULATOR AND NOT "$ENV{QO_SUITE_ENTRIES}" STREQUAL "1" AND EXISTS "${QO_COST_LIST}")
  set(qo_grouping TRUE)
  file(STRINGS "${QO_COST_LIST}" qo_costs REGEX "^${QO_PREFIX}\\.")
  foreach(qo_line IN LISTS qo_costs)
    if(qo_line MATCHES "^${QO_PREFIX}\\.([^ ]+) [0-9]+ ([0-9.]+)$")
      set("qo_cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

function(qo_add_entry name filter cost)
  add_test("${QO_PREFIX}.${name}" ${QO_EMULATOR} "${QO_PROGRAM}" "--gtest_filter=${filter}" --gtest_brief=1)
  set_tests_properties("${QO_PREFIX}.${name}" PROPERTIES WORKING_DIRECTORY "${QO_WORKING_DIRECTORY}"
                                                      ENVIRONMENT_MODIFICATION "${qo_environment}")
  if(qo_resources)
    set_tests_properties("${QO_PREFIX}.${name}" PROPERTIES RESOURCE_GROUPS "${qo_resources}")
  endif()
  # ctest starts the longest entries first: a group is as long as its suites together, also in a fresh
  # build folder whose record of times names the suites alone.
  if(cost)
    set_tests_properties("${QO_PREFIX}.${name}" PROPERTIES COST ${cost})
  endif()
endfunction()

# The group gathered so far, as one entry (a suite alone keeps its own name).
set(qo_group "")
set(qo_group_cost 0)
macro(qo_close_group)
  list(LENGTH qo_group qo_count)
  if(qo_count EQUAL 1)
    qo_add_entry("${qo_group}" "${qo_group}.*" "")
  elseif(qo_count GREATER 1)
    list(GET qo_group 0 qo_first)
    list(GET qo_group -1 qo_last)
    list(TRANSFORM qo_group APPEND ".*" OUTPUT_VARIABLE qo_filters)
    list(JOIN qo_filters ":" qo_filter)
    math(EXPR qo_seconds "${qo_group_cost} / 10")
    qo_add_entry("${qo_first}..${qo_last}" "${qo_filter}" "${qo_seconds}")
  endif()
  set(qo_group "")
  set(qo_group_cost 0)
endmacro()

# A cost in tenths of a second: CMake's arithmetic is on integers.
function(qo_tenths seconds out)
  if(seconds MATCHES "^([0-9]+)(\\.([0-9]))?")
    set(tenths "${CMAKE_MATCH_1}${CMAKE_MATCH_3}")
    if(NOT CMAKE_MATCH_3)
      string(APPEND tenths "0")
    endif()
    math(EXPR tenths "${tenths}")
  else()
    set(tenths 0)
  endif()
  set(${out} ${tenths} PARENT_SCOPE)
endfunction()

math(EXPR qo_short_tenths "${qo_short_seconds} * 10")
math(EXPR qo_group_tenths "${qo_group_seconds} * 10")
foreach(qo_suite IN LISTS qo_suites)
  if(NOT qo_grouping)
    qo_add_entry("${qo_suite}" "${qo_suite}.*" "")
    continue()
  endif()
  set(qo_cost 10)
  if(DEFINED "qo_cost_${qo_suite}")
    qo_tenths("${qo_cost_${qo_suite}}" qo_cost)
  endif()
  if(qo_cost GREATER_EQUAL qo_short_tenths)
    qo_close_group()
    qo_add_entry("${qo_suite}" "${qo_suite}.*" "")
    continue()
  endif()
  math(EXPR qo_sum "${qo_group_cost} + ${qo_cost}")
  if(qo_sum GREATER qo_group_tenths)
    qo_close_group()
    set(qo_sum ${qo_cost})
  endif()
  list(APPEND qo_group "${qo_suite}")
  set(qo_group_cost ${qo_sum})
endforeach()
qo_close_group()
