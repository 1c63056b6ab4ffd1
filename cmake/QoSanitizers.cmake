# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer. Line tables (-g1) are all
# that the sanitizers' reports need; full debug information doubles what the compiler writes and the
# linker reads.
if(QO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(QO_DEBUG_INFO "-g1" CACHE STRING "Debug information of the sanitizer build")
  set(CMAKE_C_FLAGS_DEBUG "${QO_DEBUG_INFO}" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_DEBUG "${QO_DEBUG_INFO}" CACHE STRING "" FORCE)
  # What the test programs' own sources leave out (qo_add_test_program, the tests' precompiled headers):
  # UBSan's dynamic-type and pointer checks (null, alignment, object size) and ASan's poisoning of
  # locals at scope end. Test code is mostly the test framework's and the toolkit's templates, where
  # these checks cost a third of the compile; the libraries keep every check, and test sources keep
  # UBSan's arithmetic, shift, bounds and value checks.
  set(QO_TEST_SANITIZE_OPTIONS -fno-sanitize=vptr,null,alignment,object-size
                               -fno-sanitize-address-use-after-scope)
  # The libraries compile optimised (qo_add_library, and the toolkit's precompiled header they share):
  # the suites spend most of their time in library code, which optimised runs in little more than half
  # the time under the sanitizers. -Og runs them as fast as -O1 and leaves out the passes that made
  # -O1 cost nearly half again as much to compile: the libraries took 1,042 processor seconds instead
  # of 1,503, and the twelve longest computing suites 359 s either way. Test sources keep -O0, as
  # they are most of the build and little of the run.
  set(QO_LIBRARY_OPTIONS -Og)
  # What qo_cold_sources gives the library sources that hold only tables and the small functions made
  # from them (the classes of the message kinds): called once per message shown, they lose nothing
  # that shows at run time unoptimised, where -O1 takes two to three times as long to compile them.
  set(QO_COLD_SOURCE_OPTIONS -O0)
  # g++ collects its garbage once its heap has grown by 128 MB: the sanitizer build's batches (the
  # precompiled headers' declarations, the sanitizers' instrumented code) keep several hundred MB
  # alive, which every collection walks again. Collected after 1 GB instead, the largest batches
  # compile in 3 to 8 per cent less processor time (the editor's first test batch 48.0 -> 44.2 s, the
  # platform layer's first 35.6 -> 34.7 s) and take at most 2.1 GB instead of 1.6, within the 2.5 GB
  # that a test compile is given (QoUnity.cmake). Their code and data come out the same size.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-heapsize=1048576)
  endif()
endif()
