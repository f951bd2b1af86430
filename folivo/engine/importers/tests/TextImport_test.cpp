// The text import: the chapter conversion, ANSI pages cut by characters and lines, and UTF-8 /
// UTF-16 pages cut on whole characters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "folivo/engine/importers/tests/ImportFixture.h"
#include "platform/codepage/tests/HeldOutCorpus.h"
#include "platform/codepage/tests/TextKinds.h"

using namespace importtest;

namespace
{

// A page's text with the conversion's line breaks taken out again.
std::wstring Unconverted(std::wstring text)
{
    for (const std::wstring from : {L"\r\n<BR>"})
        for (size_t at; (at = text.find(from)) != std::wstring::npos;)
            text.replace(at, from.size(), L"\n");
    return text;
}

// `text` with each line end as the pages keep it: "\r\n" and "\n" alike are
// one break.
std::wstring OneLineEnds(std::wstring text)
{
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;)
        text.erase(at, 1);
    return text;
}

} // namespace

TEST(TxtConversion, ThinsBreaksAddsBrAndKeepsTextAsText)
{
    struct Case
    {
        std::wstring text, page;
    } cases[] = {
        {L"a\r\n\r\nb", L"a\r\n<BR>b"},
        {L"a\r\n\r\n\r\nb", L"a\r\n<BR>\r\n<BR>b"},
        {L"a\r\n \r\nb", L"a\r\n<BR>b"},
        {L"a\nb", L"a\r\n<BR>b"},
        {L"x<script>&y", L"x&lt;script&gt;&amp;y"},
        {L"他说：\"<b>\"", L"他说：&quot;&lt;b&gt;&quot;"},
        // The first thinning can make the second's pattern; each is one pass.
        {L"a\r\n\r\n \r\nb", L"a\r\n<BR>b"},
        {L"a\r\n \r\n \r\n", L"a\r\n<BR> \r\n<BR>"},
        {L"\r\n \r", L"\r\n<BR>"}, // the lone "\r" ends a line: "\r\n \r\n"
        // Lone carriage returns (old Mac text) are line breaks too.
        {L"a\rb\r\rc\r", L"a\r\n<BR>b\r\n<BR>c\r\n<BR>"},
        {L"\U0001F600字\n", L"\U0001F600字\r\n<BR>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.text));
        ImportFixture f;
        std::vector<std::wstring> titles;
        int next = 7, title = 3;
        f.Chapters().Write(c.text, titles, &next, &title);
        EXPECT_EQ(f.PageText(7), c.page);
        EXPECT_EQ(next, 8);
        EXPECT_EQ(title, 4);
        EXPECT_EQ(titles, std::vector<std::wstring>{L"第3章"});
    }
}

// A page's text that comes in pieces, cut anywhere (between the "\r" and "\n"
// of a break, inside a thinning, before or after a space that may fold into
// one), converts to the bytes of the whole.
TEST(TxtConversion, PiecesCutAnywhereGiveTheWholeTextsBytes)
{
    struct Case
    {
        std::wstring text, page;
    } cases[] = {
        {L"a\r\n\r\n \r\n\r\nb", L"a\r\n<BR>b"},
        {L"a\r\n \r\n \r\n", L"a\r\n<BR> \r\n<BR>"},
        {L"a\r\r \r\rb\r\n", L"a\r\n<BR>b\r\n<BR>"},
        {L"a\r\n  \r\n", L"a\r\n<BR>  \r\n<BR>"},
        {L"a\r\n x", L"a\r\n<BR> x"},
        {L"a\r\n\r\n ", L"a\r\n<BR> "},
        {L"\n\r\n\n<\U0001F600&\"", L"\r\n<BR>\r\n<BR>\r\n<BR>&lt;\U0001F600&amp;&quot;"},
        // Runs of Chinese characters, longer and shorter than the encoder
        // takes at once, ended by every kind of character.
        {L"第一二三四五六七八九十章<甲乙丙丁戊己庚辛壬癸\U0001F600子丑寅卯辰巳午未申酉戌亥é\r\n"
         L"天地玄黄宇宙洪荒日月盈昃辰宿列张x\uFFFF\u0080\u007F",
         L"第一二三四五六七八九十章&lt;"
         L"甲乙丙丁戊己庚辛壬癸\U0001F600子丑寅卯辰巳午未申酉戌亥é\r\n<BR>"
         L"天地玄黄宇宙洪荒日月盈昃辰宿列张x\uFFFF\u0080\u007F"},
    };
    auto converted = [](const std::vector<std::wstring_view>& pieces)
    {
        importers::PageEncoder encoder;
        for (std::wstring_view piece : pieces)
            encoder.Add(piece);
        importers::PageBytes page;
        encoder.Take(page);
        EXPECT_EQ(page.View().substr(0, 2), "\xFF\xFE");
        return plat::Utf16BytesToWide(page.View().substr(2), false);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.text));
        const std::wstring_view text = c.text;
        EXPECT_EQ(converted({text}), c.page);
        for (size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(converted({text.substr(0, cut), text.substr(cut)}), c.page) << "cut " << cut;
        std::vector<std::wstring_view> characters;
        for (size_t i = 0; i < text.size(); ++i)
            characters.push_back(text.substr(i, 1));
        EXPECT_EQ(converted(characters), c.page);
    }
}

