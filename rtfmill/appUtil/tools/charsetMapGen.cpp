// Build-time generator of the byte maps between the code pages and the 8-bit
// PostScript encodings, of the tables of the single-byte code pages that
// documents are written in, and of the characters of the ISO 8859 sets the
// PostScript encodings follow, and of the pairs of GBK, taken from the runtime
// library's character set converter; the build compiles the written source
// in, so the converter opens no character set modules when it starts.
// Usage: charsetMapGen <output source>
#include <cstdio>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
// Decodes one byte of a single-byte character set to UCS-4; 0 when undefined.
unsigned long decodeByte(const char* set, int b)
{
    iconv_t cd = iconv_open("UCS-4BE", set);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0;
    char in = static_cast<char>(b);
    unsigned char out[4];
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = 4;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || outLeft != 0)
        return 0;
    return (static_cast<unsigned long>(out[0]) << 24) | (out[1] << 16) | (out[2] << 8) | out[3];
}

// One byte of the target set for a character, or -1 when it lacks it.
int encodeChar(const char* set, unsigned long u)
{
    iconv_t cd = iconv_open(set, "UCS-4BE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -1;
    unsigned char in[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                           static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
    char out[4];
    char* inp = reinterpret_cast<char*>(in);
    char* outp = out;
    size_t inLeft = 4, outLeft = sizeof out;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - outLeft != 1)
        return -1;
    return static_cast<unsigned char>(out[0]);
}

// Characters a target lacks become their plain forms, or one fixed byte.
int replacementFor(unsigned long u)
{
    switch (u)
    {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
        return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
        return '"';
    case 0x2013:
    case 0x2014:
    case 0x2212:
        return '-';
    case 0x2039:
        return '<';
    case 0x203A:
        return '>';
    case 0x2022:
    case 0x00B7:
        return '.';
    default:
        return '?';
    }
}

// The upper half goes through UCS-4; a byte the source leaves undefined stays.
bool buildMap(unsigned char map[256], const char* from, const char* to)
{
    bool any = false;
    for (int b = 0; b < 256; b++)
    {
        map[b] = static_cast<unsigned char>(b);
        if (b < 128)
            continue;
        unsigned long u = decodeByte(from, b);
        if (!u)
            continue;
        any = true;
        int t = encodeChar(to, u);
        map[b] = static_cast<unsigned char>(t >= 0 ? t : replacementFor(u));
    }
    return any;
}

// The maps, named as utilCharsetMaps.h declares them.
const struct
{
    const char* name;
    const char* from;
    const char* to;
} maps[] = {
    {"utilMap1250to2", "CP1250", "ISO-8859-2"},
    {"utilMap2from1250", "ISO-8859-2", "CP1250"},
    {"utilMap1251to5", "CP1251", "ISO-8859-5"},
    {"utilMap5from1251", "ISO-8859-5", "CP1251"},
    {"utilMap1253to7", "CP1253", "ISO-8859-7"},
    {"utilMap7from1253", "ISO-8859-7", "CP1253"},
    {"utilMap1254to9", "CP1254", "ISO-8859-9"},
    {"utilMap9from1254", "ISO-8859-9", "CP1254"},
    {"utilMap1257to13", "CP1257", "ISO-8859-13"},
    {"utilMap13from1257", "ISO-8859-13", "CP1257"},
    {"utilMapMacTo15", "MACINTOSH", "ISO-8859-15"},
    {"utilMap15FromMac", "ISO-8859-15", "MACINTOSH"},
    {"utilMapMacTo1", "MACINTOSH", "ISO-8859-1"},
    {"utilMap1FromMac", "ISO-8859-1", "MACINTOSH"},
};
// The ISO 8859 sets that the PostScript encodings follow, named as the
// runtime library names them.
const char* const isoSets[] = {"ISO-8859-1", "ISO-8859-2",  "ISO-8859-5", "ISO-8859-7",
                               "ISO-8859-9", "ISO-8859-13", "ISO-8859-15"};

bool writeIsoTables(std::ostream& out)
{
    out << "\nconst UtilIsoCharset utilIsoCharsets[" << std::size(isoSets) << "] = {";
    for (const char* set : isoSets)
    {
        unsigned long unicode[256];
        bool any = false;
        for (int b = 0; b < 256; b++)
        {
            unicode[b] = decodeByte(set, b);
            any = any || unicode[b];
        }
        if (!any)
        {
            std::cerr << "charsetMapGen: no converter for " << set << "\n";
            return false;
        }
        out << "\n    {\"" << set << "\", {";
        for (int b = 0; b < 256; b++)
            out << (b % 12 ? " " : "\n        ") << unicode[b] << ",";
        out << "\n    }},";
    }
    out << "\n};\n";
    return true;
}

// The code pages a byte at a time, without state, that a document's text is
// read and written in (the Hebrew and Vietnamese converters compose accents,
// so they are left to the runtime library).
const struct
{
    int codepage;
    const char* set;
} singleByte[] = {{437, "CP437"},   {850, "CP850"},   {852, "CP852"},   {866, "CP866"},
                  {874, "CP874"},   {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"},
                  {1253, "CP1253"}, {1254, "CP1254"}, {1256, "CP1256"}, {1257, "CP1257"},
                  {10000, "MACINTOSH"}};

const unsigned long undefinedByte = 0xFFFF;

// Every byte decoded alone, undefinedByte where the converter refuses it.
bool decodeTable(const char* set, unsigned long table[256])
{
    iconv_t cd = iconv_open("UCS-4BE", set);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool ok = true;
    for (int b = 0; b < 256 && ok; b++)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        unsigned char out[8];
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r == static_cast<size_t>(-1))
        {
            table[b] = undefinedByte;
            continue;
        }
        // One character for one byte, held back by no state.
        ok = sizeof out - outLeft == 4 && iconv(cd, nullptr, nullptr, &outp, &outLeft) == 0 &&
             sizeof out - outLeft == 4;
        table[b] = (static_cast<unsigned long>(out[0]) << 24) | (out[1] << 16) | (out[2] << 8) | out[3];
        ok = ok && table[b] < undefinedByte;
    }
    iconv_close(cd);
    return ok;
}

