#include "kiln/DealFunctionLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

class ProbeLib : public CDealFunctionLib
{
public:
    using CDealFunctionLib::IsInputTextUnicode;
    using CDealFunctionLib::IsTextUTF8;
};

std::string ReadFixture(const char* name)
{
    const char* dir = std::getenv("FOLIVO_TESTDATA");
    std::filesystem::path path =
        std::filesystem::path(dir ? dir : "kiln/tests/testdata") / "encoding" / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each check runs on an exact-size heap copy, so AddressSanitizer sees any
// read past the end.
template <class F> int OnCopy(const std::string& bytes, F f)
{
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    bytes.copy(copy.get(), bytes.size());
    return f(copy.get(), static_cast<int>(bytes.size()));
}

TEST(DealFunctionLib, FileFixtures)
{
    const struct
    {
        const char* file;
        int code;
    } cases[] = {
        {"ascii.txt", 0},
        {"gbk.txt", 0},
        {"gbk-even.txt", 0},
        {"utf8-even.txt", 3},
        {"utf8.txt", 3},
        {"utf8-bom.txt", 3},
        {"utf16le-bom.txt", 1},
        {"utf16be-bom.txt", 2},
        {"utf16le-ascii-nobom.txt", 1},
        {"utf16le-chinese-nobom.txt", 1},
        // Big-endian text is only known by its mark; without one its swapped
        // line ends and blanks speak against UTF-16, and it reads as ANSI.
        {"utf16be-ascii-nobom.txt", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        CDealFunctionLib lib;
        EXPECT_EQ(
            OnCopy(ReadFixture(c.file), [&](char* b, int n) { return lib.GetFileEncode(b, n); }),
            c.code);
    }
}

TEST(DealFunctionLib, Bytes)
{
    // Encoding codes: 0 ANSI, 1 UTF-16LE, 2 UTF-16BE, 3 UTF-8.
    const struct
    {
        const char* name;
        std::string bytes;
        int code;
        int utf16; // IsInputTextUnicode, nonzero taken as 1
        int utf8;  // IsTextUTF8
    } cases[] = {
        {"empty", "", 0, 0, 0},
        {"one ASCII byte", "A", 0, 0, 0},
        {"one byte FF", "\xFF", 0, 0, 0},
        {"one lead byte of a UTF-8 sequence", "\xE4", 0, 0, 0},
        {"UTF-8 mark and text", "\xEF\xBB\xBFhi", 3, 0, 1},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", 3, 0, 1},
        {"EF BB without BF goes on to the tests", "\xEF\xBB\x41", 0, 0, 0},
        {"UTF-16LE mark", "\xFF\xFE", 1, 1, 0},
        {"UTF-16LE mark and text", std::string("\xFF\xFE") + std::string("a\0b\0", 4), 1, 1, 0},
        {"UTF-16BE mark", "\xFE\xFF", 2, 0, 0},
        {"one Chinese character in UTF-8, then text", std::string("\xE4\xB8\xAD") + "abc", 3, 0, 1},
        {"two accented letters: the third byte opens a sequence", "\xC3\xA9\xC3\xA9", 0, 0, 0},
        {"one accented letter between ASCII", "\x41\xC3\xA9\x41", 3, 0, 1},
        {"continuation byte first", std::string("\x80") + "abc", 0, 0, 0},
        {"a sequence cut short by an ASCII byte", std::string("\xE4\xB8") + "a", 0, 0, 0},
        {"only the beginning is examined", "\xE4\xB8\xAD\xFF\xFF", 3, 0, 1},
        {"pure ASCII digits never pass on statistics", "1,2,3,4,5,6,7,8,9,", 0, 0, 0},
        {"UTF-16LE Latin without mark", std::string("H\0e\0l\0l\0o\0", 10), 1, 1, 0},
        {"UTF-16LE with an odd length", std::string("H\0e\0l\0l\0o", 9), 0, 0, 0},
        {"UTF-16LE with a lone surrogate",
         std::string("a\0\x00\xD8"
                     "b\0",
                     6),
         0, 0, 0},
        // U+8001 to U+8004 in UTF-16LE: only the statistics speak for UTF-16,
        // and 0x80 is no lead byte of GBK.
        {"Chinese UTF-16LE on statistics alone", "\x01\x80\x02\x80\x03\x80\x04\x80", 1, 1, 0},
        // The same shape with 0x81, a GBK lead byte: taken for GBK.
        {"GBK lead bytes veto statistics", "\x01\x81\x02\x81\x03\x81\x04\x81", 0, 0, 0},
        {"GBK text whose trail bytes repeat", "\xB0\xA1\xC1\xA1\xD2\xA1\xE3\xA1", 0, 0, 0},
        // Each ASCII byte widens the examined part by one.
        {"UTF-8 that opens with three ASCII bytes",
         "abc\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", 3, 0, 1},
        {"UTF-8 after a short ASCII title line", "1.\n\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0", 3, 0,
         1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeLib lib;
        EXPECT_EQ(OnCopy(c.bytes, [&](char* b, int n) { return lib.GetFileEncode(b, n); }), c.code);
        EXPECT_EQ(OnCopy(c.bytes, [&](char* b, int n) { return lib.IsInputTextUnicode(b, n); }) ? 1
                                                                                                : 0,
                  c.utf16);
        EXPECT_EQ(OnCopy(c.bytes, [&](char* b, int n) { return lib.IsTextUTF8(b, n); }), c.utf8);
    }
}

TEST(DealFunctionLib, NullBufferIsEmpty)
{
    ProbeLib lib;
    EXPECT_EQ(lib.GetFileEncode(nullptr, 0), 0);
    EXPECT_EQ(lib.IsTextUTF8(nullptr, 0), 0);
    EXPECT_EQ(lib.IsInputTextUnicode(nullptr, 0), 0);
}

} // namespace