TEST(TxtImport, AnsiLinesMakePagesOf80000Characters)
{
    ImportFixture f;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += std::string(100, 'a' + i % 26) + "\n";
    WriteBytes(f.dir / "lines.txt", text);
    std::vector<std::wstring> titles;
    int next = 20;
    EXPECT_TRUE(f.Txt().Import(titles, f.Path("lines.txt"), next, 10));
    EXPECT_EQ(next, 23);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"第10章", L"第11章", L"第12章"}));
    const int expected[] = {800, 800, 400};
    for (int p = 0; p < 3; ++p)
    {
        const std::wstring page = f.PageText(20 + p);
        size_t breaks = 0;
        for (size_t at = 0; (at = page.find(L"<BR>", at)) != std::wstring::npos; ++at)
            ++breaks;
        // The last line of a full page carries no line feed.
        EXPECT_EQ(breaks, static_cast<size_t>(p < 2 ? expected[p] - 1 : expected[p]));
        EXPECT_EQ(page.size(), expected[p] * 100 + breaks * 6);
    }
}

// A line longer than a page is cut at every page's length, so that no page
// is ever too long to show whole; a GB18030 book of one 2 MB line is the
// case that met it. The line comes back whole.
TEST(TxtImport, ALongAnsiLineIsCutAtEveryPagesLength)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<size_t> pages; // characters of each page
    } cases[] = {
        {"two and a half pages", std::string(200000, 'x'), {80000, 80000, 40000}},
        {"two pages exactly", std::string(160000, 'x'), {80000, 80000}},
        {"one past two pages", std::string(160001, 'x'), {80000, 80000, 1}},
        {"a line after a short one", "ab\n" + std::string(170000, 'x'), {80001, 80000, 10002}},
        {"GB18030, 2 MB in one line",
         plat::WideToMultiByte(std::wstring(1000000, L'汉'), plat::kCodePageGb18030),
         std::vector<size_t>(12, 80000)},
    };
    cases[4].pages.push_back(40000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        WriteBytes(f.dir / "long.txt", c.bytes);
        std::vector<std::wstring> titles;
        int next = 1;
        EXPECT_TRUE(f.Txt().Import(titles, f.Path("long.txt"), next, 1));
        ASSERT_EQ(static_cast<size_t>(next - 1), c.pages.size());
        std::wstring back;
        for (int p = 1; p < next; ++p)
        {
            const std::wstring page = Unconverted(f.PageText(p));
            EXPECT_EQ(page.size(), c.pages[p - 1]) << "page " << p;
            EXPECT_LT(std::filesystem::file_size(f.Page(p)), 400000u) << "page " << p;
            back += page;
        }
        EXPECT_TRUE(plat::WideToMultiByte(back, plat::kCodePageGb18030) == c.bytes);
    }
}

TEST(TxtImport, NotTextIsRefusedWithAMessage)
{
    ImportFixture f;
    std::string binary = "\x7F" "ELF";
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>(i % 7);
    WriteBytes(f.dir / "prog.txt", binary);
    std::vector<std::wstring> titles;
    int next = 1;
    EXPECT_FALSE(f.Txt().Import(titles, f.Path("prog.txt"), next, 1));
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(next, 1);
    EXPECT_EQ(f.PageCount(), 0);
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"不是文本文件"), std::wstring::npos);
}

