// Code pages: decoding a document's bytes keeps every character, with or
// without the converter, and the encoder of the page's text gives the same
// answer each time it is asked.
#include "Scrivel/docCodepage.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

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

TEST(Codepages, ACodePointIsAppendedAsUtf8)
{
    struct Case
    {
        uint32_t c;
        const char* utf8;
    } cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x5C71, "\xE5\xB1\xB1"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.c);
        std::string out = "x";
        docAppendUtf8(out, c.c);
        EXPECT_EQ(out, std::string("x") + c.utf8);
    }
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

// The old way of every page, byte runs and characters straight through the
// C library's converter, is what the pages give however they are made.
std::string decodedByTheConverter(const std::string& bytes, const char* set)
{
    iconv_t cd = iconv_open("UTF-8", set);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << set;
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0)
    {
        char buf[64];
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG)
        {
            docAppendUtf8(out, 0xFFFD);
            in++;
            inLeft--;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char buf[64];
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buf, static_cast<size_t>(o - buf));
    iconv_close(cd);
    return out;
}

std::string encodedByTheConverter(uint32_t c, iconv_t cd)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 24)};
    char out[8];
    char* ip = reinterpret_cast<char*>(in);
    char* op = out;
    size_t inLeft = 4, outLeft = sizeof out;
    size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
    return r == static_cast<size_t>(-1) ? std::string() : std::string(out, op - out);
}

TEST(Codepages, EveryPageReadsAndWritesAsTheConverter)
{
    const struct
    {
        int codepage;
        const char* set;
    } pages[] = {{437, "CP437"},   {850, "CP850"},     {852, "CP852"},   {866, "CP866"},
                 {874, "CP874"},   {932, "SHIFT_JIS"}, {936, "GBK"},     {949, "CP949"},
                 {950, "BIG5"},    {1250, "CP1250"},   {1251, "CP1251"}, {1252, "CP1252"},
                 {1253, "CP1253"}, {1254, "CP1254"},   {1255, "CP1255"}, {1256, "CP1256"},
                 {1257, "CP1257"}, {1258, "CP1258"},   {1361, "CP1361"}, {10000, "MACINTOSH"}};
    std::string upper;
    for (int b = 0x80; b < 0x100; b++)
        upper += static_cast<char>(b);
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.set);
        // The upper half as one run, mixed with plain text, and byte by byte.
        for (const std::string& run : {upper, "a" + upper.substr(0, 40) + "b\\~"})
        {
            std::string out;
            docDecodeToUtf8(out, run.data(), static_cast<int>(run.size()), p.codepage);
            EXPECT_EQ(out, decodedByTheConverter(run, p.set));
        }
        for (char b : upper)
        {
            std::string out;
            docDecodeToUtf8(out, &b, 1, p.codepage);
            EXPECT_EQ(out, decodedByTheConverter(std::string(1, b), p.set)) << int(b & 0xFF);
        }
        // Every character of the first plane, and some past it (an emoji, a
        // language tag that the converter takes without writing a byte).
        DocEncoder* de = docEncoderOpen(p.codepage);
        iconv_t cd = iconv_open(p.set, "UCS-4LE");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        std::vector<uint32_t> characters = {0x1F600, 0xE0041, 0x10FFFF};
        for (uint32_t c = 0x80; c < 0x10000; c++)
            characters.push_back(c);
        int differing = 0;
        for (uint32_t c : characters)
        {
            char out[8];
            int n = docEncodeCodePoint(de, c, out);
            std::string want = encodedByTheConverter(c, cd);
            if (std::string(out, n > 0 ? n : 0) != want && differing++ < 5)
                ADD_FAILURE() << std::hex << c << " gives " << n << " bytes";
        }
        EXPECT_EQ(differing, 0);
        iconv_close(cd);
        docEncoderClose(de);
    }
}

// GBK is read through a table of its own: every pair of bytes from a byte
// past ASCII on, alone and one after another in a run, reads as the converter
// reads it (refused lead bytes, cut-off pairs and the euro sign included).
TEST(Codepages, EveryGbkPairReadsAsTheConverter)
{
    int differing = 0;
    std::string all;
    for (int lead = 0x80; lead < 0x100; lead++)
        for (int second = 0; second < 0x100; second++)
        {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(second)};
            all += pair;
            std::string out;
            docDecodeToUtf8(out, pair.data(), 2, 936);
            if (out != decodedByTheConverter(pair, "GBK") && differing++ < 5)
                ADD_FAILURE() << std::hex << lead << " " << second;
        }
    EXPECT_EQ(differing, 0);
    std::string out;
    docDecodeToUtf8(out, all.data(), static_cast<int>(all.size()), 936);
    EXPECT_EQ(out, decodedByTheConverter(all, "GBK"));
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
