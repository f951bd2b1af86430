/*
 * Tests the catalogue XML reader and writer, from single attribute values up to whole files on
 * disk. Most tests build a catalogue or an XML text, pass it through the writer or the reader, and
 * compare the bytes or the loaded entries with literal values. The later tests use TinyXML as a
 * yardstick instead: LibraryPrint gives the bytes to expect from the writer, and LibraryOutcome
 * gives the result to expect from the reader. Loaded and Load serve the reading tests by running a
 * read and handing its tasks to a catalogue only if the file was accepted. Files are written below
 * a test directory or taken from the test data, while a program directory such as "/prog" is just
 * a prefix for the expected page paths.
 */
#include "folivo/engine/CatalogueXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "folivo/engine/EnginePaths.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineTestUtil.h"

using namespace enginetest;

namespace
{

// Gives the seq_id values in the order they stand in the text, with single spaces between them, so
// one string comparison checks both the numbers and their order. Two elements with the numbers 5
// and 7 give "5 7", and a text without the attribute gives an empty string.
std::string SeqIds(const std::string& xml)
{
    std::string out;
    for (size_t pos = xml.find("seq_id=\""); pos != std::string::npos;
         pos = xml.find("seq_id=\"", pos + 1))
    {
        // The value begins 8 characters on, which is the length of seq_id=" including its opening
        // quote. The search knows double quotes only, so a value printed in single quotes would be
        // missed.
        const size_t start = pos + 8;
        out += (out.empty() ? "" : " ") + xml.substr(start, xml.find('"', start) - start);
    }
    return out;
}

// Holds what one read fills in. A test may put values into book before calling Load, and can then
// tell whether the reader replaced them or left them alone.
struct Loaded
{
    CBookSettings book;
    CTaskFile tasks;
    CCatalogue catalogue;
    int count = 0;
    bool ok = false;
    bool hasRoot = false;
};

// Reads a file into l and, if it was accepted, builds the catalogue from the tasks. After a
// refusal the catalogue stays as it was, so tests assert l.ok before they follow a pointer from
// GetEntry.
void Load(Loaded& l, const std::wstring& file, const std::wstring& programDir)
{
    l.ok = ReadCatalogueXmlFile(file, programDir, l.book, l.tasks, &l.count, &l.hasRoot);
    if (l.ok)
        l.catalogue.LoadTaskFile(l.tasks);
}

} // namespace

TEST(CatalogueXml, WritesEntryNumbersOrRunningNumbersInCatalogueOrder)
{
    const auto dir = testfolder::FreshTestDir();
    std::filesystem::create_directories(dir / "fvb");
    std::filesystem::create_directories(dir / "blog");
    CCatalogue cat;
    // The notation puts children in brackets after their parent: entry 5 holds 7 and 9, and 8
    // follows at top level. Catalogue order is therefore 5 7 9 8, which is not sorted, so a writer
    // that sorted by number would fail here.
    cattest::Build(cat, "5[7,9],8");
    CBookSettings book;
    EXPECT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir)), kXmlWritten);
    const std::string plain = ReadBytes(dir / "fvb/dic_info.xml");
    EXPECT_EQ(SeqIds(plain), "5 7 9 8");
    // A reverse search limited to position 0 can match only at the very start, so this is a prefix
    // test: nothing may precede the declaration, and dic_root follows it after one line break.
    EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>", 0), 0u)
        << plain.substr(0, 80);
    // The online reading mode changes two things at once: the file goes to blog instead of fvb,
    // and the entries are numbered 1 to 4 by position instead of by their own ids.
    EXPECT_EQ(SaveCatalogueXml(cat, kOnlineReadMode, book, Wide(dir)), kXmlWritten);
    EXPECT_EQ(SeqIds(ReadBytes(dir / "blog/dic_info.xml")), "1 2 3 4");

    CCatalogue empty;
    // The file from the first save has to go, or the existence check below could not show that an
    // empty catalogue creates no file.
    std::filesystem::remove(dir / "fvb/dic_info.xml");
    EXPECT_EQ(SaveCatalogueXml(empty, L"", book, Wide(dir)), kXmlEmptyCatalogue);
    EXPECT_FALSE(std::filesystem::exists(dir / "fvb/dic_info.xml"));

    EXPECT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir / "missing")), kXmlNotWritten);
}

// The work folder's copy is a file of its own: a name that leads elsewhere (a
// link left in fvb) is replaced, and what it led to keeps its bytes.
TEST(CatalogueXml, WorkFolderCopyReplacesALinkedName)
{
    const auto dir = testfolder::FreshTestDir();
    std::filesystem::create_directories(dir / "fvb");
    CCatalogue cat;
    cattest::Build(cat, "5[7],8");
    CBookSettings book;
    using Link = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
    // The two kinds of link fail in different ways. Writing through either would change the
    // outside file, but only a symbolic link can be recognised by its type afterwards, so the
    // bytes of the outside file are the check that covers both.
    const std::pair<const char*, Link> links[] = {
        {"hard link", [](const auto& from, const auto& to) { std::filesystem::create_hard_link(from, to); }},
        {"symbolic link", [](const auto& from, const auto& to) { std::filesystem::create_symlink(from, to); }},
    };
    for (const auto& [name, link] : links)
    {
        SCOPED_TRACE(name);
        const auto outside = dir / "outside.xml";
        const auto copy = dir / "fvb" / "dic_info.xml";
        // The second round finds the file saved by the first one here, and creating a link throws
        // if its name is already taken.
        std::filesystem::remove(copy);
        // The outside file is written afresh each round, before the link is made, because a hard
        // link needs an existing file to point to.
        WriteBytes(outside, "keep me");
        link(outside, copy);
        std::error_code error;
        EXPECT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir), &error), kXmlWritten);
        EXPECT_FALSE(error);
        EXPECT_EQ(ReadBytes(outside), "keep me");
        EXPECT_FALSE(std::filesystem::is_symlink(copy));
        EXPECT_EQ(SeqIds(ReadBytes(copy)), "5 7 8");
    }
    std::error_code error;
    // A failed save must also tell the reason through the error argument. Here the target folder
    // does not exist, so the system's own error for a missing path is expected, not just the
    // general result code.
    EXPECT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir / "missing"), &error), kXmlNotWritten);
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

