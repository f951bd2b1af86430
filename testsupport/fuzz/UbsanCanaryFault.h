// See UbsanCanaryFault.cpp.
#pragma once

int CanarySum(int a, int b);
