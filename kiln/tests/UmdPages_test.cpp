// Page tables of UMD books: width files and the line and page layout.
#include "kiln/umd/UMDFileManager.h"
#include "kiln/umd/UmdEnvironment.h"
#include "kiln/umd/UmdPageLayout.h"
#include "platform/codepage/CodePage.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Bytes = std::vector<unsigned char>;
using Table = std::vector<uint32_t>;

class CUmdProbe : public CUMDFileManager
{
public:
    using CUMDFileManager::CharWidth_S60;
    using CUMDFileManager::GetPageOffsetS60;
    using CUMDFileManager::GetPageOffsetSP;
    using CUMDFileManager::m_widthS60;
    using CUMDFileManager::m_widthSP;

    // The book text as the writer stores it, for the layout.
    void SetText(const std::wstring& text) { m_units = plat::WideToUtf16(text); }
    Table S60(uint8_t font, uint32_t width) { return Layout(UMD_PLATFORM_ID_S60, font, width); }
    Table SP(uint8_t font, uint32_t width) { return Layout(UMD_PLATFORM_ID_SP, font, width); }

    // The text laid out as the writer does, fed whole and again in pieces of
    // a few sizes (so that pairs, lines and pages straddle the pieces): every
    // way gives the same table.
    Table Layout(uint8_t platform, uint8_t font, uint32_t width)
    {
        const std::vector<uint8_t> widths = UnitWidths(platform, font);
        EXPECT_EQ(widths.size(), 0x10000u);
        const CUmdUnitWidths units(widths);
        const bool s60 = platform == UMD_PLATFORM_ID_S60;
        Table whole;
        for (size_t piece :
             {m_units.size(), size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{64}})
        {
            piece = std::max<size_t>(piece, 1);
            CUmdPageLayout layout(units, width,
                                  s60 ? FIXED_LINE_PER_PAGE_S60 : FIXED_LINE_PER_PAGE_SP);
            for (size_t at = 0; at < m_units.size(); at += piece)
                layout.Feed(m_units.data() + at, std::min(piece, m_units.size() - at));
            const Table table = layout.Finish(s60 ? 2 : 1);
            if (whole.empty())
                whole = table;
            else
                EXPECT_EQ(table, whole) << "fed in pieces of " << piece;
        }
        return whole;
    }

private:
    std::u16string m_units;
};

// One record of a width file.
struct Record
{
    uint16_t first;
    uint16_t last;
    Bytes widths;
    int count = -1; // the count field; -1: widths.size()
};

