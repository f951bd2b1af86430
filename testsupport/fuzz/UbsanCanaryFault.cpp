// The fault of the fuzz build's canary target, in a library of its own as
// the faults of the real targets are: a signed sum that overflows.
#include "testsupport/fuzz/UbsanCanaryFault.h"

int CanarySum(int a, int b)
{
    return a + b;
}
