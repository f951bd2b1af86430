// The canary of the fuzz build (scripts/fuzz --check): an input that starts
// with "overflow" makes a library overflow a signed sum. The fuzz run must
// stop on UBSan's report and keep that input, as it does for any target.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "testsupport/fuzz/UbsanCanaryFault.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char kTrigger[] = "overflow";
    if (size >= sizeof kTrigger - 1 && memcmp(data, kTrigger, sizeof kTrigger - 1) == 0)
        return CanarySum(INT_MAX, static_cast<int>(size)) == 0;
    return 0;
}