Bytes WidthFile(const std::vector<Record>& records)
{
    Bytes out;
    auto put16 = [&](unsigned v)
    {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    for (const Record& r : records)
    {
        put16(r.first);
        put16(r.last);
        put16(r.count >= 0 ? static_cast<unsigned>(r.count)
                           : static_cast<unsigned>(r.widths.size()));
        out.insert(out.end(), r.widths.begin(), r.widths.end());
    }
    return out;
}

class UmdPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testfolder::FreshTestDir();
        m_oldFolder = CUmdEnvironment::SetWidthDataFolder(m_dir);
    }
    void TearDown() override { CUmdEnvironment::SetWidthDataFolder(m_oldFolder); }
    void Write(const std::string& name, const Bytes& bytes)
    {
        std::ofstream out(m_dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_dir;
    fs::path m_oldFolder;
};

TEST_F(UmdPages, WithoutWidthFilesEveryCharacterIsAsWideAsTheFont)
{
    CUmdProbe book;
    // 1250 ideographs and a paragraph end: 12 per line of 204 pixels (a 13th
    // would make 208), 50 lines per page.
    book.SetText(std::wstring(1250, L'中') + L"\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 1200, 2400, 2502}));
    // 10 per line of 172 at font 16; 14 per line of 172 at font 12.
    EXPECT_EQ(book.S60(16, 172), (Table{0, 1000, 2000, 2502}));
    EXPECT_EQ(book.S60(12, 172), (Table{0, 1400, 2502}));
    // SP counts characters: 16 per line of 166 at font 10, 25 lines a page.
    EXPECT_EQ(book.SP(10, 166), (Table{0, 400, 800, 1200, 1251}));
}

TEST_F(UmdPages, OneShortParagraph)
{
    CUmdProbe book;
    book.SetText(L"abcde\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 12}));
    EXPECT_EQ(book.SP(10, 166), (Table{0, 6}));
}

TEST_F(UmdPages, ParagraphEndsEndLines)
{
    CUmdProbe book;
    // 60 one-character paragraphs: 50 lines on the first page.
    std::wstring text;
    for (int i = 0; i < 60; i++)
        text += L"字\u2029";
    book.SetText(text);
    EXPECT_EQ(book.S60(16, 204), (Table{0, 200, 240}));
}

TEST_F(UmdPages, UnsupportedFontSizes)
{
    CUmdProbe book;
    book.SetText(L"a\u2029");
    Table t{1, 2};
    EXPECT_FALSE(book.GetPageOffsetS60(14, 204, t));
    EXPECT_TRUE(t.empty());
    t = {1};
    EXPECT_FALSE(book.GetPageOffsetSP(5, 166, t));
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(book.GetPageOffsetSP(17, 166, t));
    // 16 has no SP width file; its characters measure 16.
    EXPECT_EQ(book.SP(16, 166), (Table{0, 2}));
}

TEST_F(UmdPages, TabAndZeroMeasureLikeAnIdeographicSpace)
{
    // U+3000 is 51 pixels: four to a line of 204.
    Write("S60CHS.S16.wdt", WidthFile({{0x3000, 0x3000, {51}}}));
    for (wchar_t c : {L'\t', L'\0', L'\u3000'})
    {
        SCOPED_TRACE(static_cast<int>(c));
        CUmdProbe book;
        book.SetText(std::wstring(400, c));
        EXPECT_EQ(book.S60(16, 204), (Table{0, 400, 800}));
    }
}

TEST_F(UmdPages, AZeroWideIdeographicSpaceStillEndsTheLastPage)
{
    // Past the end the last page is filled with U+3000 measures; with a width
    // of 0 they never filled a line, and the layout never ended.
    Write("S60CHS.S16.wdt", WidthFile({{0x3000, 0x3000, {0}}}));
    CUmdProbe book;
    book.AddCharpter(L"c", L"ab");
    Table table;
    ASSERT_TRUE(book.GetPageOffsetS60(16, 204, table));
    EXPECT_EQ(table, (Table{0, 6}));
}

TEST_F(UmdPages, WidthRecords)
{
    Write("S60CHS.S16.wdt", WidthFile({
                                {'a', 'c', {8}},       // one width for a range
                                {'d', 'f', {5, 6, 7}}, // one width per character
                                {'a', 'a', {15}},      // 'a' is taken by the first
                                {'g', 'j', {3, 4}},    // fewer widths than the range
                                {'k', 'k', {}, 0},     // no widths: dropped
                            }));
    Write("S60CHS.S12.wdt", WidthFile({{'a', 'a', {6}}}));
    CUmdProbe book;
    struct Case
    {
        wchar_t c;
        uint8_t font;
        int width;
    };
    for (const Case& c :
         {Case{L'a', 16, 8}, Case{L'c', 16, 8}, Case{L'd', 16, 5}, Case{L'f', 16, 7},
          Case{L'g', 16, 3}, Case{L'h', 16, 4}, Case{L'i', 16, 16}, Case{L'k', 16, 16},
          Case{L'z', 16, 16}, Case{L'a', 12, 6}, Case{L'b', 12, 12}})
    {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.c)) + " at " + std::to_string(c.font));
        EXPECT_EQ(book.CharWidth_S60(std::wstring(1, c.c), c.font), c.width);
    }
    EXPECT_EQ(book.m_widthS60.Size(), 5);
    // The layout uses the same widths: 25 of 'a' make a line of 200.
    book.SetText(std::wstring(26 * 50, L'a') + L"\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 2500, 2602}));
}

TEST_F(UmdPages, CutOffWidthFiles)
{
    // The last record's widths run past the end: dropped.
    Bytes cut = WidthFile({{'a', 'a', {4}}, {'b', 'd', {5, 5, 5}}});
    cut.resize(cut.size() - 1);
    Write("S60CHS.S16.wdt", cut);
    CUmdProbe book;
    EXPECT_EQ(book.CharWidth_S60(L"a", 16), 4);
    EXPECT_EQ(book.CharWidth_S60(L"b", 16), 16);
    EXPECT_EQ(book.m_widthS60.Size(), 1);

    // A file of 50000 bytes is read whole; a longer one only to its first
    // 49999 bytes, which cuts the width of a record ending at byte 50000.
    Bytes large = WidthFile(
        {{'a', 'a', {3}}, {0x1000, 0x1000 + 49980 - 1, Bytes(49980, 9)}, {'x', 'x', {7}}});
    ASSERT_EQ(large.size(), 50000u);
    Write("S60CHS.S12.wdt", large);
    CUmdProbe whole;
    EXPECT_EQ(whole.CharWidth_S60(L"x", 12), 7);
    EXPECT_EQ(whole.CharWidth_S60(L"\u1234", 12), 9);
    large.push_back(0);
    Write("S60CHS.S12.wdt", large);
    CUmdProbe longer;
    EXPECT_EQ(longer.CharWidth_S60(L"x", 12), 12);
    EXPECT_EQ(longer.CharWidth_S60(L"\u1234", 12), 9);
}

TEST_F(UmdPages, ACharacterWiderThanALineStandsAlone)
{
    Write("S60CHS.S16.wdt", WidthFile({{0x4E2D, 0x4E2D, {250}}}));
    CUmdProbe book;
    // 中 is wider than 204: alone on a line; 51 of them fill a page and one more.
    book.SetText(std::wstring(51, L'中') + L"\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 100, 104}));
    // Its line ends after it; the paragraph end then takes a line of its own.
    book.SetText(L"a中b\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 8}));
}

TEST_F(UmdPages, SurrogatePairsStayTogetherAndCountTwice)
{
    CUmdProbe book;
    // 601 characters outside the BMP, each 16 wide: 12 per line, 600 a page.
    std::wstring text(601, L'\U00020000');
    book.SetText(text + L"\u2029");
    EXPECT_EQ(book.S60(16, 204), (Table{0, 2400, 2406}));
    EXPECT_EQ(book.SP(10, 166), (Table{0, 800, 1203}));
    // Pages never start inside a pair.
    book.SetText(L"a" + std::wstring(700, L'\U0001F600'));
    const Table pages = book.S60(16, 204);
    EXPECT_EQ(pages, (Table{0, 2 * 1199, 2 * 1401})); // 'a' and 599 pairs on the first page
    for (size_t i = 1; i < pages.size(); i++)
        EXPECT_EQ((pages[i] / 2) % 2, 1u) << pages[i]; // after 'a', pairs start at odd units
}

TEST_F(UmdPages, TablesOfTheChaptersTextAsTheWriterStoresIt)
{
    CUmdProbe book;
    std::wstring first;
    std::wstring second;
    for (int i = 0; i < 500; i++)
        first += L"字字|";
    for (int i = 0; i < 300; i++)
        second += L"ab\n";
    book.AddCharpter(L"1", first);
    book.AddCharpter(L"2", second + L"|\u2029");
    book.AddCharpter(L"3", L"");
    // Bars become paragraph ends only where the writer appends the closing one.
    std::wstring stored = first + L"|" + second + L"|\u2029" + L"|";
    std::replace(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(first.size()) + 1,
                 L'|', L'\u2029');
    std::replace(stored.begin(), stored.end(), L'\n', L'\u2029');
    stored.back() = L'\u2029';
    book.SetText(stored);
    Table table;
    ASSERT_TRUE(book.GetPageOffsetS60(16, 172, table));
    EXPECT_EQ(table, book.S60(16, 172));
    ASSERT_TRUE(book.GetPageOffsetSP(10, 166, table));
    EXPECT_EQ(table, book.SP(10, 166));
    EXPECT_GT(table.size(), 3u);
}

// The line and page rules written out plainly over the whole text.
Table PlainLayout(const std::u16string& text, const std::vector<uint8_t>& widths,
                  uint32_t textWidth, int lines)
{
    auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
    auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
    const size_t end = text.size();
    auto width = [&](size_t pos) -> uint32_t
    {
        const char16_t c = text[pos];
        if (c == 0 || c == u'\t')
            return widths[0x3000];
        if (c == 0x2029 || (low(c) && pos > 0 && high(text[pos - 1])))
            return 0;
        return widths[c];
    };
    Table starts{0};
    while (starts.back() < end)
    {
        size_t pos = starts.back();
        for (int line = 0; line < lines && pos < end; line++)
        {
            uint32_t sum = 0;
            bool empty = true;
            while (pos < end)
            {
                const char16_t c = text[pos];
                const uint32_t w = width(pos);
                if (sum + w > textWidth)
                {
                    if (!empty)
                        break;
                    pos++;
                    if (high(c) && pos < end && low(text[pos]))
                        pos++;
                    break;
                }
                sum += w;
                pos++;
                empty = false;
                if (c == 0x2029)
                    break;
            }
        }
        starts.push_back(static_cast<uint32_t>(pos));
    }
    return starts;
}

TEST_F(UmdPages, PiecewiseLayoutMatchesThePlainRules)
{
    // Widths that take every path: narrow, zero, wider than a line, the
    // largest a width file holds, surrogates of either kind.
    std::vector<uint8_t> widths(0x10000, 16);
    widths[u'a'] = 10;
    widths[u'z'] = 0;
    widths[u'W'] = 250;
    widths[u'y'] = 255;
    widths[0x3000] = 51;
    widths[0xD840] = 20;
    widths[0xD841] = 230;
    widths[0xDC00] = 7;
    const std::u16string alphabet =
        u"aaaaaaaaaa\u4E2D\u4E2D\u4E2D\u4E2DzWy\u3000\t\u2029\u2029\xD840\xD841\xDC00";
    uint32_t state = 7;
    auto next = [&]
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFF;
    };
    for (int round = 0; round < 40; round++)
    {
        std::u16string text;
        const size_t length = 1 + next() % 5000;
        while (text.size() < length)
        {
            const char16_t c = alphabet[next() % alphabet.size()];
            text += c;
            if ((c == 0xD840 || c == 0xD841) && next() % 4 != 0)
                text += static_cast<char16_t>(0xDC00 + next() % 0x400); // mostly whole pairs
        }
        const uint32_t textWidth = round % 2 ? 204 : 166;
        const int lines = round % 3 ? 3 : 50;
        // The layout guesses a line's length from the width of an ideograph:
        // right, far too long and far too short.
        widths[0x4E2D] = std::vector<uint8_t>{16, 1, 200}[round % 3];
        // Three fonts laid out from one piece, as the writer does, and one
        // from pieces of its own.
        std::vector<std::vector<uint8_t>> fonts{widths, widths, std::vector<uint8_t>(0x10000, 12)};
        fonts[1][u'a'] = 30;
        fonts[1][0xD840] = 240;
        const CUmdUnitWidths first(fonts[0]);
        const CUmdUnitWidths second(fonts[1]);
        const CUmdUnitWidths third(fonts[2]);
        SCOPED_TRACE("round " + std::to_string(round));
        CUmdPiece piece({&first, &second, &third});
        std::vector<CUmdPageLayout> layouts;
        layouts.emplace_back(first, textWidth, lines);
        layouts.emplace_back(second, textWidth, lines);
        layouts.emplace_back(third, textWidth, lines);
        CUmdPageLayout alone(second, textWidth, lines);
        for (size_t at = 0; at < text.size();)
        {
            const size_t count = std::min<size_t>(1 + next() % 40, text.size() - at);
            piece.Take(text.data() + at, count);
            for (CUmdPageLayout& layout : layouts)
                layout.Feed(piece);
            alone.Feed(text.data() + at, count);
            at += count;
        }
        for (size_t f = 0; f < fonts.size(); f++)
            EXPECT_EQ(layouts[f].Finish(1), PlainLayout(text, fonts[f], textWidth, lines)) << f;
        EXPECT_EQ(alone.Finish(1), PlainLayout(text, fonts[1], textWidth, lines));
    }
}

TEST_F(UmdPages, ShippedWidthFiles)
{
    const char* testdata = std::getenv("FOLIVO_TESTDATA");
    ASSERT_NE(testdata, nullptr);
    const fs::path shipped =
        fs::path(testdata) / ".." / ".." / ".." / "data" / "ship" / "FontWidthData";
    CUmdEnvironment::SetWidthDataFolder(shipped);
    for (const char* name : {"S60CHS.S16.wdt", "S60CHS.S12.wdt", "sunfon.6.wdt", "sunfon.15.wdt"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(shipped / name));
        EXPECT_LT(fs::file_size(shipped / name), 50000u);
    }
    CUmdProbe book;
    // Latin letters are narrower than the font size; ideographs are not.
    EXPECT_LT(book.CharWidth_S60(L"A", 16), 16);
    EXPECT_GT(book.CharWidth_S60(L"A", 16), 4);
    EXPECT_EQ(book.CharWidth_S60(L"中", 16), 16);
    EXPECT_LT(book.CharWidth_S60(L"i", 12), book.CharWidth_S60(L"W", 12));
    book.SetText(std::wstring(2000, L'i') + L"\u2029");
    const Table sp = book.SP(10, 166);
    EXPECT_GT(sp[1], 400u); // more than 16 per line
}

} // namespace