// A top-level entry has localurl before url, a nested one has url before localurl. XML gives
// attribute order no meaning, but the files are compared byte for byte in other tests, so the
// writer has to keep this difference.
TEST(CatalogueXml, AttributeOrderDiffersBetweenTopLevelAndNestedEntries)
{
    const auto dir = testfolder::FreshTestDir();
    CCatalogue cat;
    CTaskFile in;
    HTASKITEM top = in.NewTask(L"top", nullptr, 1);
    // Only the part after current_data/ is expected in the file, so this page is written as
    // chm_temp/a.htm and the file does not depend on where the program folder lies.
    in.SetTaskLocalURL(top, Wide(dir) + L"/current_data/chm_temp/a.htm");
    in.SetTaskFileReferencePath(top, L"u1");
    HTASKITEM child = in.NewTask(L"child", top, 2);
    in.SetTaskLocalURL(child, Wide(dir) + L"/current_data/chm_temp/b.htm");
    in.SetTaskFileReferencePath(child, L"u2");
    cat.SetTasks(in);
    CTaskFile tasks;
    // The tasks are fetched back from the catalogue because the writer is given both, and they
    // have to describe the same entries under the same ids.
    cat.GetTasks(tasks);
    const std::wstring file = Wide(dir / "dic_info.xml");
    ASSERT_EQ(WriteCatalogueXmlFile(file, tasks, cat, CBookSettings(), false), kXmlWritten);
    const std::string xml = ReadBytes(dir / "dic_info.xml");
    EXPECT_NE(
        xml.find(R"(<dic_data seq_id="1" dic_name="top" localurl="chm_temp/a.htm" url="u1">)"),
        std::string::npos)
        << xml;
    EXPECT_NE(
        xml.find(R"(<dic_data seq_id="2" dic_name="child" url="u2" localurl="chm_temp/b.htm" />)"),
        std::string::npos)
        << xml;
    // These are the values of settings nobody has touched. Empty texts are still written as empty
    // attributes, and the book kind, whose default is 21, appears under the name book_format.
    EXPECT_NE(
        xml.find(
            R"(<book_info book_name="" file_name="" save_path="" author="" remark="" version="1" book_format="21" book_type="0" upload_type="0" upload_localpath="" upload_formatcomment="" cover="" />)"),
        std::string::npos)
        << xml;
}

TEST(CatalogueXml, RoundTripKeepsNumbersPagesSettingsAndTitlesOutsideTheBmp)
{
    const auto dir = testfolder::FreshTestDir();
    const std::wstring prog = Wide(dir);
    // Titles with characters outside the ANSI code page and the BMP, and the
    // characters XML must escape.
    const std::wstring extB = L"\U00020000\U0002A6D6 第一章 <&\"'>\t";
    CCatalogue cat;
    CTaskFile in;
    HTASKITEM a = in.NewTask(extB, nullptr, 5);
    in.SetTaskLocalURL(a, prog + L"/current_data/chm_temp/a.htm");
    in.SetTaskFileReferencePath(a, L"http://example.org/?a=1&b=2");
    HTASKITEM w = in.NewTask(L"word", a, 7);
    // This page lies outside current_data. By the rules in OutsideValueRules such a path is not
    // shortened, and a value that starts with a slash is refused on reading, so entry 7 is
    // expected to come back without a page.
    in.SetTaskLocalURL(w, prog + L"/word_temp/7.htm");
    in.NewTask(L"nine", a, 9);
    in.NewTask(L"eight", nullptr, 8);
    cat.SetTasks(in);

    CBookSettings book;
    book.m_strBookName = L"书名\U00020001";
    book.m_strFileName = L"book.umd";
    book.m_strSavePath = L"/home/u/books";
    book.m_strAuthor = L"作者";
    book.m_strRemark = L"line1\nline2";
    // Only the extension of the cover's path survives: front.jpeg is written as cover.jpeg, and
    // reading turns that into a path under current_data. The cover is thus the one book setting
    // here that does not come back unchanged.
    book.m_strCover = L"/pic/front.jpeg";
    book.m_nBookKind = 3;
    book.m_nBookType = 2;
    book.m_nUploadType = 4;
    book.m_strUploadLocalPath = L"/up";
    book.m_strUploadFormatComment = L"comment";

    CTaskFile tasks;
    cat.GetTasks(tasks);
    const std::wstring file = prog + L"/dic_info.xml";
    ASSERT_EQ(WriteCatalogueXmlFile(file, tasks, cat, book, false), kXmlWritten);
    EXPECT_NE(ReadBytes(dir / "dic_info.xml").find("cover=\"cover.jpeg\""), std::string::npos);

    Loaded l;
    // A value that differs from both the default and the 4 in the file shows that the reader
    // really sets the upload type.
    l.book.m_nUploadType = 99;
    Load(l, file, prog);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 4);
    EXPECT_EQ(cattest::Structure(l.catalogue), "5[7,9],8");
    // The highest number in the file is 9, so the next entry gets 10. A lower value could give a
    // new entry the number of one that exists.
    EXPECT_EQ(l.catalogue.GetNextEntryId(), 10);
    EXPECT_EQ(l.catalogue.GetEntry(5)->title, extB);
    EXPECT_EQ(l.catalogue.GetEntry(5)->source, L"http://example.org/?a=1&b=2");
    EXPECT_EQ(l.catalogue.GetEntry(5)->localPage, prog + L"/current_data/chm_temp/a.htm");
    EXPECT_EQ(l.catalogue.GetEntry(7)->localPage, L"") << "word_temp pages are not carried";
    EXPECT_EQ(l.book.m_strBookName, book.m_strBookName);
    EXPECT_EQ(l.book.m_strFileName, book.m_strFileName);
    EXPECT_EQ(l.book.m_strSavePath, book.m_strSavePath);
    EXPECT_EQ(l.book.m_strAuthor, book.m_strAuthor);
    EXPECT_EQ(l.book.m_strRemark, book.m_strRemark);
    EXPECT_EQ(l.book.m_strCover, prog + L"/current_data/cover.jpeg");
    EXPECT_EQ(l.book.m_nBookKind, 3);
    EXPECT_EQ(l.book.m_nBookType, 2);
    EXPECT_EQ(l.book.m_nUploadType, 4);
    EXPECT_EQ(l.book.m_strUploadLocalPath, L"/up");
    EXPECT_EQ(l.book.m_strUploadFormatComment, L"comment");
}

