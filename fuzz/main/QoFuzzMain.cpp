// The entry of one fuzzer program; QO_FUZZ_TARGET names the target it runs (fuzz/CMakeLists.txt).

#include "fuzz/QoFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return QO_FUZZ_TARGET(data, size);
}
