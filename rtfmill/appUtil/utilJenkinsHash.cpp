/*
 * The code turns a run of bytes into 32-bit hash values in two widths: three words fed by 12-byte
 * blocks, or eight words fed by 32-byte blocks. Both paths add whole blocks and mix after each
 * one, then add the length and the leftover bytes and mix a last time. Bytes are joined low byte
 * first, whatever the byte order of the machine, so a table computed on one machine holds on
 * another. The perfect-hash lookups written as C source call these same functions, so a change to
 * a constant, a shift or the order of steps makes their tables wrong.
 */
#include "appUtil/utilJenkinsHash.h"

// The arguments are changed in place and read many times, so they must be plain unsigned
// variables; the subtractions count on wrapping at 32 bits.
#define mix(a, b, c)                                                                              \
    {                                                                                              \
        a -= b; a -= c; a ^= (c >> 13);                                                            \
        b -= c; b -= a; b ^= (a << 8);                                                             \
        c -= a; c -= b; c ^= (b >> 13);                                                            \
        a -= b; a -= c; a ^= (c >> 12);                                                            \
        b -= c; b -= a; b ^= (a << 16);                                                            \
        c -= a; c -= b; c ^= (b >> 5);                                                             \
        a -= b; a -= c; a ^= (c >> 3);                                                             \
        b -= c; b -= a; b ^= (a << 10);                                                            \
        c -= a; c -= b; c ^= (b >> 15);                                                            \
    }

// Bytes 01 02 03 04 give 0x04030201. The casts come before the shifts because k[3] << 24 in a
// signed int would overflow from 128 on.
static UtilUint32 word(const unsigned char* k)
{
    return k[0] + (static_cast<UtilUint32>(k[1]) << 8) + (static_cast<UtilUint32>(k[2]) << 16) +
           (static_cast<UtilUint32>(k[3]) << 24);
}

// Another initval gives another hash of the same key, which is how the perfect-hash maker gets a
// fresh try when keys clash.
UtilUint32 utilJenkinsHash(const unsigned char* k, UtilUint32 length, UtilUint32 initval)
{
    UtilUint32 a = 0x9e3779b9, b = 0x9e3779b9, c = initval;
    UtilUint32 len = length;
    // A key of 26 bytes takes two rounds and leaves len at 2, for the switch below to add.
    while (len >= 12)
    {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        k += 12;
        len -= 12;
    }
    c += length;
    // The first byte of c is reserved for the length.
    switch (len)
    {
    // The jump lands on the last leftover byte and falls through to the first: with 9 left, k[8]
    // goes to c, k[7] to k[4] to b and k[3] to k[0] to a.
    case 11: c += static_cast<UtilUint32>(k[10]) << 24; [[fallthrough]];
    case 10: c += static_cast<UtilUint32>(k[9]) << 16; [[fallthrough]];
    case 9: c += static_cast<UtilUint32>(k[8]) << 8; [[fallthrough]];
    case 8: b += static_cast<UtilUint32>(k[7]) << 24; [[fallthrough]];
    case 7: b += static_cast<UtilUint32>(k[6]) << 16; [[fallthrough]];
    case 6: b += static_cast<UtilUint32>(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += static_cast<UtilUint32>(k[3]) << 24; [[fallthrough]];
    case 3: a += static_cast<UtilUint32>(k[2]) << 16; [[fallthrough]];
    case 2: a += static_cast<UtilUint32>(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; [[fallthrough]];
    default: break;
    }
    mix(a, b, c);
    return c;
}

#define mixc(a, b, c, d, e, f, g, h)                                                              \
    {                                                                                              \
        a ^= b << 11; d += a; b += c;                                                              \
        b ^= c >> 2; e += b; c += d;                                                               \
        c ^= d << 8; f += c; d += e;                                                               \
        d ^= e >> 16; g += d; e += f;                                                              \
        e ^= f << 10; h += e; f += g;                                                              \
        f ^= g >> 4; a += f; g += h;                                                               \
        g ^= h << 8; b += g; h += a;                                                               \
        h ^= a >> 9; c += h; a += b;                                                               \
    }

// The state is both input and output: the caller must fill all eight words first, and they seed
// the hash.
void utilJenkinsHash2(const unsigned char* k, UtilUint32 length, UtilUint32* state)
{
    UtilUint32 a = state[0], b = state[1], c = state[2], d = state[3];
    UtilUint32 e = state[4], f = state[5], g = state[6], h = state[7];
    UtilUint32 len = length;
    for (; len >= 32; len -= 32, k += 32)
    {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        d += word(k + 12);
        e += word(k + 16);
        f += word(k + 20);
        g += word(k + 24);
        h += word(k + 28);
        for (int i = 0; i < 4; i++)
            mixc(a, b, c, d, e, f, g, h);
    }
    h += length;
    UtilUint32* words[8] = {&a, &b, &c, &d, &e, &f, &g, &h};
    // The tail fills the words byte by byte; the first byte of h is reserved
    // for the length.
    for (UtilUint32 i = 0; i < len; i++)
    {
        UtilUint32 w = i / 4, shift = 8 * (i % 4);
        // The shift stays below 32: the tail has at most 31 bytes, and for the last, i = 30, it is
        // 16 + 8 = 24.
        if (w == 7)
            shift += 8;
        *words[w] += static_cast<UtilUint32>(k[i]) << shift;
    }
    // This runs for an empty tail too, since the length has been added but not yet mixed in.
    for (int i = 0; i < 4; i++)
        mixc(a, b, c, d, e, f, g, h);
    state[0] = a; state[1] = b; state[2] = c; state[3] = d;
    state[4] = e; state[5] = f; state[6] = g; state[7] = h;
}
