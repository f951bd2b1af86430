// Code pages: decoding a document's bytes keeps every character, with or
// without the converter, and the encoder of the page's text gives the same
// answer each time it is asked.
#include "Scrivel/docCodepage.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

namespace
{
// What the C library's converter makes of the bytes, state flushed at the end.
std::string converted(const std::string& bytes, const char* set)
{
    iconv_t cd = iconv_open("UTF-8", set);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << set;
    std::string out(4 * bytes.size() + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Codepages, DecodingKeepsTheLastCharacterOfARun)
{
    // The Vietnamese converter holds a character back until it knows whether
    // a combining accent follows.
    struct
    {
        int codepage;
        std::string bytes, utf8;
    } cases[] = {{1258, "abc", "abc"},
                 {1258, "Vi\xd2t", "V\xe1\xbb\x89t"},
                 {1252, "caf\xe9", "caf\xc3\xa9"},
                 {936, "\xd6\xd0", "\xe4\xb8\xad"}};
    for (const auto& c : cases)
    {
        std::string out;
        EXPECT_EQ(docDecodeToUtf8(out, c.bytes.data(), static_cast<int>(c.bytes.size()), c.codepage),
                  0);
        EXPECT_EQ(out, c.utf8) << c.codepage << " " << c.bytes;
    }
}

TEST(Codepages, PlainBytesDecodeAsTheConverterDecodesThem)
{
    // Text below 0x80 is copied where the code page holds ASCII there; in
    // Shift-JIS and Johab 0x5C and 0x7E are other characters.
    std::string ascii, plain;
    for (int b = 1; b < 0x80; b++)
    {
        ascii += static_cast<char>(b);
        if (b != 0x5C && b != 0x7E)
            plain += static_cast<char>(b);
    }
    const struct
    {
        int codepage;
        const char* set;
    } pages[] = {{437, "CP437"},   {850, "CP850"},     {852, "CP852"},   {866, "CP866"},
                 {874, "CP874"},   {932, "SHIFT_JIS"}, {936, "GBK"},     {949, "CP949"},
                 {950, "BIG5"},    {1250, "CP1250"},   {1251, "CP1251"}, {1252, "CP1252"},
                 {1253, "CP1253"}, {1254, "CP1254"},   {1255, "CP1255"}, {1256, "CP1256"},
                 {1257, "CP1257"}, {1258, "CP1258"},   {1361, "CP1361"}, {10000, "MACINTOSH"}};
    for (const auto& p : pages)
    {
        ASSERT_TRUE(docCodepageIsKnown(p.codepage));
        for (const std::string& bytes : {ascii, plain})
        {
            std::string out;
            docDecodeToUtf8(out, bytes.data(), static_cast<int>(bytes.size()), p.codepage);
            EXPECT_EQ(out, converted(bytes, p.set)) << p.set;
        }
    }
}

TEST(Codepages, TheEncoderAnswersAlike)
{
    DocEncoder* de = docEncoderOpen(1252);
    for (int round = 0; round < 2; round++)
    {
        char out[8];
        ASSERT_EQ(docEncodeCodePoint(de, 0xE9, out), 1);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xE9);
        ASSERT_EQ(docEncodeCodePoint(de, 0x20AC, out), 1);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x80);
        EXPECT_EQ(docEncodeCodePoint(de, 0x4E2D, out), 0);
        EXPECT_EQ(docEncodeCodePoint(de, 0x41, out), 1);
    }
    docEncoderClose(de);
    de = docEncoderOpen(936);
    for (int round = 0; round < 2; round++)
    {
        char out[8];
        ASSERT_EQ(docEncodeCodePoint(de, 0x4E2D, out), 2);
        EXPECT_EQ(std::string(out, 2), "\xd6\xd0");
    }
    docEncoderClose(de);
}
} // namespace
