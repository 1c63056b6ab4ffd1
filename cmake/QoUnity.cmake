# Unity builds: the C++ sources of a target are compiled in batches, each batch one translation unit
# that includes its sources by their path from the repository root. CMake's own unity build writes
# absolute paths into the batch files, which would tie every cached compile to one checkout; these
# batches read the same in any checkout.
#
# A source that cannot share a translation unit with its neighbours opts out with the standard
# property: set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON).
option(QO_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(QO_UNITY_BATCH_SIZE 16 CACHE STRING "Sources a unity batch holds at most")
# Test sources compile unoptimised, where a batch's cost is mostly the code of the inline functions
# and templates that each of its sources uses, emitted once per batch: two batches of 16 app_shell
# tests took 67 s of processor time and the same 32 sources in one batch 54 s. The optimised library
# batches gain nothing so (113 s either way for 32 sources of platform_mfc), so they keep the smaller
# size, which spreads a build over more cores.
set(QO_TEST_UNITY_BATCH_SIZE 32 CACHE STRING "Sources a unity batch of a test program holds at most")
# A batch of 32 GUI test sources takes the compiler up to about 2 GB under the sanitizers: test
# sources compile in a pool of as many jobs as the memory holds at 2.5 GB each (Ninja only), so that
# -j of every core on a machine with many cores and little memory does not run it out.
cmake_host_system_information(RESULT qo_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR qo_test_compile_jobs "${qo_memory_mb} / 2500")
if(qo_test_compile_jobs LESS 1)
  set(qo_test_compile_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS qo_test_compile=${qo_test_compile_jobs})

# qo_unity(<target> [<size>]): batches the target's .cpp sources, folder by folder, so that a new source
# changes only the batches of its own folder. A folder's sources fill batches of QO_UNITY_BATCH_SIZE in
# turn; with a size given, they are shared out evenly among as few batches of at most that size as
# hold them (40 sources make two batches of 20, not one of 32 and one of 8).
function(qo_unity target)
  if(NOT QO_UNITY_BUILD)
    return()
  endif()
  set(even FALSE)
  set(batch_size ${QO_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(even TRUE)
    set(batch_size ${ARGV1})
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(by_folder "")
  foreach(source ${sources})
    if(NOT source MATCHES "\\.(cpp|cc)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${target_dir}/${source}")
    endif()
    cmake_path(NORMAL_PATH source)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${source}" NORMALIZE in_tree)
    if(NOT in_tree)
      continue()
    endif()
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    cmake_path(GET source PARENT_PATH folder)
    string(MD5 key "${folder}")
    if(NOT DEFINED members_${key})
      list(APPEND by_folder ${key})
      set(folder_${key} "${folder}")
    endif()
    list(APPEND members_${key} "${source}")
  endforeach()

  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.unity")
  set(batch_files "")
  foreach(key ${by_folder})
    list(SORT members_${key})
    list(LENGTH members_${key} count)
    if(count LESS 2)
      continue()
    endif()
    file(RELATIVE_PATH folder_name "${CMAKE_SOURCE_DIR}" "${folder_${key}}")
    string(MAKE_C_IDENTIFIER "${folder_name}" folder_id)
    set(size ${batch_size})
    if(even)
      math(EXPR batches "(${count} + ${batch_size} - 1) / ${batch_size}")
      math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    endif()
    set(index 0)
    set(content "")
    set(in_batch 0)
    set(batch_sources "")
    foreach(source ${members_${key}})
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${source}")
      string(APPEND content "#include \"${relative}\"\n")
      list(APPEND batch_sources "${source}")
      math(EXPR in_batch "${in_batch} + 1")
      if(in_batch EQUAL size)
        _qo_unity_write("${out_dir}/${folder_id}_${index}.cpp" "${content}" "${batch_sources}")
        list(APPEND batch_files "${out_dir}/${folder_id}_${index}.cpp")
        math(EXPR index "${index} + 1")
        set(content "")
        set(in_batch 0)
        set(batch_sources "")
      endif()
    endforeach()
    if(in_batch GREATER 1)
      _qo_unity_write("${out_dir}/${folder_id}_${index}.cpp" "${content}" "${batch_sources}")
      list(APPEND batch_files "${out_dir}/${folder_id}_${index}.cpp")
    endif()
  endforeach()
  if(batch_files)
    target_sources(${target} PRIVATE ${batch_files})
  endif()
endfunction()

# Writes a batch only when its text changed, so that a configure run does not rebuild it.
function(_qo_unity_write file content sources)
  file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
  set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  # A batch is rebuilt when one of its sources changes (the compiler's dependency file says so too,
  # but only after the first build).
  set_source_files_properties("${file}" PROPERTIES OBJECT_DEPENDS "${sources}")
endfunction()