// A pipe (no writer: it would be waited on for ever), an endless device
// behind a link and a file far larger than a book are refused before they are
// read; the sparse large file would cost its whole size in memory.
TEST(TxtImport, WhatCannotBeOpenedOrReadGivesNoPageAndASay)
{
    ImportFixture f;
    std::filesystem::create_directories(f.dir / "folder.txt");
    ASSERT_EQ(::mkfifo((f.dir / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", f.dir / "zero.txt");
    std::ofstream(f.dir / "huge.txt") << "第一章\n";
    std::filesystem::resize_file(f.dir / "huge.txt", std::uintmax_t(600) << 20);
    for (const auto& [name, said] :
         {std::pair{"none.txt", L"无法打开"}, {"folder.txt", L"不是普通文件"},
          {"pipe.txt", L"不是普通文件"}, {"zero.txt", L"不是普通文件"}, {"huge.txt", L"大于 512 MB"}})
    {
        SCOPED_TRACE(name);
        f.shell.messages.clear();
        std::vector<std::wstring> titles;
        int next = 1;
        EXPECT_FALSE(f.Txt().Import(titles, f.Path(name), next, 1));
        EXPECT_TRUE(titles.empty());
        EXPECT_EQ(next, 1);
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(said), std::wstring::npos);
    }
}

namespace
{

// The pieces of a narrow text, line by line as the cutting rule says.
std::vector<std::wstring> AnsiPieces(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    size_t count = 0;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (count + line.size() >= 80000)
        {
            const size_t take = count >= 80000 ? 0 : 80000 - count;
            pieces.push_back(piece + line.substr(0, take));
            piece = line.substr(std::min(take, line.size()));
            for (; piece.size() > 80000; piece.erase(0, 80000))
                pieces.push_back(piece.substr(0, 80000));
            count = piece.size();
        }
        else
        {
            piece += line + L'\n';
            count += line.size();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

// A book decoded a part at a time is cut where the whole text would be:
// lines of every length across the parts, blank lines, a line longer than two
// pages (cut at each page's length), markup characters, and an end with or
// without a line feed.
TEST(TxtImport, AnsiPagesAreCutWhereTheWholeTextWouldBe)
{
    std::wstring body;
    uint32_t state = 7;
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 8; };
    for (int line = 0; body.size() < 420000; ++line)
    {
        const uint32_t r = next();
        const size_t length = line == 40 ? 200000 : r % 9 == 0 ? 0 : r % 31 == 0 ? 20000 : r % 120;
        for (size_t i = 0; i < length; ++i)
            body += i % 53 == 7 ? L"<&>\""[i % 4] : static_cast<wchar_t>(L'一' + (i + line) % 900);
        body += line % 3 ? L"\r\n" : L"\n";
    }
    for (const std::wstring& text : {body, body + L"末行没有换行"})
    {
        SCOPED_TRACE(text.size());
        ImportFixture f, want;
        WriteBytes(f.dir / "book.txt", plat::WideToMultiByte(text, plat::kCodePageGb18030));
        std::vector<std::wstring> titles, wantTitles;
        int next = 1, wantNext = 1, title = 1;
        f.Txt().Import(titles, f.Path("book.txt"), next, 1);
        for (const std::wstring& piece : AnsiPieces(text))
            want.Chapters().Write(piece, wantTitles, &wantNext, &title);
        ASSERT_GT(wantNext, 6);
        ASSERT_EQ(next, wantNext);
        for (int p = 1; p < next; ++p)
            EXPECT_TRUE(ReadBytes(f.Page(p)) == ReadBytes(want.Page(p))) << "page " << p;
        EXPECT_TRUE(f.shell.messages.empty());
    }
}

// Lone carriage returns are mended as the pages are cut, wherever the pieces
// of the decoded text and the pages end: on the "\r" that fills a page, just
// before or after it, at the end of a line cut twice over, and at the very
// end of the text. The pages are those of the mended text cut whole.
TEST(TxtImport, AnsiPagesMendLoneCarriageReturnsWhereverPiecesAndPagesEnd)
{
    // The first page's 80,000th character is the line's last before its
    // "\r", the "\r", or the first of the next line.
    std::vector<std::wstring> texts;
    for (size_t first : {100, 99, 98})
    {
        std::wstring text(first, L'甲');
        text += L"\r";
        for (int line = 0; line < 799; ++line)
            text += std::wstring(99, L'字') + (line % 3 == 1 ? L"\r\n" : L"\r");
        for (int line = 0; line < 3; ++line)
            text += L"ab\r\r\n \r";
        text += std::wstring(170000, L'长') + L"\r" + L"x\r";
        texts.push_back(text);
    }
    for (const std::wstring& text : texts)
    {
        std::wstring mended;
        for (size_t i = 0; i < text.size(); ++i)
        {
            mended += text[i];
            if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))
                mended += L'\n';
        }
        std::vector<std::string> want;
        importers::PageEncoder whole;
        for (const std::wstring& piece : AnsiPieces(mended))
        {
            whole.Add(piece);
            importers::PageBytes page;
            whole.Take(page);
            want.emplace_back(page.View());
        }
        ASSERT_EQ(want.size(), 4u);
        for (size_t pieceSize : {size_t(1), size_t(2), size_t(7), size_t(16384), text.size()})
        {
            SCOPED_TRACE(testing::Message() << "first line " << text.find(L'\r') << ", pieces of "
                                            << pieceSize);
            std::vector<std::string> pages;
            importers::PageEncoder encoder;
            importers::AnsiPager pager(encoder,
                                       [&]
                                       {
                                           importers::PageBytes page;
                                           encoder.Take(page);
                                           pages.emplace_back(page.View());
                                       });
            for (size_t at = 0; at < text.size(); at += pieceSize)
                pager.Add(std::wstring_view(text).substr(at, pieceSize));
            pager.Finish();
            ASSERT_EQ(pages.size(), want.size());
            for (size_t p = 0; p < pages.size(); ++p)
                EXPECT_TRUE(pages[p] == want[p]) << "page " << p;
        }
    }
}

// Text whose lines end in a lone carriage return keeps every line break, in
// the narrow and the wide encodings; a "\r\n" that a page cut parts stays
// one break.
TEST(TxtImport, LoneCarriageReturnsBreakLines)
{
    std::wstring text;
    for (int line = 0; text.size() < 60000; ++line)
        text += L"第" + std::to_wstring(line) + L"行文字\r";
    // The UTF-16 file's first page ends after unit 49,999 (its mark is the
    // first of the 100,000 bytes): a "\r\n" straddles the cut there.
    text[49998] = L'x';
    text.replace(49999, 2, L"\r\n");
    std::wstring mended;
    for (size_t i = 0; i < text.size(); ++i)
    {
        mended += text[i];
        if (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))
            mended += L'\n';
    }
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t pages;
    } cases[] = {
        {"gbk", plat::WideToMultiByte(text, plat::kCodePageAnsi), 1},
        {"utf16le", "\xFF\xFE" + plat::WideToUtf16Bytes(text, false), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        WriteBytes(f.dir / "mac.txt", c.bytes);
        std::vector<std::wstring> titles;
        int next = 1;
        f.Txt().Import(titles, f.Path("mac.txt"), next, 1);
        EXPECT_EQ(titles.size(), c.pages);
        std::wstring back;
        for (int p = 1; p < next; ++p)
            back += Unconverted(f.PageText(p));
        EXPECT_TRUE(back == OneLineEnds(mended))
            << "lengths " << back.size() << " / " << mended.size();
    }
}

// Each encoding: the file's text comes back whole, whatever the cuts.
struct EncodingCase
{
    const char* name;
    std::string (*encode)(const std::wstring&);
    size_t pages;
};

class TxtEncoding : public ::testing::TestWithParam<EncodingCase>
{
};

// 150,000 characters of text mixing ASCII, two-, three- and four-byte
// UTF-8 characters, so that characters straddle every piece boundary.
std::wstring MixedText()
{
    std::wstring text;
    const wchar_t* pattern[] = {L"a", L"é", L"中", L"\U0001F600", L"文", L"b"};
    for (size_t i = 0; text.size() < 150000; ++i)
        text += pattern[i % 6];
    return text;
}

TEST_P(TxtEncoding, TextComesBackWhole)
{
    ImportFixture f;
    std::wstring text = MixedText();
    if (std::string(GetParam().name) == "gbk")
        for (wchar_t& c : text)
            if (c == L'é' || c == L'\U0001F600')
                c = L'书';
    WriteBytes(f.dir / "book.txt", GetParam().encode(text));
    std::vector<std::wstring> titles;
    int next = 1;
    f.Txt().Import(titles, f.Path("book.txt"), next, 1);
    EXPECT_EQ(titles.size(), GetParam().pages);
    std::wstring back;
    for (int p = 1; p < next; ++p)
        back += Unconverted(f.PageText(p));
    EXPECT_TRUE(back == text) << "lengths " << back.size() << " / " << text.size();
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TxtEncoding,
    ::testing::Values(
        EncodingCase{"gbk", [](const std::wstring& t)
                     { return plat::WideToMultiByte(t, plat::kCodePageAnsi); },
                     2},
        EncodingCase{"utf8", [](const std::wstring& t)
                     { return "\xEF\xBB\xBF" + plat::WideToUtf8(t); },
                     4},
        EncodingCase{"utf16le", [](const std::wstring& t)
                     { return "\xFF\xFE" + plat::WideToUtf16Bytes(t, false); },
                     4},
        EncodingCase{"utf16be", [](const std::wstring& t)
                     { return "\xFE\xFF" + plat::WideToUtf16Bytes(t, true); },
                     4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TxtImport, Utf16Of250000BytesGivesThreePages)
{
    ImportFixture f;
    WriteBytes(f.dir / "u.txt", "\xFF\xFE" + plat::WideToUtf16Bytes(std::wstring(124999, L'字'), false));
    std::vector<std::wstring> titles;
    int next = 1;
    f.Txt().Import(titles, f.Path("u.txt"), next, 1);
    ASSERT_EQ(next, 4);
    EXPECT_EQ(f.PageText(1).size(), 49999u); // the mark is no character
    EXPECT_EQ(f.PageText(2).size(), 50000u);
    EXPECT_EQ(f.PageText(3).size(), 25000u);
}

// A page that cannot be written (here a folder stands where it goes) is
// said and the import is not taken for a whole one; the other pages are there.
TEST(TxtImport, APageThatCannotBeWrittenIsSaid)
{
    std::string ansi;
    for (int i = 0; i < 4000; ++i)
        ansi += std::string(100, 'a' + i % 26) + "\n";
    const std::string utf16 =
        "\xFF\xFE" + plat::WideToUtf16Bytes(std::wstring(124999, L'字'), false);
    for (const auto& [name, bytes] : {std::pair{"ansi", ansi}, {"utf16", utf16}})
    {
        SCOPED_TRACE(name);
        ImportFixture f;
        WriteBytes(f.dir / "book.txt", bytes);
        std::filesystem::create_directories(f.Page(2));
        std::vector<std::wstring> titles;
        int next = 1;
        EXPECT_FALSE(f.Txt().Import(titles, f.Path("book.txt"), next, 1));
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(L"无法全部写入"), std::wstring::npos);
        EXPECT_FALSE(f.PageText(1).empty());
        EXPECT_FALSE(f.PageText(3).empty());
    }
}

namespace
{

std::wstring ImportedText(ImportFixture& f, const std::string& bytes)
{
    WriteBytes(f.dir / "corpus.txt", bytes);
    std::vector<std::wstring> titles;
    int next = 1;
    f.Txt().Import(titles, f.Path("corpus.txt"), next, 1);
    std::wstring back;
    for (int p = 1; p < next; ++p)
        back += Unconverted(f.PageText(p));
    return back;
}

// The user heard `message` (a part of it), and nothing else; nothing at all
// when `message` is null.
void ExpectOnlyMessage(const ImportFixture& f, const wchar_t* message)
{
    if (!message)
    {
        EXPECT_TRUE(f.shell.messages.empty());
        return;
    }
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(message), std::wstring::npos)
        << plat::WideToUtf8(f.shell.messages[0]);
}

} // namespace

// The corpus in every form a text file without a byte-order mark comes in,
// whatever its first 30 bytes say: each character comes back.
TEST(TxtImport, TheCorpusComesBackWholeFromEveryNarrowEncoding)
{
    const std::wstring copyright = L"Copyright (C) 2024 by the author. All rights reserved.\n";
    const std::wstring latin = L"Café Noël — Ærøskøbing, Straße\n";
    const std::wstring corpusText = corpus::AllLines() + corpus::AllLines();
    struct Case
    {
        const char* name;
        std::wstring text;
        unsigned codePage;
    } cases[] = {
        {"UTF-8 after an ASCII copyright line", copyright + corpusText, plat::kCodePageUtf8},
        {"UTF-8 after Latin-1 letters", latin + corpusText, plat::kCodePageUtf8},
        {"GB18030", copyright + corpusText, plat::kCodePageGb18030},
        {"GBK", corpus::Samples()[0].text + L"\n" + corpus::Samples()[1].text + L"\n" +
                    corpus::Samples()[4].text + L"\n",
         plat::kCodePageGbk},
        {"Big5", copyright + corpus::Traditional() + corpus::Traditional(), plat::kCodePageBig5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        const std::wstring back = ImportedText(f, plat::WideToMultiByte(c.text, c.codePage));
        const size_t at = corpus::FirstDifference(c.text, back);
        EXPECT_EQ(at, std::wstring::npos)
            << "at " << at << ": " << plat::WideToUtf8(back.substr(at == std::wstring::npos ? 0 : at, 20));
        EXPECT_TRUE(f.shell.messages.empty());
    }
}

// A file whose lines end in "\r\n" gives pages with one line end for each
// of them, whatever its encoding: never "\r\r\n".
TEST(TxtImport, EachLineEndOfTheFileIsOneLineEndOfItsPage)
{
    const std::wstring text = L"第一行\r\n第二行\r\n\r\n第三行\r\n";
    const std::wstring rare = L"\U00020BB7\r\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::wstring want;
    } cases[] = {
        {"GBK", plat::WideToMultiByte(text, plat::kCodePageGbk), L"第一行\n第二行\n第三行\n"},
        {"GB18030", plat::WideToMultiByte(text + rare, plat::kCodePageGb18030),
         L"第一行\n第二行\n第三行\n\U00020BB7\n"},
        {"UTF-8", plat::WideToUtf8(text), L"第一行\n第二行\n第三行\n"},
        {"UTF-16LE", "\xFF\xFE" + plat::WideToUtf16Bytes(text, false), L"第一行\n第二行\n第三行\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        EXPECT_EQ(ImportedText(f, c.bytes), c.want);
        EXPECT_EQ(f.PageText(1).find(L"\r\r"), std::wstring::npos)
            << plat::WideToUtf8(f.PageText(1));
    }
}

// Text that no encoding reads cleanly is never imported as garbage: a few bad
// bytes are said and the rest imported; a file that is mostly undecodable is
// refused.
TEST(TxtImport, TextThatDoesNotDecodeCleanlyIsSaidOrRefused)
{
    {
        ImportFixture f;
        std::string bytes = plat::WideToMultiByte(
            corpus::AllLines() + corpus::AllLines() + corpus::AllLines(), plat::kCodePageGb18030);
        bytes.insert(bytes.find('\n', bytes.size() / 2) + 1, "\xFF");
        const std::wstring back = ImportedText(f, bytes);
        EXPECT_NE(back.find(corpus::Samples()[3].text), std::wstring::npos);
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(L"1 处字节无法按 GB18030 解码"), std::wstring::npos)
            << plat::WideToUtf8(f.shell.messages[0]);
    }
    {
        ImportFixture f;
        std::string bytes = "Header line of plain text\r\n";
        for (int i = 0; i < 2000; ++i)
            bytes += static_cast<char>(0x80 + (i * 37) % 0x7F) + std::string("\xFF");
        EXPECT_EQ(ImportedText(f, bytes), L"");
        EXPECT_EQ(f.PageCount(), 0);
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(L"没有导入"), std::wstring::npos);
    }
}

