/*
 * Checks how the engine reads, writes, appends, measures and copies files, with real files in a
 * fresh program folder per fixture. Most tests write through the engine and compare raw bytes, or
 * write raw bytes and compare the text the engine decodes, so an error in one direction is not
 * hidden by the same error in the other. Relative names are resolved against the program folder.
 * Messages to the user land in the fake shell, where the tests count them, since several failures
 * are told and others are silent.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"

using namespace enginetest;

namespace
{

using Engine = EngineFixture;

// U+20000 takes two units in UTF-16 and four bytes in UTF-8, so the sample also covers characters
// outside the BMP.
const std::wstring kSample = L"第一章 abc \U00020000 “引号” end";

// Adds no byte order mark; tests that need one put it in front themselves.
std::string Utf16Le(const std::wstring& text)
{
    return plat::WideToUtf16Bytes(text, false);
}

} // namespace

TEST(TextFiles, WriteAndReadBackEachEncoding)
{
    struct Case
    {
        int encoding;
        std::string head; // the bytes the file starts with
        std::wstring text;
    };
    // Only the UTF-16 file begins with a mark. The ANSI row has a text of its own because U+20000
    // and GBK do not go together.
    const Case cases[] = {
        {kEncodingAnsi, plat::WideToMultiByte(L"第一", 0), L"第一章 abc"},
        {kEncodingUtf16Le, "\xFF\xFE", kSample},
        {kEncodingUtf8, plat::WideToUtf8(L"第一"), kSample},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.encoding));
        Engine e;
        ASSERT_TRUE(e.engine.WriteTextFile(c.text, L"page.htm", c.encoding));
        const std::string bytes = ReadBytes(e.dir / "page.htm");
        EXPECT_EQ(bytes.compare(0, c.head.size(), c.head), 0);
        std::wstring text;
        // The result counts the bytes of the file, with its mark, not the characters of the text.
        EXPECT_EQ(e.engine.ReadPageText(&text, L"page.htm", c.encoding, 0, 0, true),
                  static_cast<int>(bytes.size()));
        EXPECT_EQ(text, c.text);
    }
    Engine e;
    // An unknown code or a missing folder is reported by false; the engine does not create the
    // folder.
    EXPECT_FALSE(e.engine.WriteTextFile(L"x", L"page.htm", 7)) << "no text is written in code 7";
    EXPECT_FALSE(e.engine.WriteTextFile(L"x", L"no/such/folder/page.htm", kEncodingUtf8));
    EXPECT_FALSE(e.engine.AppendTextFile(L"x", L"no/such/folder/page.htm", kEncodingUtf8, 1));
}

TEST(TextFiles, ReadsUtf16BigEndianAndUtf8Marks)
{
    Engine e;
    // The true argument asks for big-endian units, to match the mark FE FF.
    WriteBytes(e.dir / "be.txt", "\xFE\xFF" + plat::WideToUtf16Bytes(kSample, true));
    std::wstring text;
    e.engine.ReadPageText(&text, e.Path("be.txt"), kEncodingUtf16Be, 0, 0, false);
    EXPECT_EQ(text, kSample);

    WriteBytes(e.dir / "u8.txt", "\xEF\xBB\xBF" + plat::WideToUtf8(kSample));
    e.engine.ReadPageText(&text, L"u8.txt", kEncodingUtf8, 0, 0, false);
    EXPECT_EQ(text, kSample);

    // A zero character is dropped: the text after it stays (a page shown
    // without it would be saved without it).
    WriteBytes(e.dir / "zero.txt", Utf16Le(L"ab") + std::string("\0\0", 2) + Utf16Le(L"cd"));
    e.engine.ReadPageText(&text, L"zero.txt", kEncodingUtf16Le, 0, 0, false);
    EXPECT_EQ(text, L"abcd");
    // The length is given because a plain literal would end at its first zero byte. Both zeros are
    // dropped, the one inside the text and the one before the next character.
    WriteBytes(e.dir / "zero8.txt", std::string("ab\0c\0", 5) + plat::WideToUtf8(L"汉"));
    e.engine.ReadPageText(&text, L"zero8.txt", kEncodingUtf8, 0, 0, false);
    EXPECT_EQ(text, L"abc汉");

    // The chapter files of phone reader archives lose their 7-character header.
    std::filesystem::create_directories(e.dir / "jar_temp/content/txt");
    WriteBytes(e.dir / "jar_temp/content/txt/1.txt", Utf16Le(L"HHHHHHH正文"));
    // The backslashes have to be understood as folder separators, and the seven H are the header
    // that is cut off.
    e.engine.ReadPageText(&text, L"jar_temp\\content\\txt\\1.txt", kEncodingUtf16Le, 0, 0, false);
    EXPECT_EQ(text, L"正文");

    // The string still holds the text of the previous read; a missing file must clear it as well
    // as return 0.
    EXPECT_EQ(e.engine.ReadPageText(&text, L"missing.txt", kEncodingUtf8, 0, 0, true), 0);
    EXPECT_EQ(text, L"");
}

TEST(TextFiles, SizeCapAndOffsetTable)
{
    // The expected result is in bytes, and messages is how many times the user is told about a
    // long text.
    struct Case
    {
        const char* name;
        size_t fileSize;
        int offset;
        int maxBytes;
        bool checkSize;
        int expected;
        size_t messages;
    };
    // What counts is the number of bytes to be read, not the size of the file: 150000 bytes from
    // offset 100000 leave 50000 and no message. The message starts at exactly 400000 bytes, while
    // 399999 stays silent. With the check the text is still read whole; without it nothing is
    // told.
    const Case cases[] = {
        {"long text: whole, with the message", 500000, 0, 0, true, 500000, 1},
        {"max bytes under the cap: no message", 500000, 0, 100000, true, 100000, 0},
        {"no check reads everything", 500000, 0, 0, false, 500000, 0},
        {"max bytes without the check", 500000, 0, 1234, false, 1234, 0},
        {"offset", 150000, 100000, 0, true, 50000, 0},
        {"just below the cap", 399999, 0, 0, true, 399999, 0},
        {"at the limit", 400000, 0, 0, true, 400000, 1},
        {"offset past the end", 10, 20, 0, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e;
        std::string bytes(c.fileSize, 'a');
        // Every thousandth byte is a digit, so a byte lost or doubled on the way shifts the
        // pattern and the comparison fails, which a run of equal letters would not show as
        // clearly.
        for (size_t i = 0; i < bytes.size(); i += 1000)
            bytes[i] = static_cast<char>('0' + (i / 1000) % 10);
        WriteBytes(e.dir / "big.txt", bytes);
        std::wstring text;
        EXPECT_EQ(e.engine.ReadPageText(&text, L"big.txt", kEncodingUtf8, c.offset, c.maxBytes,
                                        c.checkSize),
                  c.expected);
        EXPECT_EQ(e.shell.messages.size(), c.messages);
        // The row with offset 20 in a 10-byte file must not get here, as substr throws when its
        // start lies past the end.
        if (c.expected > 0)
        {
            EXPECT_EQ(plat::WideToUtf8(text), bytes.substr(c.offset, c.expected));
        }
    }
}

TEST(TextFiles, LongTextsDecodeWholeAcrossPieces)
{
    // 1 MB of text whose characters straddle every 399,999-byte boundary.
    std::wstring text;
    // One round is 4 characters and 11 bytes in UTF-8, so 87500 rounds give 962500 bytes. As 11
    // shares no factor with the usual buffer sizes, piece boundaries fall at varying places inside
    // a round.
    while (text.size() < 350000)
        text += L"汉字\U00020000a";
    struct Case
    {
        int encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {kEncodingUtf8, plat::WideToUtf8(text)},
        {kEncodingUtf16Le, "\xFF\xFE" + Utf16Le(text)},
        {kEncodingUtf16Be, "\xFE\xFF" + plat::WideToUtf16Bytes(text, true)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("code " + std::to_string(c.encoding));
        Engine e;
        WriteBytes(e.dir / "long.txt", c.bytes);
        std::wstring read;
        EXPECT_EQ(e.engine.ReadPageText(&read, L"long.txt", c.encoding, 0, 0, false),
                  static_cast<int>(c.bytes.size()));
        // Comparing the sizes first gives a short, useful failure; the texts are compared with ==
        // so that a mismatch does not print them in full.
        EXPECT_EQ(read.size(), text.size());
        EXPECT_TRUE(read == text);
    }
    Engine e;
    std::wstring ansiText;
    // The ANSI text leaves out U+20000. A one-byte letter between the two-byte characters keeps
    // moving them between even and odd offsets.
    while (ansiText.size() < 300000)
        ansiText += L"汉字a";
    const std::string gbk = plat::WideToMultiByte(ansiText, 0);
    WriteBytes(e.dir / "gbk.txt", gbk);
    std::wstring read;
    e.engine.ReadPageText(&read, L"gbk.txt", kEncodingAnsi, 0, 0, false);
    EXPECT_TRUE(read == ansiText);
}

// A chapter past the limit, read with the size check, is told and read whole:
// no character is cut, whatever the encoding and wherever its characters end.
TEST(TextFiles, ALongChapterIsReadWholeAndTold)
{
    struct Case
    {
        const char* name;
        int encoding;
        std::string bytes;
        std::wstring text;
    };
    std::wstring four; // 4-byte UTF-8 characters: boundaries at multiples of 4
    // 110000 characters of 4 bytes make 440000 bytes, in UTF-8 and as UTF-16 surrogate pairs
    // alike, which is past the limit of 400000.
    for (int i = 0; i < 110000; ++i)
        four += L'\U00020000';
    std::wstring hanzi; // 2-byte GBK characters after one ASCII byte
    hanzi = L"a";
    // The leading letter puts the two-byte characters at odd offsets: one lies on bytes 399999 and
    // 400000, so a cut after 400000 bytes would split it. The whole text has 420001 bytes.
    for (int i = 0; i < 210000; ++i)
        hanzi += L'汉';
    const Case cases[] = {
        {"UTF-8", kEncodingUtf8, plat::WideToUtf8(four), four},
        {"UTF-16 surrogate pairs", kEncodingUtf16Le, Utf16Le(four), four},
        {"UTF-16 odd count", kEncodingUtf16Le, Utf16Le(std::wstring(210000, L'字')),
         std::wstring(210000, L'字')},
        {"GBK", kEncodingAnsi, plat::WideToMultiByte(hanzi, 0), hanzi},
        {"GB18030 four bytes", kEncodingAnsi, plat::WideToMultiByte(four, plat::kCodePageGb18030),
         four},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e;
        WriteBytes(e.dir / "long.txt", c.bytes);
        std::wstring read;
        EXPECT_EQ(e.engine.ReadPageText(&read, L"long.txt", c.encoding, 0, 0, true),
                  static_cast<int>(c.bytes.size()));
        EXPECT_TRUE(read == c.text) << read.size() << " of " << c.text.size() << " characters";
        // The text is told about once, however many pieces it was read in.
        ASSERT_EQ(e.shell.messages.size(), 1u);
        EXPECT_EQ(e.shell.messages[0], kLongChapterMessage);
    }
}

TEST(TextFiles, MarksOfWriteAndAppend)
{
    Engine e;
    // The last argument 1 adds at the end, 0 puts the text in front. The first call makes the file
    // and gives it a mark; the second must not put another mark in the middle.
    EXPECT_TRUE(e.engine.AppendTextFile(L"A", L"a8.txt", kEncodingUtf8, 1));
    EXPECT_TRUE(e.engine.AppendTextFile(L"B", L"a8.txt", kEncodingUtf8, 1));
    EXPECT_EQ(ReadBytes(e.dir / "a8.txt"), "\xEF\xBB\xBF"
                                           "AB");
    EXPECT_TRUE(e.engine.WriteTextFile(L"A", L"w8.txt", kEncodingUtf8));
    // Unlike an append to a new file, WriteTextFile puts no mark before UTF-8.
    EXPECT_EQ(ReadBytes(e.dir / "w8.txt"), "A");
    EXPECT_TRUE(e.engine.AppendTextFile(L"A", L"a16.txt", kEncodingUtf16Le, 1));
    EXPECT_TRUE(e.engine.AppendTextFile(L"B", L"a16.txt", kEncodingUtf16Le, 1));
    // The length keeps the zero bytes of the literal: 2 for the mark and 2 for each letter.
    EXPECT_EQ(ReadBytes(e.dir / "a16.txt"), std::string("\xFF\xFE"
                                                        "A\0B\0",
                                                        6));
    EXPECT_TRUE(e.engine.AppendTextFile(L"汉", L"a0.txt", kEncodingAnsi, 1));
    EXPECT_EQ(ReadBytes(e.dir / "a0.txt"), plat::WideToMultiByte(L"汉", 0));
    // A file that exists but is empty is treated like a new one and gets its mark.
    WriteBytes(e.dir / "empty.txt", "");
    EXPECT_TRUE(e.engine.AppendTextFile(L"A", L"empty.txt", kEncodingUtf8, 1));
    EXPECT_EQ(ReadBytes(e.dir / "empty.txt"), "\xEF\xBB\xBF"
                                              "A");
    // Big-endian UTF-16 can be read but is not an encoding for writing.
    EXPECT_FALSE(e.engine.AppendTextFile(L"A", L"x.txt", kEncodingUtf16Be, 1));
}

TEST(TextFiles, PrependKeepsEverything)
{
    {
        Engine e;
        e.engine.WriteTextFile(L"A", L"p.htm", kEncodingUtf16Le);
        // The mark has to stay at the start of the file, so the new text goes between it and the
        // old text.
        EXPECT_TRUE(e.engine.AppendTextFile(L"B", L"p.htm", kEncodingUtf16Le, 0));
        EXPECT_EQ(ReadBytes(e.dir / "p.htm"), std::string("\xFF\xFE"
                                                          "B\0A\0",
                                                          6));
    }
    {
        Engine e;
        std::wstring big;
        while (big.size() < 300000)
            big += L"正文\U00020000";
        e.engine.WriteTextFile(big, L"big.htm", kEncodingUtf16Le); // over 900 KB
        EXPECT_TRUE(e.engine.AppendTextFile(L"标题", L"big.htm", kEncodingUtf16Le, 0));
        std::wstring read;
        e.engine.ReadPageText(&read, L"big.htm", kEncodingUtf16Le, 0, 0, false);
        EXPECT_TRUE(read == L"标题" + big);
        // The old text is well past the length at which a checked read tells the user, yet putting
        // text in front of it must raise no message.
        EXPECT_TRUE(e.shell.messages.empty());
    }
    {
        Engine e;
        e.engine.AppendTextFile(L"old", L"u8.txt", kEncodingUtf8, 1);
        EXPECT_TRUE(e.engine.AppendTextFile(L"new ", L"u8.txt", kEncodingUtf8, 0));
        EXPECT_EQ(ReadBytes(e.dir / "u8.txt"), "\xEF\xBB\xBF"
                                               "new old");
        // An encoding that is not written leaves the file alone.
        EXPECT_FALSE(e.engine.AppendTextFile(L"x", L"u8.txt", 9, 0));
        EXPECT_EQ(ReadBytes(e.dir / "u8.txt"), "\xEF\xBB\xBF"
                                               "new old");
        // With no old text to keep, putting in front makes the file, mark included.
        EXPECT_TRUE(e.engine.AppendTextFile(L"new", L"fresh.txt", kEncodingUtf8, 0));
        EXPECT_EQ(ReadBytes(e.dir / "fresh.txt"), "\xEF\xBB\xBF"
                                                  "new");
    }
}

// A page rewritten whole that cannot be written to its end (here a file size
// limit stands for a full disk) keeps its old text, whether it is replaced or
// has text put in front of it.
TEST(TextFiles, APageThatCannotBeRewrittenKeepsItsText)
{
    Engine e;
    // As UTF-16 with its mark the old page has 202 bytes and fits under the limit of 4096 set
    // below; the new text needs 10002 and does not.
    const std::wstring old(100, L'旧');
    const std::wstring more(5000, L'新');
    using Rewrite = std::function<bool()>;
    for (const auto& [name, rewrite] :
         {std::pair<const char*, Rewrite>{"write",
                                          [&] { return e.engine.WriteTextFile(more, L"p.htm",
                                                                               kEncodingUtf16Le); }},
          {"put in front",
           [&] { return e.engine.AppendTextFile(more, L"p.htm", kEncodingUtf16Le, 0); }}})
    {
        SCOPED_TRACE(name);
        // Written again for each round, so both ways of rewriting start from the same page.
        ASSERT_TRUE(e.engine.WriteTextFile(old, L"p.htm", kEncodingUtf16Le));
        const std::string before = ReadBytes(e.dir / "p.htm");
        struct rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        // Just the soft limit is lowered. The hard limit keeps its value, because an unprivileged
        // process could not raise it again afterwards.
        const struct rlimit small{4096, limit.rlim_max};
        // Crossing the limit sends SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write fail with an error that the engine can report.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked after the limit and the signal handler are put back. A
        // failing ASSERT in between would return early and leave the small limit in force for
        // later tests.
        const bool written = rewrite();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, signal);
        EXPECT_FALSE(written);
        EXPECT_TRUE(ReadBytes(e.dir / "p.htm") == before) << "the page is torn";
    }
}

TEST(TextFiles, IsUnicodeFile)
{
    Engine e;
    e.engine.WriteTextFile(L"<p>x</p>", L"u.htm", kEncodingUtf16Le);
    e.engine.WriteTextFile(L"<p>汉字</p>", L"a.htm", kEncodingAnsi);
    // The UTF-16 file has its mark; the ANSI file and a file that is not there both give false.
    EXPECT_TRUE(e.engine.IsUnicodeFile(L"u.htm"));
    EXPECT_FALSE(e.engine.IsUnicodeFile(L"a.htm"));
    EXPECT_FALSE(e.engine.IsUnicodeFile(L"missing.htm"));
}

TEST(TextFiles, CheckArticleSize)
{
    Engine e;
    // The limit is inclusive: 200000 bytes pass, 200001 do not.
    WriteBytes(e.dir / "ok.htm", std::string(200000, 'x'));
    WriteBytes(e.dir / "big.htm", std::string(200001, 'x'));
    int length = 0;
    std::string buffer;
    EXPECT_TRUE(e.engine.CheckArticleSize(L"ok.htm", &length, &buffer));
    EXPECT_EQ(length, 200000);
    EXPECT_EQ(buffer.size(), 200000u);
    EXPECT_TRUE(e.shell.messages.empty());
    EXPECT_FALSE(e.engine.CheckArticleSize(L"big.htm", &length, &buffer));
    ASSERT_EQ(e.shell.messages.size(), 1u);
    EXPECT_NE(e.shell.messages[0].find(L"(共200001 byte,>200kb)"), std::wstring::npos);
    // A missing file also gives false but tells the user nothing, so the message count stays at 1.
    EXPECT_FALSE(e.engine.CheckArticleSize(L"missing.htm", &length, &buffer));
    EXPECT_EQ(e.shell.messages.size(), 1u);
}

TEST(TextFiles, BookInfoHeaderAndWideFile)
{
    Engine e;
    EXPECT_TRUE(e.engine.WriteBookInfoHeader(L"readme.txt", L"书", L"作者", L"上传者", L"备注"));
    const std::string bytes = ReadBytes(e.dir / "readme.txt");
    EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const std::wstring text = plat::Utf8ToWide(bytes.substr(3));
    // rfind at position 0 returns 0 just when the text starts with the string. The comparison
    // stops at the date label, since the date differs from day to day, and the next check picks up
    // behind it.
    EXPECT_EQ(text.rfind(L"书名：书\r\n作者：作者\r\n贡献者(上传者)：上传者\r\n日期：", 0), 0u);
    EXPECT_NE(text.find(L"\r\n备注：备注\r\n---"), std::wstring::npos);

    int length = 1;
    // The result counts UTF-16 units: one for the letter and two for U+20000. A length of 1 on
    // entry does not shorten the text.
    EXPECT_EQ(e.engine.WriteWideFile(L"a\U00020000", L"w.bin", &length), 3);
    EXPECT_EQ(ReadBytes(e.dir / "w.bin"), Utf16Le(L"a\U00020000"));
    // With a length of 0 on entry nothing is written and the file is not even created, although
    // the text is not empty.
    length = 0;
    EXPECT_EQ(e.engine.WriteWideFile(L"abc", L"none.bin", &length), 0);
    EXPECT_FALSE(std::filesystem::exists(e.dir / "none.bin"));
}

TEST(TextFiles, FileUtilities)
{
    Engine e;
    std::filesystem::create_directories(e.dir / "folder/sub");
    WriteBytes(e.dir / "file.bin", std::string(1234, 'x'));
    // The kinds are 2 for a folder, 1 for a file and 0 for a name that does not exist.
    EXPECT_EQ(e.engine.GetPathKind(L"folder"), 2);
    EXPECT_EQ(e.engine.GetPathKind(L"file.bin"), 1);
    EXPECT_EQ(e.engine.GetPathKind(L"missing"), 0);
    EXPECT_EQ(e.engine.GetFileLength(L"file.bin"), 1234u);
    // A missing file cannot be told from an empty one by its length; GetPathKind makes that
    // distinction.
    EXPECT_EQ(e.engine.GetFileLength(L"missing"), 0u);

    // The destination comes first, the source second. Success returns the number of bytes copied.
    EXPECT_EQ(e.engine.CopyFileTo(L"folder\\copy.bin", L"file.bin"), 1234);
    EXPECT_EQ(ReadBytes(e.dir / "folder/copy.bin"), std::string(1234, 'x'));
    EXPECT_EQ(e.engine.CopyFileTo(L"folder/c2.bin", L"missing.bin"), 0);
    // A failed copy returns 0 and tells the user once, so the count grows by one with each failure
    // from here on.
    EXPECT_EQ(e.shell.messages.size(), 1u);
    // A full disk fails the last write, inside the close: no bytes count as copied.
    std::filesystem::create_symlink("/dev/full", e.dir / "full.bin");
    EXPECT_EQ(e.engine.CopyFileTo(L"full.bin", L"file.bin"), 0);
    EXPECT_EQ(e.shell.messages.size(), 2u);
    // /dev/full refuses writes as a full disk does. After the failed copy the link is no longer at
    // the destination.
    EXPECT_FALSE(std::filesystem::is_symlink(e.dir / "full.bin"));

    // A copy onto the file itself, under any name, leaves it whole.
    std::filesystem::create_hard_link(e.dir / "file.bin", e.dir / "folder/hard.bin");
    std::filesystem::create_symlink(e.dir / "file.bin", e.dir / "folder/soft.bin");
    // The last three names lead to file.bin by a detour, a hard link and a symbolic link, so
    // comparing path strings would miss them. Opening such a destination for writing would empty
    // the source before it was read.
    for (const wchar_t* self : {L"file.bin", L"./folder/../file.bin", L"folder/hard.bin",
                                L"folder/soft.bin"})
    {
        SCOPED_TRACE(plat::WideToUtf8(self));
        EXPECT_EQ(e.engine.CopyFileTo(self, L"file.bin"), 0);
        EXPECT_EQ(ReadBytes(e.dir / "file.bin"), std::string(1234, 'x'));
    }
    // Two messages from the failures above and one for each of the four copies onto itself.
    EXPECT_EQ(e.shell.messages.size(), 6u);

    EXPECT_TRUE(e.engine.DeleteAppFile(L"folder/copy.bin"));
    // The first call removed the file, so the second finds nothing to delete and returns false.
    EXPECT_FALSE(e.engine.DeleteAppFile(L"folder/copy.bin"));
}