// Without an extension there is no cover name to write. The second path has a dot in its folder
// name only: taking everything after the last dot of the whole path would give "pictures/front" as
// the extension, so the search must stay within the file name.
TEST(CatalogueXml, CoverWithoutExtensionIsWrittenEmpty)
{
    const auto dir = testfolder::FreshTestDir();
    CCatalogue cat;
    cattest::Build(cat, "1");
    CTaskFile tasks;
    cat.GetTasks(tasks);
    for (const wchar_t* cover : {L"/pic/front", L"/my.pictures/front"})
    {
        CBookSettings book;
        book.m_strCover = cover;
        ASSERT_EQ(WriteCatalogueXmlFile(Wide(dir / "d.xml"), tasks, cat, book, false),
                  kXmlWritten);
        EXPECT_NE(ReadBytes(dir / "d.xml").find("cover=\"\""), std::string::npos)
            << plat::WideToUtf8(cover);
    }
}

TEST(CatalogueXml, ReadsAGoodFile)
{
    Loaded l;
    // The 7 must give way to the 1 stored in the file.
    l.book.m_nUploadType = 7;
    Load(l, Wide(TestData("catalogue/good/nested.xml")), L"/prog");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 4);
    // seq_id 0 gets a number above every kept one: it never takes 8, which
    // a later entry brings.
    EXPECT_EQ(cattest::Structure(l.catalogue), "5[7,9],8");
    EXPECT_EQ(l.catalogue.GetEntry(9)->title, L"无号");
    EXPECT_EQ(l.catalogue.GetEntry(8)->title, L"第二章");
    EXPECT_EQ(l.catalogue.GetEntry(5)->localPage, L"/prog/current_data/chm_temp/a.htm");
    EXPECT_EQ(l.book.m_strBookName, L"测试书");
    EXPECT_EQ(l.book.m_nBookKind, 3);
    EXPECT_EQ(l.book.m_nUploadType, 1);
    EXPECT_EQ(l.book.m_strCover, L"/prog/current_data/cover.png");
}

// One bad value must not cost the user the catalogue: the reader drops the value, keeps the entry
// and still accepts the file. The entry titled "fine" is the control, since it shows that good
// pages get through next to the refused ones.
TEST(CatalogueXml, HostileValuesAreDroppedAndTheEntriesKept)
{
    Loaded l;
    Load(l, Wide(TestData("catalogue/pathological/hostile.xml")), L"/prog");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 9);
    EXPECT_EQ(l.book.m_strCover, L"");
    // This is the largest value a 32-bit int can hold, so a book kind at the upper limit has to
    // arrive without wrapping to a negative number.
    EXPECT_EQ(l.book.m_nBookKind, 2147483647);
    EXPECT_EQ(l.book.m_nBookType, 0);
    const std::vector<int> order = l.catalogue.CatalogueOrder();
    ASSERT_EQ(order.size(), 9u);
    // The set removes duplicates, so 9 ids in the set for 9 entries in the order mean that no two
    // entries share a number.
    std::set<int> ids(order.begin(), order.end());
    EXPECT_EQ(ids.size(), 9u) << "every entry has a number of its own";
    for (int id : order)
    {
        const CatalogueEntry* e = l.catalogue.GetEntry(id);
        SCOPED_TRACE(std::string(e->title.Utf8()));
        EXPECT_GT(id, 0);
        if (e->title == L"fine")
            EXPECT_EQ(e->localPage, L"/prog/current_data/chm_temp/ok.htm");
        else
            EXPECT_EQ(e->localPage, L"");
    }
    // The next number has to stay positive even after extreme numbers in the file; one step past
    // the largest int would make it negative.
    EXPECT_GT(l.catalogue.GetNextEntryId(), 0);

    Loaded cover;
    Load(cover, Wide(TestData("catalogue/pathological/cover_path.xml")), L"/prog");
    ASSERT_TRUE(cover.ok);
    EXPECT_EQ(cover.book.m_strCover, L"");
}

// A refused file must leave the caller's book and tasks as they were, so that a failed read does
// not leave a half-filled state. The book name is set beforehand to make a change visible, and a
// file that does not exist counts as refused too.
TEST(CatalogueXml, MalformedFilesChangeNothing)
{
    for (const char* name :
         {"malformed/unclosed.xml", "malformed/text.xml", "malformed/cut_utf8.xml", "missing.xml"})
    {
        SCOPED_TRACE(name);
        Loaded l;
        l.book.m_strBookName = L"kept";
        Load(l, Wide(TestData(std::string("catalogue/") + name)), L"/prog");
        EXPECT_FALSE(l.ok);
        EXPECT_EQ(l.book.m_strBookName, L"kept");
        EXPECT_EQ(l.tasks.GetTaskCount(), 0);
    }
    // A well-formed file without dic_root is a different case: the read succeeds with no entries,
    // and only hasRoot tells it from an empty catalogue. The caller's book is still left alone.
    Loaded noRoot;
    noRoot.book.m_strBookName = L"kept";
    Load(noRoot, Wide(TestData("catalogue/malformed/no_root.xml")), L"/prog");
    EXPECT_TRUE(noRoot.ok);
    EXPECT_FALSE(noRoot.hasRoot);
    EXPECT_EQ(noRoot.count, 0);
    EXPECT_EQ(noRoot.book.m_strBookName, L"kept");
}

