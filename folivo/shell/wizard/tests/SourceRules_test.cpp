/*
 * Checks the rules that turn folders, web addresses and edited text into the rows and strings a
 * book is built from. ScanFolder numbers and names the files it finds, and LocalImportItem or
 * WebImportItem then writes each row as one queue string. Further tests cover the order and
 * acceptance of addresses, and the tidy page's round trip, in which BuildTidyTexts spreads entries
 * over three line-aligned texts and MapTidyLines joins them again by number. The last test covers
 * the language list of the options.
 */
#include "folivo/shell/tests/TestDir.h"
#include "folivo/shell/wizard/SourceRules.h"
#include "folivo/shell/wizard/TidyRules.h"
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

using namespace folivo;

TEST(SourceRules, ScanOfAFolderAndItsImportItems)
{
    const auto dir = FreshTestDir("scan");
    // Created out of order, so the rows below also prove that the scan sorts by file name. The
    // .pdf must be left out.
    for (const char* name : {"b.txt", "a.chm", "c.doc", "skip.pdf"})
        WriteFile(dir / name, "x");
    // A folder with a .txt name: if it were taken for a file, there would be four rows.
    std::filesystem::create_directories(dir / "sub.txt");
    const auto rows = ScanFolder(dir.wstring(), L"第*章", 1);
    ASSERT_EQ(rows.size(), 3u);
    const std::wstring base = dir.wstring() + L"/";
    EXPECT_EQ(rows[0].name, L"第1章");
    EXPECT_EQ(rows[0].source, base + L"a.chm");
    EXPECT_EQ(rows[1].name, L"第2章");
    EXPECT_EQ(rows[1].source, base + L"b.txt");
    EXPECT_EQ(rows[2].number, 3);
    EXPECT_EQ(rows[2].source, base + L"c.doc");
    EXPECT_TRUE(ListsWordFile(rows[2].source));
    EXPECT_FALSE(ListsWordFile(rows[1].source));

    // CHM and Word files are queued as the bare path, without the row's name; other files go as
    // name, "-|", path.
    EXPECT_EQ(LocalImportItem(rows[0]), base + L"a.chm");
    EXPECT_EQ(LocalImportItem(rows[1]), L"第2章-|" + base + L"b.txt");
    EXPECT_EQ(LocalImportItem(rows[2]), base + L"c.doc");
    // Upper-case kind with a trailing blank goes bare, blank kept.
    EXPECT_EQ(LocalImportItem({1, L"n", L"/x/A.DOC "}), L"/x/A.DOC ");
    // The web page queues every row with its name, also a .doc address.
    EXPECT_EQ(WebImportItem({1, L"n", L"http://h/a.doc"}), L"n-|http://h/a.doc");

    // A book with 12 entries numbers its first new row 13.
    EXPECT_EQ(ScanFolder(dir.wstring(), L"第*回", 13)[0].name, L"第13回");
    // A blank folder name gives no rows.
    EXPECT_TRUE(ScanFolder(L"  ", L"*", 1).empty());
}

// Pages saved as .html and Word documents saved as .docx are taken as .htm and
// .doc are.
TEST(SourceRules, HtmlAndDocxAreScannedAndGoLikeHtmAndDoc)
{
    const auto dir = FreshTestDir("scan_long");
    // The last name must be skipped: the whole extension has to match, not just its start. Upper
    // case is accepted.
    for (const char* name : {"a.html", "b.HTM", "c.docx", "d.DOCX", "e.htmlx"})
        WriteFile(dir / name, "x");
    const auto rows = ScanFolder(dir.wstring(), L"*", 1);
    ASSERT_EQ(rows.size(), 4u);
    const std::wstring base = dir.wstring() + L"/";
    EXPECT_EQ(LocalImportItem(rows[0]), L"1-|" + base + L"a.html");
    EXPECT_EQ(LocalImportItem(rows[1]), L"2-|" + base + L"b.HTM");
    EXPECT_EQ(LocalImportItem(rows[2]), base + L"c.docx");
    EXPECT_EQ(LocalImportItem(rows[3]), base + L"d.DOCX");
    EXPECT_TRUE(ListsWordFile(rows[3].source));
}

TEST(SourceRules, PatternsAreTakenLiterally)
{
    // Only the star is special: each one becomes the number, so "*-*" with 7 gives "7-7". A
    // pattern without a star gives the same name for every number.
    EXPECT_EQ(NameFromPattern(L"%s*", 1), L"%s1");
    EXPECT_EQ(NameFromPattern(L"*-*", 7), L"7-7");
    EXPECT_EQ(NameFromPattern(L"章节", 7), L"章节");
}

TEST(SourceRules, UrlOrder)
{
    // Length decides first, so chapter9.html (13 characters) comes before chapter10.html (14),
    // which a plain text sort would reverse. Equal lengths are compared as text, which puts
    // Chapter1 before chapter9.
    const auto sorted = SortCollectedUrls({"chapter9.html", "chapter10.html", "Chapter1.html"});
    EXPECT_EQ(sorted, (std::vector<std::string>{"Chapter1.html", "chapter9.html", "chapter10.html"}));
    EXPECT_TRUE(CompareUrlByLength("a", "bb"));
    EXPECT_TRUE(CompareUrlByLength("AB", "ac"));
    EXPECT_FALSE(CompareUrlByLength("ab", "AB"));
}

