// The byte maps between the code pages and the 8-bit PostScript encodings
// (upper halves through the runtime library's converter, a character the
// target lacks replaced by its plain form), and the single-byte code pages of
// documents as the converter reads and writes them: generated at build time
// by tools/charsetMapGen.cpp.
#pragma once

#include <cstdint>

extern const unsigned char utilMap1250to2[256], utilMap2from1250[256];
extern const unsigned char utilMap1251to5[256], utilMap5from1251[256];
extern const unsigned char utilMap1253to7[256], utilMap7from1253[256];
extern const unsigned char utilMap1254to9[256], utilMap9from1254[256];
extern const unsigned char utilMap1257to13[256], utilMap13from1257[256];
extern const unsigned char utilMapMacTo15[256], utilMap15FromMac[256];
extern const unsigned char utilMapMacTo1[256], utilMap1FromMac[256];

// One single-byte code page: the character of every byte (0xFFFF where the
// page leaves the byte undefined), and the characters from U+0080 on that it
// writes, in increasing order, with their bytes.
struct UtilSingleByteCodepage
{
    uint16_t sbcCodepage;
    uint16_t sbcDecode[256];
    uint16_t sbcEncodeCount;
    struct
    {
        uint16_t character;
        uint8_t byte;
    } sbcEncode[256];
};
constexpr uint16_t UTIL_UNDEFINED_BYTE = 0xFFFF;
extern const UtilSingleByteCodepage utilSingleByteCodepages[13];

// The characters of the bytes of an ISO 8859 set that a PostScript encoding
// follows ("ISO-8859-1" and the like), 0 where the set has none.
struct UtilIsoCharset
{
    char name[12];
    uint32_t unicode[256];
};
extern const UtilIsoCharset utilIsoCharsets[7];

// GBK (code page 936): the character of each byte from 0x80 alone, and of
// the pairs of a lead byte from 0x81 and a second byte from 0x40;
// UTIL_UNDEFINED_BYTE where the set has none. A lead byte is never a
// character alone, nor the start of a pair outside those bytes.
extern const uint16_t utilGbkSingles[128];
extern const uint16_t utilGbkPairs[126][191];
// The characters from U+0080 on that GBK writes, in increasing order, with
// their bytes: one below 0x100, else the lead byte times 256 and the second.
struct UtilGbkCode
{
    uint16_t character;
    uint16_t code;
};
extern const UtilGbkCode utilGbkCodes[];
extern const int utilGbkCodeCount;
inline uint16_t utilGbkPair(unsigned char lead, unsigned char second)
{
    return lead >= 0x81 && lead <= 0xFE && second >= 0x40 && second <= 0xFE
               ? utilGbkPairs[lead - 0x81][second - 0x40]
               : UTIL_UNDEFINED_BYTE;
}

// The table of a code page, or nullptr when the page is not among them.
const UtilSingleByteCodepage* utilSingleByteCodepage(int codepage);
// The byte of a character from U+0080 on, or -1 when the page lacks it.
int utilSingleByteEncode(const UtilSingleByteCodepage* page, uint32_t character);
