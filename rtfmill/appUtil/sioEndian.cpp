/*
 * Converts integers to and from bytes in a fixed order, independent of the order the machine uses
 * in memory. Signed readers build on the unsigned ones or on an assembled 32-bit value, then
 * narrow it to get the sign. The writers return 0 regardless; a byte lost on the way shows only in
 * the output stream's error flag.
 */
#include "appUtil/sioEndian.h"

#include <cstdint>

// Folds end of input and failure into 0xff, so a 16-bit read at the end gives 0xffff, or -1 when
// signed.
static int byteOf(SioInputStream* sis)
{
    int c = sioInputGetCharacter(sis);
    return c < 0 ? 0xff : c;
}

int sioPutInt16LE(int v, SioOutputStream* sos)
{
    sioOutputPutCharacter(v & 0xff, sos);
    sioOutputPutCharacter((v >> 8) & 0xff, sos);
    return 0;
}

int sioPutUint16LE(unsigned v, SioOutputStream* sos)
{
    return sioPutInt16LE(static_cast<int>(v & 0xffff), sos);
}

int sioPutInt16BE(int v, SioOutputStream* sos)
{
    sioOutputPutCharacter((v >> 8) & 0xff, sos);
    sioOutputPutCharacter(v & 0xff, sos);
    return 0;
}

int sioPutInt32LE(long v, SioOutputStream* sos)
{
    // Only the low 32 bits go out, even where long is 64 bits wide.
    for (int i = 0; i < 4; i++)
        sioOutputPutCharacter(static_cast<int>((v >> (8 * i)) & 0xff), sos);
    return 0;
}

int sioPutUint32LE(unsigned long v, SioOutputStream* sos)
{
    return sioPutInt32LE(static_cast<long>(v & 0xffffffffUL), sos);
}

int sioPutInt32BE(long v, SioOutputStream* sos)
{
    for (int i = 3; i >= 0; i--)
        sioOutputPutCharacter(static_cast<int>((v >> (8 * i)) & 0xff), sos);
    return 0;
}

int sioGetInt16LE(SioInputStream* sis)
{
    // Narrowing to 16 bits brings the sign back: 0xfffe becomes -2.
    return static_cast<int16_t>(sioGetUint16LE(sis));
}

int sioGetInt16BE(SioInputStream* sis)
{
    return static_cast<int16_t>(sioGetUint16BE(sis));
}

unsigned sioGetUint16LE(SioInputStream* sis)
{
    // Two statements fix the order of the reads; operands within one expression may be evaluated
    // in either order.
    unsigned lo = byteOf(sis);
    unsigned hi = byteOf(sis);
    return lo | (hi << 8);
}

unsigned sioGetUint16BE(SioInputStream* sis)
{
    unsigned hi = byteOf(sis);
    unsigned lo = byteOf(sis);
    return lo | (hi << 8);
}

unsigned long sioGetUint32LE(SioInputStream* sis)
{
    unsigned long v = 0;
    // The cast comes before the shift because a byte of 0x80 or more shifted by 24 does not fit an
    // int.
    for (int i = 0; i < 4; i++)
        v |= static_cast<unsigned long>(byteOf(sis)) << (8 * i);
    return v;
}

long sioGetInt32LE(SioInputStream* sis)
{
    return static_cast<int32_t>(sioGetUint32LE(sis));
}

long sioGetInt32BE(SioInputStream* sis)
{
    unsigned long v = 0;
    for (int i = 0; i < 4; i++)
        v = (v << 8) | static_cast<unsigned long>(byteOf(sis));
    return static_cast<int32_t>(v);
}

int utilMemGetInt16BE(const unsigned char* p)
{
    return static_cast<int16_t>(utilMemGetUint16BE(p));
}

unsigned utilMemGetUint16BE(const unsigned char* p)
{
    return (static_cast<unsigned>(p[0]) << 8) | p[1];
}

int utilFileGetInt16LE(FILE* f)
{
    int lo = getc(f);
    int hi = getc(f);
    // EOF is negative; OR-ed in unchanged it would set the high bits and wipe out the other byte.
    if (lo == EOF)
        lo = 0xff;
    if (hi == EOF)
        hi = 0xff;
    return static_cast<int16_t>(lo | (hi << 8));
}