// Checks the helpers that turn paths into file values and back. Values read from a file are joined
// to the program folder, so they must be relative, must not climb out with "..", and must name a
// page.
TEST(CatalogueXml, OutsideValueRules)
{
    // One value as it could stand in a file, whether it is accepted, and the full page path
    // expected for it. A refused value leaves the path empty.
    struct Case
    {
        const wchar_t* value;
        bool accepted;
        const wchar_t* page;
    };
    // Accepted values get "/p/current_data/" in front and their backslashes turned into slashes,
    // so chm_temp\a.htm becomes /p/current_data/chm_temp/a.htm. A leading "./" is kept as it
    // stands. A ".." part is refused even where the result would stay inside the folder, as in
    // a\..\b, and the extension is judged on the last part, so a.htm/x is no page.
    const Case cases[] = {
        {L"chm_temp\\a.htm", true, L"/p/current_data/chm_temp/a.htm"},
        {L"a.htm", true, L"/p/current_data/a.htm"},
        {L"./x/y.htm", true, L"/p/current_data/./x/y.htm"},
        {L"", false, L""},
        {L"/etc/passwd", false, L""},
        {L"\\\\server\\share", false, L""},
        {L"C:\\x.htm", false, L""},
        {L"..", false, L""},
        {L"a/../../b", false, L""},
        {L"a\\..\\b", false, L""},
        {L"./", false, L""},
        {L"sub/Page.HTML", true, L"/p/current_data/sub/Page.HTML"},
        // The project's own files are no pages.
        {L"dic_info.xml", false, L""},
        {L"./DIC_INFO.XML", false, L""},
        {L"cover.jpg", false, L""},
        {L"images/1.png", false, L""},
        {L"styles/style.css", false, L""},
        {L"a.htm/x", false, L""},
    };
    for (const Case& c : cases)
    {
        // Copying wide characters one by one into a narrow string is good enough here because the
        // values are plain ASCII. Text outside ASCII would need a real conversion.
        SCOPED_TRACE(std::string(c.value, c.value + wcslen(c.value)));
        std::wstring page;
        EXPECT_EQ(engine::LocalPageFromOutside(c.value, L"/p", &page), c.accepted);
        EXPECT_EQ(page, c.page);
    }
    // A cover name must be "cover." followed by 1 to 9 characters with no separator among them.
    // The pair ending in 123456789 and 1234567890 marks the upper limit: nine characters pass, ten
    // do not.
    const std::pair<const wchar_t*, bool> covers[] = {
        {L"cover.jpg", true},
        {L"cover.jpeg", true},
        {L"cover.JPG2", true},
        {L"cover.123456789", true},
        {L"cover.1234567890", false},
        {L"cover.", false},
        {L"cover", false},
        {L"front.jpg", false},
        {L"cover.j/g", false},
        {L"cover.jpg/../../x", false},
        {L"/abs/cover.jpg", false},
    };
    for (auto [value, ok] : covers)
        EXPECT_EQ(engine::IsAcceptableCoverName(value), ok)
            << std::string(value, value + wcslen(value));
    // The part after current_data is returned with its separators unchanged, since turning
    // backslashes into slashes is left to the reading side. The folder has to follow a separator
    // to be recognised, so "current_data/a.htm" comes back whole, as does a path without that
    // folder.
    EXPECT_EQ(engine::LocalPageRelativePart(L"C:\\prog\\current_data\\chm_temp\\a.htm"),
              L"chm_temp\\a.htm");
    EXPECT_EQ(engine::LocalPageRelativePart(L"/elsewhere/a.htm"), L"/elsewhere/a.htm");
    EXPECT_EQ(engine::LocalPageRelativePart(L"current_data/a.htm"), L"current_data/a.htm");
}

TEST(CatalogueXml, NestingDepthIsLimited)
{
    // 200 levels are read (quoted ">" and comments do not confuse the count).
    Loaded fine;
    Load(fine, Wide(TestData("catalogue/good/deep200.xml")), L"/prog");
    ASSERT_TRUE(fine.ok);
    EXPECT_EQ(fine.count, 200);
    // The label of the deepest entry has 200 numbers, each a single digit because every level
    // holds one entry, joined by 199 dots: 200 + 199 = 399 characters.
    EXPECT_EQ(fine.catalogue.PositionLabel(200).size(), 399u); // "1.1. ... .1"

    // Elements nested 100,000 deep would exhaust the stack of the XML library:
    // such a file is refused like a malformed one.
    const auto dir = testfolder::FreshTestDir();
    // The text is well-formed, with as many end tags as start tags, so depth is the only ground
    // for refusing it.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>";
    for (int i = 0; i < 100000; ++i)
        xml += "<dic_data seq_id=\"1\" dic_name=\"a\" url=\"\">";
    for (int i = 0; i < 100000; ++i)
        xml += "</dic_data>";
    xml += "</dic_root>\n";
    WriteBytes(dir / "deep.xml", xml);
    Loaded deep;
    deep.book.m_strBookName = L"kept";
    Load(deep, Wide(dir / "deep.xml"), L"/prog");
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.book.m_strBookName, L"kept");

    // The same for elements the catalogue does not know, wherever they stand.
    for (const char* where : {"top level", "in an entry"})
    {
        SCOPED_TRACE(where);
        std::string other;
        for (int i = 0; i < 100000; ++i)
            other += "<x>";
        for (int i = 0; i < 100000; ++i)
            other += "</x>";
        // The unknown elements go either after the closing dic_root tag or inside the one entry. A
        // depth check that counted only catalogue entries, or only looked inside the root, would
        // let one of the two through to the recursive parser.
        const bool top = std::string(where) == "top level";
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root><dic_data seq_id=\"1\" "
              "dic_name=\"a\" url=\"\">" +
              (top ? "" : other) + "</dic_data></dic_root>" + (top ? other : "") + "\n";
        WriteBytes(dir / "other.xml", xml);
        Loaded refused;
        Load(refused, Wide(dir / "other.xml"), L"/prog");
        EXPECT_FALSE(refused.ok);
    }
}

TEST(CatalogueXml, AStrayByteBecomesAReplacementCharacterAndTheFileIsKept)
{
    const auto dir = testfolder::FreshTestDir();
    // A title saved in GBK by another editor, between two good entries.
    WriteBytes(dir / "dic_info.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>"
               "<book_info book_name=\"\xE4\xB9\xA6\" />"
               "<dic_data seq_id=\"1\" dic_name=\"first\" url=\"\" />"
               "<dic_data seq_id=\"2\" dic_name=\"\xB5\xDA\xD2\xBB x\" url=\"\" />"
               "<dic_data seq_id=\"3\" dic_name=\"\xE7\xAC\xAC\xE4\xB8\x89\" url=\"\xFF\" />"
               "</dic_root>\n");
    Loaded l;
    Load(l, Wide(dir / "dic_info.xml"), L"/prog");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.book.m_strBookName, L"书");
    ASSERT_NE(l.catalogue.GetEntry(2), nullptr);
    // The x after the bad bytes must still be the last character, which shows that the replacement
    // did not swallow the valid text behind them. How many replacement characters stand before it
    // is left open.
    EXPECT_EQ(l.catalogue.GetEntry(2)->title.Wide().back(), L'x');
    EXPECT_NE(l.catalogue.GetEntry(2)->title.Wide().find(L'\uFFFD'), std::wstring::npos);
    EXPECT_EQ(l.catalogue.GetEntry(3)->title, L"第三");
    // A value that is nothing but one stray byte becomes one replacement character, not an empty
    // text.
    EXPECT_EQ(l.catalogue.GetEntry(3)->source, L"\uFFFD");
}

