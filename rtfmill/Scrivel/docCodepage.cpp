// Code-page conversions: the single-byte pages and GBK through the tables the
// build takes from the C library's converter, the others through iconv.
#include "Scrivel/docCodepage.h"

#include "appUtil/appLog.h"
#include "appUtil/utilCharsetMaps.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <map>
#include <unordered_map>

int docCodepageOfCharset(int charset)
{
    switch (charset)
    {
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

int docCodepageIsKnown(int codepage)
{
    switch (codepage)
    {
    case 437: case 850: case 852: case 866: case 874: case 932: case 936: case 949: case 950:
    case 1250: case 1251: case 1252: case 1253: case 1254: case 1255: case 1256: case 1257:
    case 1258: case 1361: case 10000:
        return 1;
    default:
        return 0;
    }
}

static std::string iconvName(int codepage)
{
    switch (codepage)
    {
    case 936: return "GBK";
    case 950: return "BIG5";
    case 932: return "SHIFT_JIS";
    case 949: return "CP949";
    case 10000: return "MACINTOSH";
    case 437: case 850: case 852: case 866: case 874:
        return "CP" + std::to_string(codepage);
    default:
        return "CP" + std::to_string(codepage);
    }
}

// Converters stay open for the run: the converter is one short process.
static iconv_t decoderFor(int codepage)
{
    // Only the code pages documents name are opened (iconv keeps a little of
    // every failed open).
    if (!docCodepageIsKnown(codepage))
        codepage = 1252;
    struct Decoders
    {
        std::map<int, iconv_t> open;
        ~Decoders()
        {
            for (auto& [cp, cd] : open)
                if (cd != reinterpret_cast<iconv_t>(-1))
                    iconv_close(cd);
        }
    };
    static Decoders decoders;
    auto it = decoders.open.find(codepage);
    if (it != decoders.open.end())
        return it->second;
    iconv_t cd = iconv_open("UTF-8", iconvName(codepage).c_str());
    decoders.open[codepage] = cd;
    return cd;
}

void docAppendUtf8(std::string& out, uint32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80)
        out.push_back(static_cast<char>(c));
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Whether a byte is the same ASCII character in the code page: below 0x80 in
// every known one, but for 0x5C and 0x7E in Shift-JIS and Johab (the yen or
// won sign and the overline there).
static bool docCodepageByteIsAscii(int codepage, char b)
{
    if (b & 0x80)
        return false;
    return !((codepage == 932 || codepage == 1361) && (b == 0x5C || b == 0x7E));
}

// Chinese documents are nearly all in GBK: decoded by the table the build
// takes from the converter, as the converter reads it (see below: a byte it
// refuses, alone or as the start of a pair, is one replacement, and the next
// byte starts afresh), without loading the converter's module.
static void docDecodeGbk(std::string& out, const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; i++)
    {
        if (bytes[i] < 0x80)
        {
            out += static_cast<char>(bytes[i]);
            continue;
        }
        uint16_t c = i + 1 < count ? utilGbkPair(bytes[i], bytes[i + 1]) : UTIL_UNDEFINED_BYTE;
        if (c != UTIL_UNDEFINED_BYTE)
        {
            docAppendUtf8(out, c);
            i++;
            continue;
        }
        c = utilGbkSingles[bytes[i] - 0x80];
        docAppendUtf8(out, c == UTIL_UNDEFINED_BYTE ? 0xFFFD : c);
    }
}

int docDecodeToUtf8(std::string& out, const char* bytes, int count, int codepage)
{
    // Plain text, most of what a document's code page decodes, needs no
    // converter (nor the loading of its module).
    if (std::all_of(bytes, bytes + count,
                    [codepage](char b) { return docCodepageByteIsAscii(codepage, b); }))
    {
        out.append(bytes, static_cast<size_t>(count));
        return 0;
    }
    if (const UtilSingleByteCodepage* page =
            utilSingleByteCodepage(docCodepageIsKnown(codepage) ? codepage : 1252))
    {
        for (int i = 0; i < count; i++)
        {
            uint16_t c = page->sbcDecode[static_cast<unsigned char>(bytes[i])];
            docAppendUtf8(out, c == UTIL_UNDEFINED_BYTE ? 0xFFFD : c);
        }
        return 0;
    }
    if (codepage == 936)
    {
        docDecodeGbk(out, reinterpret_cast<const unsigned char*>(bytes), count);
        return 0;
    }
    iconv_t cd = decoderFor(codepage);
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        APP_LOG(codepage);
        for (int i = 0; i < count; i++)
            docAppendUtf8(out, static_cast<unsigned char>(bytes[i]));
        return -1;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = static_cast<size_t>(count);
    while (inLeft > 0)
    {
        char buf[1024];
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1))
        {
            if (errno == E2BIG)
                continue;
            // An invalid or cut-off sequence: one replacement per bad byte.
            docAppendUtf8(out, 0xFFFD);
            in++;
            inLeft--;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A converter may hold the last character back (the Vietnamese one, until
    // it knows no combining accent follows): the end of the run gives it out.
    char buf[64];
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    return 0;
}

uint32_t docNextCodePoint(const std::string& s, size_t* pos)
{
    size_t i = *pos;
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = c;
    if (c < 0x80)
        extra = 0;
    else if ((c & 0xE0) == 0xC0)
        extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        extra = 3, cp = c & 0x07;
    else
    {
        *pos = i + 1;
        return 0xFFFD;
    }
    if (i + extra >= s.size() + (extra ? 0 : 1))
    {
        *pos = s.size();
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; k++)
    {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
        {
            *pos = i + k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    *pos = i + extra + 1;
    return cp;
}

struct DocEncoder
{
    // The table of a single-byte page; else the converter, opened at the
    // first character past ASCII.
    const UtilSingleByteCodepage* deTable;
    iconv_t deCd;
    bool deOpened;
    int deCodepage;
    // What the converter gave for each code point asked so far: 0 when the
    // code page lacks it, else the bytes (at most three) under their count
    // in the top byte. A document repeats its characters, and a converter
    // call for each one was most of the time of writing its text.
    std::unordered_map<uint32_t, uint32_t> deKnown;
};

DocEncoder* docEncoderOpen(int codepage)
{
    DocEncoder* de = new DocEncoder;
    if (!docCodepageIsKnown(codepage))
        codepage = 1252;
    de->deCodepage = codepage;
    de->deTable = utilSingleByteCodepage(codepage);
    de->deCd = reinterpret_cast<iconv_t>(-1);
    de->deOpened = false;
    return de;
}

static iconv_t docEncoderConverter(DocEncoder* de)
{
    if (!de->deOpened)
    {
        de->deOpened = true;
        // UCS-4 is the C library's own form: no converter module to load for it.
        de->deCd = iconv_open(iconvName(de->deCodepage).c_str(), "UCS-4LE");
        if (de->deCd == reinterpret_cast<iconv_t>(-1))
            APP_LOG(de->deCodepage);
    }
    return de->deCd;
}

void docEncoderClose(DocEncoder* de)
{
    if (!de)
        return;
    if (de->deCd != reinterpret_cast<iconv_t>(-1))
        iconv_close(de->deCd);
    delete de;
}

// GBK as the converter writes it, from the table the build takes from it.
static int docEncodeGbk(uint32_t c, char out[8])
{
    const UtilGbkCode* end = utilGbkCodes + utilGbkCodeCount;
    const UtilGbkCode* found = std::lower_bound(
        utilGbkCodes, end, c, [](const UtilGbkCode& g, uint32_t u) { return g.character < u; });
    if (found == end || found->character != c)
        return 0;
    if (found->code < 0x100)
    {
        out[0] = static_cast<char>(found->code);
        return 1;
    }
    out[0] = static_cast<char>(found->code >> 8);
    out[1] = static_cast<char>(found->code & 0xFF);
    return 2;
}

int docEncodeCodePoint(DocEncoder* de, uint32_t c, char out[8])
{
    if (c < 0x80)
    {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (de->deTable)
    {
        int b = utilSingleByteEncode(de->deTable, c);
        if (b < 0)
            return 0;
        out[0] = static_cast<char>(b);
        return 1;
    }
    if (de->deCodepage == 936)
        return docEncodeGbk(c, out);
    if (docEncoderConverter(de) == reinterpret_cast<iconv_t>(-1))
        return 0;
    auto known = de->deKnown.find(c);
    if (known != de->deKnown.end())
    {
        int n = static_cast<int>(known->second >> 24);
        for (int i = 0; i < n; i++)
            out[i] = static_cast<char>(known->second >> (8 * i));
        return n;
    }
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    char* ip = reinterpret_cast<char*>(in);
    size_t inLeft = 4;
    char* op = out;
    size_t outLeft = 8;
    iconv(de->deCd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(de->deCd, &ip, &inLeft, &op, &outLeft) == static_cast<size_t>(-1))
    {
        de->deKnown.emplace(c, 0);
        return 0;
    }
    int n = static_cast<int>(op - out);
    if (n <= 3)
    {
        uint32_t v = static_cast<uint32_t>(n) << 24;
        for (int i = 0; i < n; i++)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(out[i])) << (8 * i);
        de->deKnown.emplace(c, v);
    }
    // glibc may map an unknown character to '?' silently under //TRANSLIT only;
    // without it a failure is reported, so what came out is the character.
    return n;
}

uint32_t docSymbolCharacter(uint32_t c)
{
    // The bullets of list labels: Symbol's bullet and the Wingdings signs
    // word processors offer for lists.
    static const struct
    {
        uint16_t symbol;
        uint16_t unicode;
    } signs[] = {
        {0xF0B7, 0x2022}, // bullet
        {0xF0A7, 0x25AA}, // small square
        {0xF06E, 0x25A0}, // square
        {0xF071, 0x2751}, // shadowed square
        {0xF076, 0x2756}, // diamond of four
        {0xF0D8, 0x27A2}, // arrowhead
        {0xF0FC, 0x2714}, // check mark
    };
    for (const auto& s : signs)
        if (s.symbol == c)
            return s.unicode;
    return 0;
}