// What the converter makes of every character from U+0080 on: the characters
// it writes, each with its bytes (the first the highest), in order. False when
// one takes more than mostBytes bytes or lies beyond the first plane.
bool encodeTable(const char* set, size_t mostBytes,
                 std::vector<std::pair<unsigned long, unsigned long>>& table)
{
    iconv_t cd = iconv_open(set, "UCS-4LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool ok = true;
    for (unsigned long u = 0x80; u <= 0x10FFFF && ok; u++)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        unsigned char in[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                               static_cast<unsigned char>(u >> 16), 0};
        unsigned char out[8];
        char* inp = reinterpret_cast<char*>(in);
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 4, outLeft = sizeof out;
        // Refused, or taken without a byte (the language tags): the page lacks it.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) ||
            outLeft == sizeof out)
            continue;
        const size_t n = sizeof out - outLeft;
        ok = n <= mostBytes && u <= 0xFFFF;
        unsigned long bytes = 0;
        for (size_t i = 0; i < n; i++)
            bytes = bytes * 256 + out[i];
        table.emplace_back(u, bytes);
    }
    iconv_close(cd);
    return ok;
}

bool writeSingleByteTables(std::ostream& out)
{
    out << "\nconst UtilSingleByteCodepage utilSingleByteCodepages[" << std::size(singleByte)
        << "] = {";
    for (const auto& page : singleByte)
    {
        unsigned long decode[256];
        std::vector<std::pair<unsigned long, unsigned long>> encode;
        if (!decodeTable(page.set, decode) || !encodeTable(page.set, 1, encode) ||
            encode.size() > 256)
        {
            std::cerr << "charsetMapGen: " << page.set << " is not a plain single-byte set\n";
            return false;
        }
        out << "\n    {" << page.codepage << ", {";
        for (int b = 0; b < 256; b++)
            out << (b % 12 ? " " : "\n        ") << decode[b] << ",";
        out << "\n    }, " << encode.size() << ", {";
        for (size_t i = 0; i < encode.size(); i++)
            out << (i % 6 ? " " : "\n        ") << "{" << encode[i].first << ", " << encode[i].second
                << "},";
        out << "\n    }},";
    }
    out << "\n};\n";
    return true;
}

