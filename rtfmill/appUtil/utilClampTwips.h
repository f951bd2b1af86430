// Twips computed from numbers a document gives. Each number the reader takes
// is bounded, but a product of two (a size times a scale, a line times a
// multiple) can pass the integer range: such a value is computed wide and
// kept within a quarter of that range, so that sums of a few of them cannot
// overflow either. What lies that far out is off any sheet anyway.
#pragma once

#include <algorithm>
#include <climits>

inline int utilClampTwips(double twips)
{
    const double far = INT_MAX / 4;
    if (twips != twips)
        return 0;
    return static_cast<int>(std::clamp(twips, -far, far));
}
