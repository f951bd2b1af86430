/*
 * Keeps a growing colour table for palettes: a colour already present is reused, a new one is
 * appended, and a full table answers with its nearest colour.
 */
#include "appUtil/appLog.h"
#include "bitmap/bitmap.h"

#include <algorithm>
#include <cstdlib>

void rgb8ColorInit(RGB8Color* rgb8)
{
    rgb8->rgb8Red = rgb8->rgb8Green = rgb8->rgb8Blue = 0;
    rgb8->rgb8Alpha = 255;
}

static bool sameColor(const RGB8Color& a, const RGB8Color& b)
{
    return a.rgb8Red == b.rgb8Red && a.rgb8Green == b.rgb8Green && a.rgb8Blue == b.rgb8Blue &&
           a.rgb8Alpha == b.rgb8Alpha;
}

// Returns an index into *colors, or -1 when realloc fails, with the old table still intact. The
// table may move, so pointers into it do not survive the call.
int bmColorTableFindOrAdd(RGB8Color** colors, int* colorCount, int avoidZero, int maxSize,
                          const RGB8Color* rgb8)
{
    for (int i = avoidZero ? 1 : 0; i < *colorCount; i++)
        if (sameColor((*colors)[i], *rgb8))
            return i;
    if (maxSize <= 0 || *colorCount < maxSize)
    {
        // With avoidZero an empty table gets opaque black at 0, so the first colour lands at 1.
        int extra = avoidZero && *colorCount == 0 ? 2 : 1;
        RGB8Color* fresh =
            static_cast<RGB8Color*>(realloc(*colors, (*colorCount + extra) * sizeof(RGB8Color)));
        if (!fresh)
        {
            APP_LOG(*colorCount, *colors);
            return -1;
        }
        *colors = fresh;
        if (extra == 2)
        {
            rgb8ColorInit(&fresh[0]);
            *colorCount = 1;
        }
        fresh[*colorCount] = *rgb8;
        return (*colorCount)++;
    }
    APP_LOG(*colorCount, maxSize);
    // Distance is the largest channel difference, at most 255; ties keep the lowest index.
    int best = 0, bestDistance = 257;
    for (int i = 0; i < *colorCount; i++)
    {
        const RGB8Color& c = (*colors)[i];
        int d = abs(c.rgb8Red - rgb8->rgb8Red);
        d = std::max(d, abs(c.rgb8Green - rgb8->rgb8Green));
        d = std::max(d, abs(c.rgb8Blue - rgb8->rgb8Blue));
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
