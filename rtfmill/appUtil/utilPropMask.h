// A set of up to 64 property numbers: property n is bit n % 8 of byte n / 8.
#pragma once

#define PROPmaskSIZE 8

struct PropertyMask
{
    unsigned char pmBits[PROPmaskSIZE];
};

inline void propMaskClear(PropertyMask* pm)
{
    for (unsigned char& b : pm->pmBits)
        b = 0;
}
inline int propMaskIsSet(const PropertyMask* pm, int n)
{
    return (pm->pmBits[n / 8] >> (n % 8)) & 1;
}
inline void propMaskAdd(PropertyMask* pm, int n)
{
    pm->pmBits[n / 8] |= static_cast<unsigned char>(1 << (n % 8));
}

void propMaskFill(PropertyMask* pm, int n);
int propMaskIsEmpty(const PropertyMask* pm);
void propMaskOr(PropertyMask* target, const PropertyMask* a, const PropertyMask* b);