TEST(CatalogueXml, AReferenceToWhatUtf8CannotHoldBecomesAReplacementCharacter)
{
    // The library writes a surrogate or a number above U+10FFFF out as bytes
    // no UTF-8 text holds; the entry keeps U+FFFD and the file written from
    // it is UTF-8.
    const auto dir = testfolder::FreshTestDir();
    WriteBytes(dir / "dic_info.xml",
               "<dic_root><dic_data seq_id=\"1\" dic_name=\"a&#xD800;b\" url=\"&#x110000;\" />"
               "<dic_data seq_id=\"2\" dic_name=\"&#xDFFF;&#x20000;\" url=\"u\" /></dic_root>");
    Loaded l;
    Load(l, Wide(dir / "dic_info.xml"), L"/prog");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.catalogue.Count(), 2);
    EXPECT_EQ(l.catalogue.GetEntry(1)->title, L"a\uFFFDb");
    // The check asks that nothing but replacement characters is left and does not fix their
    // number, since the library may write such a reference out as several bytes.
    EXPECT_EQ(l.catalogue.GetEntry(1)->source.Wide().find_first_not_of(L'\uFFFD'),
              std::wstring::npos);
    // The bad reference and the good one stand side by side: the first is replaced, while the
    // second is decoded as usual to a character outside the BMP.
    EXPECT_EQ(l.catalogue.GetEntry(2)->title, L"\uFFFD\U00020000");
    for (int id : {1, 2})
    {
        EXPECT_TRUE(plat::IsValidUtf8(l.catalogue.GetEntry(id)->title.Utf8())) << id;
        EXPECT_TRUE(plat::IsValidUtf8(l.catalogue.GetEntry(id)->source.Utf8())) << id;
    }
    CTaskFile tasks;
    l.catalogue.GetTasks(tasks);
    ASSERT_EQ(WriteCatalogueXmlFile(Wide(dir / "again.xml"), tasks, l.catalogue, l.book, false),
              kXmlWritten);
    const std::string again = ReadBytes(dir / "again.xml");
    EXPECT_TRUE(plat::IsValidUtf8(again));
    // The literal is split before the b on purpose. In one piece, the compiler would take the b as
    // a further hex digit of the escape before it.
    EXPECT_NE(again.find("dic_name=\"a\xEF\xBF\xBD" "b\""), std::string::npos) << again;
}

TEST(CatalogueXml, AFileOfWholePagesIsReadToItsEnd)
{
    // The reader needs the text to end with a NUL; a file whose size is a
    // whole number of pages leaves no zero byte after it in its last page.
    const auto dir = testfolder::FreshTestDir();
    const std::string head = "<dic_root><dic_data seq_id=\"1\" dic_name=\"";
    const std::string tail = "\" url=\"u\" /></dic_root>";
    for (size_t size : {size_t{4096}, size_t{3 * 4096}})
    {
        // The title is padded so that the file has exactly the wanted size: for 4096 bytes it
        // takes whatever the head and the tail leave over. The assertion after it guards this sum,
        // because the test would prove nothing for any other size.
        const std::string text = head + std::string(size - head.size() - tail.size(), 'x') + tail;
        ASSERT_EQ(text.size(), size);
        WriteBytes(dir / "dic_info.xml", text);
        Loaded l;
        Load(l, Wide(dir / "dic_info.xml"), L"/prog");
        ASSERT_TRUE(l.ok) << size;
        ASSERT_EQ(l.catalogue.Count(), 1);
        EXPECT_EQ(l.catalogue.GetEntry(1)->source, L"u");
        // One byte short of the end tag is no catalogue.
        WriteBytes(dir / "cut.xml", text.substr(0, size - 1));
        // The cut text lacks only the final ">", so a reader that stopped caring once it had seen
        // the last entry would wrongly accept it.
        Loaded cut;
        Load(cut, Wide(dir / "cut.xml"), L"/prog");
        EXPECT_FALSE(cut.ok) << size;
    }
}

TEST(CatalogueXml, TheDeepestCatalogueIsWrittenAndReadBack)
{
    const auto dir = testfolder::FreshTestDir();
    std::filesystem::create_directories(dir / "fvb");
    CCatalogue cat;
    // Each new entry becomes the parent of the next, which makes a single chain. After the loop
    // the variable holds the id of the deepest entry, and the checks below use that id both before
    // saving and after reading back.
    int parent = kCatalogueRoot;
    for (int depth = 1; depth <= kMaxCatalogueDepth; ++depth)
        parent = cat.CreateEntry(L"e", parent, kInsertLast, false, false, nullptr);
    ASSERT_EQ(cat.Depth(parent), kMaxCatalogueDepth);
    CBookSettings book;
    ASSERT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir)), kXmlWritten);
    Loaded l;
    Load(l, Wide(dir / "fvb/dic_info.xml"), Wide(dir));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, kMaxCatalogueDepth);
    EXPECT_EQ(l.catalogue.Depth(parent), kMaxCatalogueDepth);
}

// ---- The reader and writer against the XML library's whole-document forms ----