TEST(SourceRules, ClipboardNameAndBrowserAddresses)
{
    // The result is the refusal text, or no value when the name is accepted. A name of blanks
    // counts as empty.
    EXPECT_EQ(CheckClipboardEntryName(L"  ").value_or(L""), L"目录名不能为空");
    EXPECT_FALSE(CheckClipboardEntryName(L"序").has_value());
    // Only http and https pass, in either case. Other schemes are refused, and so is text starting
    // with a dash, which a command line could read as an option.
    EXPECT_TRUE(IsBrowserUrl(L"http://a/b"));
    EXPECT_TRUE(IsBrowserUrl(L"HTTPS://a/b"));
    EXPECT_FALSE(IsBrowserUrl(L"file:///etc/passwd"));
    EXPECT_FALSE(IsBrowserUrl(L"-oProxyCommand=x"));
    EXPECT_FALSE(IsBrowserUrl(L"javascript:alert(1)"));
}

TEST(SourceRules, AFilterIsMadeOnlyFromTwoAddressesOfOneSite)
{
    struct Case
    {
        const wchar_t* entry;
        const wchar_t* chapter;
        const wchar_t* refusalStart; // nullptr: accepted
    };
    // Both addresses need a scheme and a host. The host is compared without regard to case, blanks
    // around the address are ignored, and the paths may differ. The scheme is part of the site:
    // http and https on the same host are refused.
    const Case cases[] = {
        {L"http://book.example/b/index.htm", L"http://book.example/b/12.htm", nullptr},
        {L"http://Book.Example/b/", L" HTTP://book.example/c/1.htm ", nullptr},
        {L"http://book.example/b/index.htm", L"book.example/b/12.htm", L"子章节URL“book.example/b/12.htm”不是有效的网址"},
        {L"http://book.example/b/index.htm", L"第十二章", L"子章节URL“第十二章”不是有效的网址"},
        {L"http://book.example/b/index.htm", L"http:///12.htm", L"子章节URL“http:///12.htm”不是有效的网址"},
        {L"www.book.example/b/", L"http://book.example/b/12.htm", L"入口URL“www.book.example/b/”不是有效的网址"},
        {L"http://book.example/b/", L"https://book.example/b/12.htm", L"子章节URL“https://book.example/b/12.htm”和入口URL不在同一个网站上"},
        {L"http://book.example/b/", L"http://other.example/b/12.htm", L"子章节URL“http://other.example/b/12.htm”和入口URL不在同一个网站上"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.chapter));
        const auto refusal = CheckChapterAddress(c.entry, c.chapter);
        if (!c.refusalStart)
            EXPECT_FALSE(refusal) << plat::WideToUtf8(refusal.value_or(L""));
        else
        {
            ASSERT_TRUE(refusal);
            // rfind from position 0 is a prefix test, so the rest of the message is left open.
            EXPECT_EQ(refusal->rfind(c.refusalStart, 0), 0u) << plat::WideToUtf8(*refusal);
        }
    }
}

TEST(TidyRules, TextsAndMapping)
{
    std::map<int, EntryRow> rows = {{0, {L"1", L"甲", L"a.txt"}}, {1, {L"2", L"乙", L"b.txt"}},
                                    {2, {L"2.1", L"丙", L""}}};
    const TidyTexts texts = BuildTidyTexts(rows);
    EXPECT_EQ(texts.numbers, L"1\n2\n2.1");
    EXPECT_EQ(SplitLines(texts.names).size(), 4u); // the kept final line break
    // The empty source of the third entry still takes a line. Without it the line positions of the
    // three texts would no longer match.
    EXPECT_EQ(texts.sources, L"a.txt\nb.txt\n\n");

    // Only a name edited: the source goes back as it was.
    auto edited = MapTidyLines(texts.numbers, L"甲\n新乙\n丙\n", texts.sources);
    // Each value is the name, a line break and the source, keyed by the entry's number.
    EXPECT_EQ(edited.size(), 3u);
    EXPECT_EQ(edited[L"2"], L"新乙\nb.txt");
    EXPECT_EQ(edited[L"2.1"], L"丙\n");

    // A removed name line shifts later names up; the last gets an empty name.
    edited = MapTidyLines(texts.numbers, L"乙\n丙\n", texts.sources);
    EXPECT_EQ(edited[L"1"], L"乙\na.txt");
    // Both parts are empty here, the shifted name and the source, so only the line break between
    // them remains.
    EXPECT_EQ(edited[L"2.1"], L"\n");

    // Two lines with one number: the lower line wins; CR LF lines read alike.
    edited = MapTidyLines(L"1\r\n1", L"x\r\ny", L"s\r\nt");
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[L"1"], L"y\nt");
}

TEST(OptionsRules, LanguageListAndApply)
{
    // The third argument stands in for an empty first one, and an empty second one drops the
    // brackets.
    EXPECT_EQ(LanguageDisplayText(L"A", L"B", L"f"), L"A (B)");
    EXPECT_EQ(LanguageDisplayText(L"A", L"", L"f"), L"A");
    EXPECT_EQ(LanguageDisplayText(L"", L"B", L"f"), L"f (B)");
    EXPECT_EQ(LanguageDisplayText(L"", L"", L"f"), L"f");
    const std::vector<std::wstring> names = {L"cn-gb", L"en"};
    EXPECT_EQ(LanguageToApply(1, names).value_or(L""), L"en");
    // No selection (-1) and an index beyond the list both give no value, so there is no language
    // to apply.
    EXPECT_FALSE(LanguageToApply(-1, names).has_value());
    EXPECT_FALSE(LanguageToApply(0, {}).has_value());
}
