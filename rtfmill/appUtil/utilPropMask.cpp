/*
 * Fills, tests and combines sets of property numbers, held as bits in a fixed array of bytes.
 */
#include "appUtil/utilPropMask.h"
#include "appUtil/appLog.h"

void propMaskFill(PropertyMask* pm, int n)
{
    // The clamp to 64 keeps propMaskAdd inside the 8 bytes.
    if (n > 8 * PROPmaskSIZE)
        n = 8 * PROPmaskSIZE;
    for (int i = 0; i < n; i++)
        propMaskAdd(pm, i);
}

int propMaskIsEmpty(const PropertyMask* pm)
{
    if (!pm)
    {
        APP_LOG(pm);
        return 1;
    }
    for (unsigned char b : pm->pmBits)
        if (b)
            return 0;
    return 1;
}

void propMaskOr(PropertyMask* target, const PropertyMask* a, const PropertyMask* b)
{
    for (int i = 0; i < PROPmaskSIZE; i++)
        target->pmBits[i] = a->pmBits[i] | b->pmBits[i];
}