namespace
{

// The file as the XML library prints a document built element by element
// (the form every catalogue so far was written in).
std::string LibraryPrint(const CTaskFile& tasks, const CCatalogue& cat, const CBookSettings& book)
{
    // TinyXML works on bytes, so the wide texts of the book and the entries are turned into UTF-8
    // before they are set.
    auto u8 = [](const std::wstring& text) { return plat::WideToUtf8(text); };
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    // InsertEndChild stores a copy and returns a pointer to it. Children must be added through
    // that pointer, as the temporary passed in is gone after this line.
    TiXmlElement* root = doc.InsertEndChild(TiXmlElement("dic_root"))->ToElement();
    // This element lives on the stack and is copied into the tree when inserted, so its attributes
    // have to be complete by then. The library prints attributes in the order they were set, which
    // makes the order of the calls part of the expected bytes.
    TiXmlElement info("book_info");
    info.SetAttribute("book_name", u8(book.m_strBookName));
    info.SetAttribute("file_name", u8(book.m_strFileName));
    info.SetAttribute("save_path", u8(book.m_strSavePath));
    info.SetAttribute("author", u8(book.m_strAuthor));
    info.SetAttribute("remark", u8(book.m_strRemark));
    info.SetAttribute("version", 1);
    info.SetAttribute("book_format", book.m_nBookKind);
    info.SetAttribute("book_type", book.m_nBookType);
    info.SetAttribute("upload_type", book.m_nUploadType);
    info.SetAttribute("upload_localpath", u8(book.m_strUploadLocalPath));
    info.SetAttribute("upload_formatcomment", u8(book.m_strUploadFormatComment));
    info.SetAttribute("cover", u8(CoverValue(book.m_strCover)));
    root->InsertEndChild(info);
    // Adds a task and its following siblings to an element, then goes down into the children of
    // each. The flag says whether the tasks stand at top level, because the place of localurl
    // depends on it.
    std::function<void(HTASKITEM, TiXmlElement*, bool)> add =
        [&](HTASKITEM first, TiXmlElement* into, bool top)
    {
        for (HTASKITEM t = first; t; t = tasks.GetNextTask(t))
        {
            const CatalogueEntry* e = cat.GetEntry(tasks.GetTaskID(t));
            auto* el = new TiXmlElement("dic_data");
            el->SetAttribute("seq_id", e->id);
            el->SetAttribute("dic_name", u8(e->title.Wide()));
            const bool local = !e->localPage.empty();
            const std::string rel = local ? u8(engine::LocalPageRelativePart(e->localPage.Wide())) : "";
            if (top && local)
                el->SetAttribute("localurl", rel);
            el->SetAttribute("url", u8(e->source.Wide()));
            if (!top && local)
                el->SetAttribute("localurl", rel);
            // LinkEndChild takes the element itself, not a copy, and the tree deletes it later.
            // That is why it is made with new and never deleted here, and why the pointer is still
            // good for adding children on the next line.
            into->LinkEndChild(el);
            add(tasks.GetFirstTask(t), el, false);
        }
    };
    add(tasks.GetFirstTask(nullptr), root, true);
    char* data = nullptr;
    size_t size = 0;
    // SaveFile needs a FILE, so the document is printed into a memory stream. The buffer and its
    // size are reliable only after the stream is flushed or closed, so fclose comes before the
    // text is copied, and the buffer is the caller's to free.
    FILE* out = open_memstream(&data, &size);
    doc.SaveFile(out);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

// What a read gave, as one text: whether it was accepted, dic_root, the count,
// the book name and the tasks nested as read.
std::string Outcome(bool ok, bool hasRoot, int count, const CBookSettings& book,
                    const CTaskFile& tasks)
{
    // Whatever a refused read left in the other arguments is ignored, so two readers agree on a
    // refusal even if they stopped at different places.
    if (!ok)
        return "refused";
    std::string out = std::string(hasRoot ? "root " : "no root ") + std::to_string(count) +
                      " book=" + plat::WideToUtf8(book.m_strBookName) + "\n";
    // Writes one line per task as number, title, source and page, indented by two spaces per
    // level. The same tasks under a different parent therefore give a different text. A task with
    // the number 1 and nothing else becomes "1|||".
    std::function<void(HTASKITEM, int)> walk = [&](HTASKITEM first, int depth)
    {
        for (HTASKITEM t = first; t; t = tasks.GetNextTask(t))
        {
            out += std::string(depth * 2, ' ') + std::to_string(tasks.GetTaskID(t)) + "|" +
                   plat::WideToUtf8(tasks.GetTaskTitle(t)) + "|" +
                   plat::WideToUtf8(tasks.GetTaskFileReferencePath(t)) + "|" +
                   plat::WideToUtf8(tasks.GetTaskLocalURL(t)) + "\n";
            walk(tasks.GetFirstTask(t), depth + 1);
        }
    };
    walk(tasks.GetFirstTask(nullptr), 0);
    return out;
}

std::string ReadOutcome(const std::string& text)
{
    CBookSettings book;
    CTaskFile tasks;
    // No read should end with this count, so an accepted read that failed to set it would show up
    // in the comparison.
    int count = -1;
    bool hasRoot = false;
    const bool ok = ReadCatalogueXmlText(text, L"/prog", book, tasks, &count, &hasRoot);
    return Outcome(ok, hasRoot, count, book, tasks);
}

// The same text read the way catalogues were read before: the whole document
// parsed by the library, then its elements walked.
std::string LibraryOutcome(const std::string& text)
{
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    CBookSettings book;
    CTaskFile tasks;
    // The library may have built part of a tree before it met the fault. That part is not looked
    // at, as any error refuses the whole text.
    if (doc.Error())
        return Outcome(false, false, 0, book, tasks);
    // A missing attribute and an empty one both give an empty text, so they cannot be told apart
    // in the outcome.
    auto attr = [](const TiXmlElement* e, const char* name)
    {
        const char* v = e->Attribute(name);
        return v ? plat::Utf8ToWide(v) : std::wstring();
    };
    int count = 0;
    // Only the first dic_root directly under the document counts. One inside another element is
    // not found, and a second one beside it is ignored.
    const TiXmlElement* root = doc.FirstChildElement("dic_root");
    if (root)
    {
        // The first book_info is taken wherever it stands among the children of the root, even
        // after entries, and later ones are ignored.
        if (const TiXmlElement* info = root->FirstChildElement("book_info"))
            book.m_strBookName = attr(info, "book_name");
        std::function<void(const TiXmlElement*, HTASKITEM)> walk =
            [&](const TiXmlElement* parent, HTASKITEM into)
        {
            for (const TiXmlElement* e = parent->FirstChildElement("dic_data"); e;
                 e = e->NextSiblingElement("dic_data"))
            {
                // The number is read as strtol reads it, with leading blanks skipped and the rest
                // dropped after the last digit: " 7x" gives 7, while a missing or empty value
                // gives 0. It is passed on as it is, so negative and repeated numbers show in the
                // outcome.
                const char* seq = e->Attribute("seq_id");
                HTASKITEM t = tasks.NewTask(attr(e, "dic_name"), into,
                                            seq ? static_cast<int>(std::strtol(seq, nullptr, 10)) : 0);
                tasks.SetTaskFileReferencePath(t, attr(e, "url"));
                std::wstring local;
                // A refused page leaves the task without one, but the task itself is kept and
                // counted.
                if (engine::LocalPageFromOutside(attr(e, "localurl"), L"/prog", &local))
                    tasks.SetTaskLocalURL(t, local);
                ++count;
                // Only direct dic_data children are followed, so entries inside an unknown element
                // are skipped together with it.
                walk(e, t);
            }
        };
        walk(root, nullptr);
    }
    return Outcome(true, root != nullptr, count, book, tasks);
}

} // namespace

TEST(CatalogueXml, WrittenBytesAreThoseTheXmlLibraryPrints)
{
    // Texts with every character the library escapes, quotes of both kinds
    // (a value with '"' is printed in single quotes), control characters,
    // empty texts and local pages at both nesting levels.
    const std::wstring prog = L"/prog";
    CTaskFile in;
    HTASKITEM a = in.NewTask(L"<&>\"'", nullptr, 3);
    in.SetTaskFileReferencePath(a, L"http://e.org/?a=1&b='2'");
    in.SetTaskLocalURL(a, prog + L"/current_data/chm_temp/a.htm");
    HTASKITEM b = in.NewTask(L"tab\there\nline\r\x01", a, 4);
    in.SetTaskLocalURL(b, prog + L"/current_data/b.htm");
    HTASKITEM c = in.NewTask(L"第三章 \U00020000", b, 6);
    in.SetTaskFileReferencePath(c, L"");
    in.NewTask(L"x", a, 5);
    in.NewTask(L"'only single'", nullptr, 9);
    CCatalogue cat;
    cat.SetTasks(in);

    CBookSettings book;
    book.m_strBookName = L"书 \"名\"";
    book.m_strRemark = L"a\nb";
    book.m_strCover = L"/x/front.png";
    book.m_nBookKind = 21;
    CTaskFile tasks;
    cat.GetTasks(tasks);
    // The expected text comes from the library and not from a literal, so the rules for escaping
    // and for choosing quotes need not be spelled out here.
    EXPECT_EQ(CatalogueXmlText(tasks, cat, book, false), LibraryPrint(tasks, cat, book));

    // A single entry without children or pages, with untouched settings, covers the plain case
    // next to the crowded one above.
    CCatalogue one;
    cattest::Build(one, "1");
    CTaskFile oneTasks;
    one.GetTasks(oneTasks);
    EXPECT_EQ(CatalogueXmlText(oneTasks, one, CBookSettings(), false),
              LibraryPrint(oneTasks, one, CBookSettings()));
}

TEST(CatalogueXml, ALargeCatalogueIsWrittenInPiecesAsOneText)
{
    // Well over the writer's piece size, with nesting, escaped texts and
    // local pages across the pieces' borders.
    CCatalogue cat;
    CTaskFile source;
    // Gives 40 chapters with 198 sections each, 7960 entries in all. Chapter number times 1000
    // plus the section keeps the ids unique, as sections stay below 200, and leaves gaps that
    // running numbers would not have.
    for (int chapter = 0; chapter < 40; ++chapter)
    {
        HTASKITEM c = source.NewTask(L"第" + std::to_wstring(chapter) + L"章 <&>", nullptr,
                                     chapter * 1000 + 1);
        source.SetTaskFileReferencePath(c, L"http://example.org/" + std::to_wstring(chapter));
        for (int section = 2; section < 200; ++section)
        {
            HTASKITEM s = source.NewTask(L"节 \U00020000 \"" + std::to_wstring(section) + L"'",
                                         c, chapter * 1000 + section);
            source.SetTaskFileReferencePath(s, L"http://example.org/" + std::to_wstring(section));
            // Every seventh section has a local page, so entries with and without localurl
            // alternate and the lengths of the elements vary along the text.
            if (section % 7 == 0)
                source.SetTaskLocalURL(s, L"/prog/current_data/chm_temp/" +
                                              std::to_wstring(section) + L".htm");
        }
    }
    cat.SetTasks(source);
    CBookSettings book;
    book.m_strBookName = L"书";
    CTaskFile tasks;
    cat.GetTasks(tasks);
    const std::string whole = CatalogueXmlText(tasks, cat, book, false);
    // Guards the test itself: if the texts above were shortened below 786432 bytes, the file might
    // fit into too few pieces to cross a border.
    ASSERT_GT(whole.size(), 3u * 256 * 1024);
    const auto dir = testfolder::FreshTestDir();
    ASSERT_EQ(WriteCatalogueXmlFile(Wide(dir / "dic_info.xml"), tasks, cat, book, false),
              kXmlWritten);
    EXPECT_TRUE(ReadBytes(dir / "dic_info.xml") == whole);
    EXPECT_EQ(whole, LibraryPrint(tasks, cat, book));
    // The work folders' copies, written from the catalogue's own tree in
    // pieces of their own: the same text, and with running numbers.
    std::filesystem::create_directories(dir / "fvb");
    std::filesystem::create_directories(dir / "blog");
    ASSERT_EQ(SaveCatalogueXml(cat, L"", book, Wide(dir)), kXmlWritten);
    EXPECT_TRUE(ReadBytes(dir / "fvb" / "dic_info.xml") == whole);
    ASSERT_EQ(SaveCatalogueXml(cat, kOnlineReadMode, book, Wide(dir)), kXmlWritten);
    // The last argument of CatalogueXmlText asks for running numbers, which is what the copy for
    // online reading has to contain.
    EXPECT_TRUE(ReadBytes(dir / "blog" / "dic_info.xml") == CatalogueXmlText(tasks, cat, book, true));
    // Read back into a catalogue that takes the file's pages over for its
    // entries: the same text again.
    CTaskFile read;
    CBookSettings readBook;
    int count = 0;
    // The program folder must be the "/prog" used when the sections were made, because the pages
    // are rebuilt under it and then shortened again for the comparison.
    ASSERT_TRUE(ReadCatalogueXmlFile(Wide(dir / "dic_info.xml"), L"/prog", readBook, read, &count));
    EXPECT_EQ(count, cat.Count());
    CCatalogue again;
    // Moving hands the tasks over to the catalogue, so they must not be used after this line. The
    // count was checked before for that reason, and the tasks for writing are fetched anew.
    again.LoadTaskFile(std::move(read));
    CTaskFile againTasks;
    again.GetTasks(againTasks);
    EXPECT_TRUE(CatalogueXmlText(againTasks, again, readBook, false) == whole);
}

TEST(CatalogueXml, TextsThatLookLikeCharacterReferencesComeBackAsTheyWere)
{
    // The library's printing passed "&#x" through unescaped, so a title that
    // held "&#x41;" came back as "A".
    const auto dir = testfolder::FreshTestDir();
    // The titles range from complete references to bare beginnings of one, with an escaped
    // ampersand and an empty text beside them. In each the "&" is plain text, so it has to be
    // escaped on writing: "&#x41;" must come back as six characters and not as the letter A.
    const std::wstring titles[] = {L"&#x41;", L"a &#x4E00; b", L"&#x", L"&#", L"&amp;", L""};
    CCatalogue cat;
    for (const std::wstring& title : titles)
    {
        const std::wstring source = L"http://e.org/" + title;
        const int id = cat.CreateEntry(L"t", kCatalogueRoot, kInsertLast, false, false, &source);
        ASSERT_TRUE(cat.SetEntryText(id, title, source));
    }
    CTaskFile tasks;
    cat.GetTasks(tasks);
    const std::wstring file = Wide(dir / "dic_info.xml");
    ASSERT_EQ(WriteCatalogueXmlFile(file, tasks, cat, CBookSettings(), false), kXmlWritten);
    Loaded l;
    Load(l, file, L"/prog");
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.count, static_cast<int>(std::size(titles)));
    // The entries were made one after another in a new catalogue, so their ids run from 1 in the
    // order of the titles.
    int id = 1;
    for (const std::wstring& title : titles)
    {
        EXPECT_EQ(l.catalogue.GetEntry(id)->title, title) << id;
        EXPECT_EQ(l.catalogue.GetEntry(id)->source, L"http://e.org/" + title) << id;
        ++id;
    }
}