// What the converter makes of one run of bytes: the characters, or none when
// it refuses the run or leaves a byte of it.
std::vector<unsigned long> decodeRun(iconv_t cd, const unsigned char* bytes, size_t count)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inp = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    unsigned char out[16];
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = count, outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft > 0 ||
        iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1))
        return {};
    std::vector<unsigned long> chars;
    for (size_t at = 0; at + 4 <= sizeof out - outLeft; at += 4)
        chars.push_back((static_cast<unsigned long>(out[at]) << 24) | (out[at + 1] << 16) |
                        (out[at + 2] << 8) | out[at + 3]);
    return chars;
}

// The characters from U+0080 on that the converter writes in GBK, in order,
// with their bytes (a pair as lead * 256 + second).
bool writeGbkEncoding(std::ostream& out)
{
    std::vector<std::pair<unsigned long, unsigned long>> table;
    if (!encodeTable("GBK", 2, table))
    {
        std::cerr << "charsetMapGen: the converter writes GBK otherwise\n";
        return false;
    }
    out << "\nconst UtilGbkCode utilGbkCodes[" << table.size() << "] = {";
    for (size_t i = 0; i < table.size(); i++)
        out << (i % 6 ? " " : "\n    ") << "{" << table[i].first << ", " << table[i].second << "},";
    out << "\n};\nconst int utilGbkCodeCount = " << table.size() << ";\n";
    return true;
}

// GBK: a byte from 0x80 is one character alone (the euro sign) or refused;
// every pair of a lead byte from 0x81 and a second byte from 0x40 is one
// character of the first plane or refused. False when the converter reads the
// set otherwise: a lead byte that stands alone, a pair outside those bytes, or
// a pair that gives more than one character.
bool writeGbkTables(std::ostream& out)
{
    iconv_t cd = iconv_open("UCS-4BE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool ok = true;
    unsigned long singles[128];
    out << "\nconst uint16_t utilGbkSingles[128] = {";
    for (int b = 0x80; b <= 0xFF && ok; b++)
    {
        const unsigned char alone = static_cast<unsigned char>(b);
        std::vector<unsigned long> chars = decodeRun(cd, &alone, 1);
        ok = chars.size() <= 1 && (chars.empty() || chars[0] < undefinedByte);
        singles[b - 0x80] = chars.empty() ? undefinedByte : chars[0];
        out << ((b - 0x80) % 12 ? " " : "\n    ") << singles[b - 0x80] << ",";
    }
    out << "\n};\n";
    out << "\nconst uint16_t utilGbkPairs[126][191] = {";
    for (int lead = 0x80; lead <= 0xFF && ok; lead++)
    {
        const bool isLead = lead >= 0x81 && lead <= 0xFE;
        ok = !isLead || singles[lead - 0x80] == undefinedByte;
        if (isLead)
            out << "\n    {";
        for (int second = 0; second <= 0xFF && ok; second++)
        {
            const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(second)};
            std::vector<unsigned long> chars = decodeRun(cd, pair, 2);
            if (!isLead || second < 0x40 || second > 0xFE)
            {
                // Refused, or the first byte alone and then the second.
                ok = chars.empty() || chars[0] == singles[lead - 0x80];
                continue;
            }
            ok = chars.size() <= 1 && (chars.empty() || chars[0] < undefinedByte);
            out << ((second - 0x40) % 12 ? " " : "\n        ")
                << (chars.empty() ? undefinedByte : chars[0]) << ",";
        }
        if (isLead)
            out << "\n    },";
    }
    out << "\n};\n";
    iconv_close(cd);
    if (!ok)
        std::cerr << "charsetMapGen: the converter reads GBK otherwise\n";
    return ok && writeGbkEncoding(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: charsetMapGen output\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    out << "// Generated by charsetMapGen from the runtime library's converter.\n"
           "#include \"appUtil/utilCharsetMaps.h\"\n";
    for (const auto& m : maps)
    {
        unsigned char map[256];
        // A set the runtime library lacks would give an identity map silently.
        if (!buildMap(map, m.from, m.to))
        {
            std::cerr << "charsetMapGen: no converter for " << m.from << "\n";
            return 1;
        }
        out << "\nconst unsigned char " << m.name << "[256] = {";
        for (int b = 0; b < 256; b++)
            out << (b % 16 ? " " : "\n    ") << static_cast<int>(map[b]) << ",";
        out << "\n};\n";
    }
    if (!writeSingleByteTables(out) || !writeIsoTables(out) || !writeGbkTables(out))
        return 1;
    out.close();
    if (!out)
    {
        std::cerr << "charsetMapGen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