// UTF-16 without a byte-order mark, in either byte order: Latin text and
// Chinese text with its line breaks come back whole, unsaid.
TEST(TxtImport, Utf16WithoutAMarkIsReadInEitherByteOrder)
{
    const std::wstring latin = L"Chapter one\r\nIt was a bright cold day in April.\r\n";
    const std::wstring chinese = corpus::AllLines();
    for (const bool bigEndian : {false, true})
        for (const std::wstring& text : {latin, chinese})
        {
            SCOPED_TRACE(testing::Message() << (bigEndian ? "BE " : "LE ") << text.size());
            ImportFixture f;
            const std::wstring back = ImportedText(f, plat::WideToUtf16Bytes(text, bigEndian));
            EXPECT_TRUE(back == OneLineEnds(text)) << plat::WideToUtf8(back.substr(0, 40));
            EXPECT_TRUE(f.shell.messages.empty());
        }
}

// A NUL anywhere past the head the probe sees would end the text of every
// book made from the page: it is dropped, in every encoding, and the user
// hears how many there were. One in the head makes the file no text.
TEST(TxtImport, ANulPastTheProbedHeadIsDroppedAndSaid)
{
    std::wstring text;
    while (text.size() < 6000)
        text += corpus::AllLines();
    const size_t middle = text.find(L'\n', 5000) + 3;
    struct Case
    {
        const char* name;
        std::function<std::string(const std::wstring&)> encode;
    } cases[] = {
        {"GB18030", [](const std::wstring& t) { return plat::WideToMultiByte(t, plat::kCodePageGb18030); }},
        {"UTF-8", [](const std::wstring& t) { return plat::WideToUtf8(t); }},
        {"UTF-8 with a mark", [](const std::wstring& t) { return "\xEF\xBB\xBF" + plat::WideToUtf8(t); }},
        {"UTF-16LE", [](const std::wstring& t) { return "\xFF\xFE" + plat::WideToUtf16Bytes(t, false); }},
        {"UTF-16BE", [](const std::wstring& t) { return "\xFE\xFF" + plat::WideToUtf16Bytes(t, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        std::wstring withNuls = text;
        withNuls.insert(middle, 1, L'\0');
        withNuls.insert(withNuls.size() - 1, 1, L'\0');
        const std::wstring back = ImportedText(f, c.encode(withNuls));
        const size_t at = corpus::FirstDifference(text, back);
        EXPECT_EQ(at, std::wstring::npos) << "at " << at << " of " << text.size();
        ASSERT_EQ(f.shell.messages.size(), 1u);
        EXPECT_NE(f.shell.messages[0].find(L"中有 2 个空字符（NUL），已删去"), std::wstring::npos)
            << plat::WideToUtf8(f.shell.messages[0]);

        ImportFixture head;
        EXPECT_EQ(ImportedText(head, c.encode(std::wstring(L"前言") + L'\0' + text)), L"");
        ASSERT_EQ(head.shell.messages.size(), 1u);
        EXPECT_NE(head.shell.messages[0].find(L"不是文本文件"), std::wstring::npos);
    }
}

// A text too short to tell GB18030 from Big5 is imported as GB18030, and the
// user hears which encoding was taken.
TEST(TxtImport, AShortTextOfUncertainEncodingIsSaid)
{
    ImportFixture f;
    WriteBytes(f.dir / "short.txt", plat::WideToMultiByte(L"繁體中文測試", plat::kCodePageBig5));
    std::vector<std::wstring> titles;
    int next = 1;
    f.Txt().Import(titles, f.Path("short.txt"), next, 1);
    EXPECT_EQ(next, 2);
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"已按 GB18030 导入"), std::wstring::npos)
        << plat::WideToUtf8(f.shell.messages[0]);
    EXPECT_NE(f.shell.messages[0].find(L"short.txt"), std::wstring::npos);
}

// Big5 holding one character of the Hong Kong supplement (嘅, 9D EF) among
// 120 lines comes back whole, unsaid; Big5 with a pair that neither Big5 nor
// its supplement holds comes back as Big5 with that pair replaced, and the
// user hears which encoding was taken. Neither is read as GB18030, which
// decodes both without a loss into other characters.
TEST(TxtImport, Big5WithAHongKongCharacterComesBackWhole)
{
    std::wstring traditional;
    for (int line = 0; line < 120; ++line)
        traditional += corpus::Traditional();
    std::wstring cantonese = traditional;
    cantonese.insert(cantonese.size() / 2, L"佢話：「呢度嘅嘢好好食。」\n");
    std::string stray = plat::WideToMultiByte(traditional, plat::kCodePageBig5);
    stray.insert(stray.find('\n'), "\xA3\xF0");
    std::wstring strayText = traditional;
    strayText.insert(strayText.find(L'\n'), L"\uFFFD\uFFFD");
    struct Case
    {
        const char* name;
        std::string bytes;
        std::wstring want;
        const wchar_t* message; // nullptr: none
    } cases[] = {
        {"Big5-HKSCS", plat::WideToMultiByte(cantonese, plat::kCodePageBig5Hkscs), cantonese,
         nullptr},
        {"Big5 with a stray pair", stray, strayText, L"中有 2 处字节无法按 Big5 解码"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        const std::wstring back = ImportedText(f, c.bytes);
        const size_t at = corpus::FirstDifference(c.want, back);
        EXPECT_TRUE(back == c.want)
            << "at " << at << ": " << plat::WideToUtf8(back.substr(std::min(at, back.size()), 20));
        ExpectOnlyMessage(f, c.message);
    }
}

// A narrow book is decoded once, on the guess that it is GB18030, and its
// pages are written as it goes; a guess that a later page proves wrong takes
// back the pages written. A book that turns undecodable is refused with no
// page left, one with a stray byte is imported once, and a Big5 book (which
// GB18030 reads too) or a UTF-8 one with a stray byte comes back as what it
// is, each page once.
TEST(TxtImport, AGuessThatALaterPageProvesWrongTakesItsPagesBack)
{
    std::wstring simplified, traditional;
    while (simplified.size() < 250000)
        simplified += corpus::AllLines();
    while (traditional.size() < 250000)
        traditional += corpus::Traditional();
    const std::string gb = plat::WideToMultiByte(simplified, plat::kCodePageGb18030);
    const std::string copyright = "Copyright (C) 2024 by the author. All rights reserved.\n";
    const std::pair<std::string, std::string> utf8Halves = {
        plat::WideToUtf8(simplified.substr(0, simplified.size() / 2)),
        plat::WideToUtf8(simplified.substr(simplified.size() / 2))};
    struct Case
    {
        const char* name;
        std::string bytes;
        std::wstring want; // "" when refused
        const wchar_t* message;
    } cases[] = {
        {"undecodable after three pages", gb + std::string(12000, '\xFF'), L"", L"没有导入"},
        {"one stray byte near the end", gb + "\xFF" + "\n", simplified + L"\uFFFD\n",
         L"1 处字节无法按 GB18030 解码"},
        {"Big5", plat::WideToMultiByte(traditional, plat::kCodePageBig5), traditional, nullptr},
        // An ASCII head the sniff takes for ANSI, then UTF-8 with one bad
        // byte: only the whole count tells UTF-8 from GB18030.
        {"UTF-8 with a stray byte", copyright + utf8Halves.first + "\xFF" + utf8Halves.second,
         plat::Utf8ToWide(copyright) + simplified.substr(0, simplified.size() / 2) + L"\uFFFD" +
             simplified.substr(simplified.size() / 2),
         L"1 处字节无法按 UTF-8 解码"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        WriteBytes(f.dir / "book.txt", c.bytes);
        std::vector<std::wstring> titles;
        int next = 1;
        f.Txt().Import(titles, f.Path("book.txt"), next, 1);
        EXPECT_EQ(f.PageCount(), next - 1);
        EXPECT_EQ(titles.size(), static_cast<size_t>(next - 1));
        if (!titles.empty())
        {
            EXPECT_EQ(titles.front(), L"第1章");
        }
        ImportFixture want;
        std::vector<std::wstring> wantTitles;
        int wantNext = 1, title = 1;
        if (!c.want.empty())
            for (const std::wstring& piece : AnsiPieces(c.want))
                want.Chapters().Write(piece, wantTitles, &wantNext, &title);
        ASSERT_EQ(next, wantNext);
        for (int p = 1; p < next; ++p)
            EXPECT_TRUE(ReadBytes(f.Page(p)) == ReadBytes(want.Page(p))) << "page " << p;
        ExpectOnlyMessage(f, c.message);
    }
}

// Each kind of text (hanzi of either form, and kana, Cyrillic, Greek, pinyin
// and accented Latin beside hanzi) in each encoding a text file without a
// byte-order mark comes in that holds it comes back whole and unsaid: the
// reading of one kind is never bought with another's. So does Chinese alone
// in UTF-16, as Notepad saves it in "Unicode": no ASCII, no zero byte.
TEST(TxtImport, EachKindOfTextComesBackFromEachEncoding)
{
    struct Encoding
    {
        const char* name;
        std::function<std::string(const std::wstring&, bool*)> encode;
    };
    std::vector<Encoding> encodings;
    for (const corpus::NarrowCodePage& page : corpus::NarrowCodePages())
        encodings.push_back({page.name, [codePage = page.codePage](const std::wstring& t, bool* lost)
                             { return plat::WideToMultiByte(t, codePage, lost); }});
    const std::vector<Encoding> utf16 = {
        {"UTF-16LE", [](const std::wstring& t, bool*) { return plat::WideToUtf16Bytes(t, false); }},
        {"UTF-16BE", [](const std::wstring& t, bool*) { return plat::WideToUtf16Bytes(t, true); }}};
    encodings.insert(encodings.end(), utf16.begin(), utf16.end());
    const std::wstring chineseAlone = L"春眠不觉晓，处处闻啼鸟。夜来风雨声，花落知多少。";
    struct Cell
    {
        const corpus::TextKind kind;
        const Encoding& encoding;
    };
    std::vector<Cell> cells;
    for (const corpus::TextKind& kind : corpus::TextKinds())
        for (const Encoding& encoding : encodings)
            cells.push_back({kind, encoding});
    for (const Encoding& encoding : utf16)
    {
        cells.push_back({{"Chinese alone", chineseAlone}, encoding});
        cells.push_back({{"Chinese alone, long", corpus::Times(chineseAlone, 40)}, encoding});
    }
    for (const Cell& cell : cells)
    {
        SCOPED_TRACE(testing::Message() << cell.kind.name << " in " << cell.encoding.name);
        bool lost = false;
        const std::string bytes = cell.encoding.encode(cell.kind.text, &lost);
        if (lost)
            continue; // an encoding that cannot hold the kind
        ImportFixture f;
        const std::wstring back = ImportedText(f, bytes);
        const std::wstring want = OneLineEnds(cell.kind.text);
        const size_t at = corpus::FirstDifference(want, back);
        EXPECT_EQ(at, std::wstring::npos)
            << "at " << at << ": " << plat::WideToUtf8(back.substr(std::min(at, back.size()), 20));
        ExpectOnlyMessage(f, nullptr);
    }
}

// What is no text stays refused: binary data, and random bytes in which the
// units of UTF-16 fall anywhere.
TEST(TxtImport, BinaryDataAndRandomBytesAreNoText)
{
    std::string random;
    unsigned state = 12345;
    for (int i = 0; i < 3000; ++i)
    {
        state = state * 1103515245 + 12345;
        random += static_cast<char>(state >> 16);
    }
    const std::string png = "\x89PNG\r\n\x1A\n" + std::string("\0\0\0\rIHDR", 8) + random;
    for (const auto& [name, bytes] : {std::pair{"random bytes", random}, {"a picture", png}})
    {
        SCOPED_TRACE(name);
        ImportFixture f;
        EXPECT_EQ(ImportedText(f, bytes), L"");
        EXPECT_EQ(f.PageCount(), 0);
        ExpectOnlyMessage(f, L"不是文本文件");
    }
}

// A file whose readings as GB18030 and as Big5 are about as plausible (a
// Big5 paragraph among GBK lines of pinyin) is imported in the more
// plausible one, and the user hears which was taken.
TEST(TxtImport, ReadingsAboutAsPlausibleAreSaid)
{
    const std::wstring traditional = corpus::Times(corpus::Traditional(), 2);
    const std::wstring pinyin = corpus::TextKinds()[5].text;
    const std::string bytes = plat::WideToMultiByte(traditional, plat::kCodePageBig5) +
                              plat::WideToMultiByte(corpus::Times(pinyin, 4), plat::kCodePageGbk);
    ImportFixture f;
    const std::wstring back = ImportedText(f, bytes);
    EXPECT_EQ(back.find(traditional), 0u) << plat::WideToUtf8(back.substr(0, 80));
    ExpectOnlyMessage(f, L"的文字按 Big5 和 GB18030 编码读来都像中文，已按 Big5 导入");
}