TEST(CatalogueXml, TextsAreReadOrRefusedAsTheWholeDocumentParseReadsThem)
{
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    // No expected result stands beside the texts, since the library's reading is the reference.
    // For example, the text with an unknown element around entry 9 gives just entry 1: the
    // elements inside that entry are unknown as well, so what they hold is skipped too. To cover a
    // new form, add its text to the list.
    const std::string cases[] = {
        "",
        "   \n ",
        "<dic_root/>",
        decl + "<dic_root><book_info book_name=\"b\"/></dic_root>",
        // Odd but well-formed to the library.
        "\xEF\xBB\xBF" + decl + "<dic_root><dic_data seq_id=\"1\" dic_name=\"a\"/></dic_root>",
        "<dic_root><dic_data seq_id='1' dic_name='a \"q\"' url=x/></dic_root>",
        "<dic_root><dic_data seq_id=\" 7x\" dic_name=\"&#x41;&#66;&amp;&lt;&gt;&quot;&apos;\"/></dic_root>",
        "<dic_root><dic_data dic_name=\"&bogus; &#xZZ;\" seq_id=\"-3\"/></dic_root>",
        "<dic_root >text<!-- c --><![CDATA[<dic_data/>]]><?pi x?><!DOCTYPE y>"
        "<dic_data seq_id=\"1\">t<dic_data seq_id=\"2\"/></dic_data ></dic_root >trailing",
        "<dic_root><other><dic_data seq_id=\"9\"/></other><dic_data seq_id=\"1\">"
        "<dic_dataX seq_id=\"2\"/><x><dic_data seq_id=\"3\"/></x></dic_data></dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/><book_info book_name=\"late\"/>"
        "<book_info book_name=\"second\"/></dic_root>",
        "<first/><dic_root><dic_data seq_id=\"1\"/></dic_root><dic_root><dic_data seq_id=\"2\"/></dic_root>",
        "<outer><dic_root><dic_data seq_id=\"1\"/></dic_root></outer>",
        "<dic_root><dic_data seq_id=\"1\" localurl=\"chm_temp/a.htm\" url=\"u\"/>"
        "<dic_data seq_id=\"2\" localurl=\"../a.htm\"/></dic_root>",
        // Blanks, names and values the plain form leaves to the library.
        "<dic_root><dic_data\tseq_id = \"2\"\rdic_name\n='two' url=\"a&#x41;b\"/></dic_root>",
        "<dic_root><dic_data seq_id=\"3\"\vdic_name=\"v\" \f/></dic_root>",
        "<dic_root><dic_data seq_id=\"4\" dic_name=\"bom\"\xEF\xBB\xBFurl=\"u\"/></dic_root>",
        "<dic_root><dic_data seq_id=\"5\" d\xC3\xA9=\"x\" a.b-c:d=\"y\" dic_name=\"n\"/></dic_root>",
        "<dic_root><dic_data seq_id=\"6\" localurl=\"a&amp;b.htm\" url=\"x\"></dic_data\n></dic_root>",
        "<dic_root><dic_data seq_id=\"0042\" dic_name=\"a&#0;b\"/><dic_data seq_id=\"\"/>"
        "<dic_data seq_id=\" 9\"/></dic_root>",
        // Faults.
        "<dic_root><dic_data seq_id=\"1\" seq_id=\"2\"/></dic_root>",
        "<dic_root><dic_data seq_id=\"1\" seq_id='1'/></dic_root>",
        "<dic_root><dic_data seq_id=\"1\" seq_id=\"&#x31;\"/></dic_root>",
        "<dic_root><dic_data x=\"1\" x=\"&amp;\"/></dic_root>",
        "<dic_root><dic_data seq_id=\"1\" dic_name=\"a\"",
        "<dic_root><dic_data seq_id=\"1\" dic_name=\"a\" ",
        "<dic_root><dic_data a=\"1\" dic_name=\"n\" a=\"2\"/></dic_root>",
        "<dic_root x=\"1\" x=\"2\"></dic_root>",
        "<dic_root><dic_data seq_id=\"1\"></dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/></dic_rootx>",
        "<dic_root><dic_data seq_id=\"1\" / ></dic_root>",
        "<dic_root><dic_data seq_id=\"1\" dic_name=\"a/></dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/><![CDATA[x</dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/><!-- x</dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/>< /dic_root>",
        "<dic_root><dic_data =\"1\"/></dic_root>",
        "<dic_root><dic_data seq_id></dic_root>",
        "<dic_root>",
        "<dic_root><dic_data seq_id=\"1\"/>",
        "<dic_root></dic_root><broken",
    };
    for (const std::string& text : cases)
        EXPECT_EQ(ReadOutcome(text), LibraryOutcome(text)) << text;
}

// Cuts a small file after every byte and reads what is left, so an end of text inside a tag, a
// name, a quoted value or a multi-byte character is tried without listing such places by hand.
TEST(CatalogueXml, EveryCutOfAFileIsReadAsTheWholeDocumentParseReadsIt)
{
    CCatalogue cat;
    cattest::Build(cat, "1[2[3],4],5");
    CBookSettings book;
    book.m_strBookName = L"书";
    CTaskFile tasks;
    cat.GetTasks(tasks);
    const std::string text = CatalogueXmlText(tasks, cat, book, false);
    const size_t rootAt = text.find("<dic_root>");
    // Both ends are included: size 0 is the empty text, and the last round reads the complete
    // file.
    for (size_t size = 0; size <= text.size(); ++size)
    {
        const std::string cut = text.substr(0, size);
        const std::string outcome = ReadOutcome(cut);
        EXPECT_EQ(outcome, LibraryOutcome(cut)) << size;
        // Once the root has begun, only the whole file (with or without its
        // last line break) is read.
        if (size > rootAt + 1 && size + 1 < text.size())
        {
            // This check does not lean on the library: even if both readers accepted a shortened
            // catalogue, and so agreed, the test would fail. Cuts that end before the root has
            // properly begun are left to the comparison above.
            EXPECT_EQ(outcome, "refused") << size;
        }
    }
}
