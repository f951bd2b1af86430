#include "folivo/engine/CatalogueXml.h"

#include <gtest/gtest.h>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineTestUtil.h"

using namespace enginetest;

namespace
{

std::string SeqIds(const std::string& xml)
{
    std::string out;
    for (size_t pos = xml.find("seq_id=\""); pos != std::string::npos;
         pos = xml.find("seq_id=\"", pos + 1))
    {
        const size_t start = pos + 8;
        out += (out.empty() ? "" : " ") + xml.substr(start, xml.find('"', start) - start);
    }
    return out;
}

struct Loaded
{
    CBookSettings book;
    CTaskFile tasks;
    CCatalogue catalogue;
    int count = 0;
    bool ok = false;
    bool hasRoot = false;
};

void Load(Loaded& l, const std::wstring& file, const std::wstring& programDir)
{
    l.ok = ReadCatalogueXmlFile(file, programDir, l.book, l.tasks, &l.count, &l.hasRoot);
    if (l.ok)
        l.catalogue.LoadTaskFile(l.tasks);
}

} // namespace

TEST(CatalogueXml, WritesEntryNumbersOrRunningNumbersInCatalogueOrder)
{
    const auto dir = FreshDir();
    std::filesystem::create_directories(dir / "fvb");
    std::filesystem::create_directories(dir / "blog");
    CCatalogue cat;
    cattest::Build(cat, "5[7,9],8");
    CBookSettings book;
    CTaskFile tasks;
    EXPECT_EQ(SaveCatalogueXml(cat, tasks, L"", book, Wide(dir)), kXmlWritten);
    const std::string plain = ReadBytes(dir / "fvb/dic_info.xml");
    EXPECT_EQ(SeqIds(plain), "5 7 9 8");
    EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<dic_root>", 0), 0u)
        << plain.substr(0, 80);
    CTaskFile onlineTasks;
    EXPECT_EQ(SaveCatalogueXml(cat, onlineTasks, kOnlineReadMode, book, Wide(dir)), kXmlWritten);
    EXPECT_EQ(SeqIds(ReadBytes(dir / "blog/dic_info.xml")), "1 2 3 4");

    CCatalogue empty;
    CTaskFile none;
    std::filesystem::remove(dir / "fvb/dic_info.xml");
    EXPECT_EQ(SaveCatalogueXml(empty, none, L"", book, Wide(dir)), kXmlEmptyCatalogue);
    EXPECT_FALSE(std::filesystem::exists(dir / "fvb/dic_info.xml"));

    CTaskFile again;
    EXPECT_EQ(SaveCatalogueXml(cat, again, L"", book, Wide(dir / "missing")), kXmlNotWritten);
}

TEST(CatalogueXml, AttributeOrderDiffersBetweenTopLevelAndNestedEntries)
{
    const auto dir = FreshDir();
    CCatalogue cat;
    CTaskFile in;
    HTASKITEM top = in.NewTask(L"top", nullptr, 1);
    in.SetTaskLocalURL(top, Wide(dir) + L"/current_data/chm_temp/a.htm");
    in.SetTaskFileReferencePath(top, L"u1");
    HTASKITEM child = in.NewTask(L"child", top, 2);
    in.SetTaskLocalURL(child, Wide(dir) + L"/current_data/chm_temp/b.htm");
    in.SetTaskFileReferencePath(child, L"u2");
    cat.SetTasks(in);
    CTaskFile tasks;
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
    EXPECT_NE(
        xml.find(
            R"(<book_info book_name="" file_name="" save_path="" author="" remark="" version="1" book_format="21" book_type="0" upload_type="0" upload_localpath="" upload_formatcomment="" cover="" />)"),
        std::string::npos)
        << xml;
}

TEST(CatalogueXml, RoundTripKeepsNumbersPagesSettingsAndTitlesOutsideTheBmp)
{
    const auto dir = FreshDir();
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
    l.book.m_nUploadType = 99;
    Load(l, file, prog);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 4);
    EXPECT_EQ(cattest::Structure(l.catalogue), "5[7,9],8");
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

TEST(CatalogueXml, CoverWithoutExtensionIsWrittenEmpty)
{
    const auto dir = FreshDir();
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

TEST(CatalogueXml, HostileValuesAreDroppedAndTheEntriesKept)
{
    Loaded l;
    Load(l, Wide(TestData("catalogue/pathological/hostile.xml")), L"/prog");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, 9);
    EXPECT_EQ(l.book.m_strCover, L"");
    EXPECT_EQ(l.book.m_nBookKind, 2147483647);
    EXPECT_EQ(l.book.m_nBookType, 0);
    const std::vector<int> order = l.catalogue.CatalogueOrder();
    ASSERT_EQ(order.size(), 9u);
    std::set<int> ids(order.begin(), order.end());
    EXPECT_EQ(ids.size(), 9u) << "every entry has a number of its own";
    for (int id : order)
    {
        const CatalogueEntry* e = l.catalogue.GetEntry(id);
        SCOPED_TRACE(std::string(e->title.begin(), e->title.end()));
        EXPECT_GT(id, 0);
        if (e->title == L"fine")
            EXPECT_EQ(e->localPage, L"/prog/current_data/chm_temp/ok.htm");
        else
            EXPECT_EQ(e->localPage, L"");
    }
    EXPECT_GT(l.catalogue.GetNextEntryId(), 0);

    Loaded cover;
    Load(cover, Wide(TestData("catalogue/pathological/cover_path.xml")), L"/prog");
    ASSERT_TRUE(cover.ok);
    EXPECT_EQ(cover.book.m_strCover, L"");
}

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
    Loaded noRoot;
    noRoot.book.m_strBookName = L"kept";
    Load(noRoot, Wide(TestData("catalogue/malformed/no_root.xml")), L"/prog");
    EXPECT_TRUE(noRoot.ok);
    EXPECT_FALSE(noRoot.hasRoot);
    EXPECT_EQ(noRoot.count, 0);
    EXPECT_EQ(noRoot.book.m_strBookName, L"kept");
}

TEST(CatalogueXml, OutsideValueRules)
{
    struct Case
    {
        const wchar_t* value;
        bool accepted;
        const wchar_t* page;
    };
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
        SCOPED_TRACE(std::string(c.value, c.value + wcslen(c.value)));
        std::wstring page;
        EXPECT_EQ(engine::LocalPageFromOutside(c.value, L"/p", &page), c.accepted);
        EXPECT_EQ(page, c.page);
    }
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
    EXPECT_EQ(fine.catalogue.PositionLabel(200).size(), 399u); // "1.1. ... .1"

    // Elements nested 100,000 deep would exhaust the stack of the XML library:
    // such a file is refused like a malformed one.
    const auto dir = FreshDir();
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
}

TEST(CatalogueXml, AStrayByteBecomesAReplacementCharacterAndTheFileIsKept)
{
    const auto dir = FreshDir();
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
    EXPECT_EQ(l.catalogue.GetEntry(2)->title.back(), L'x');
    EXPECT_NE(l.catalogue.GetEntry(2)->title.find(L'\uFFFD'), std::wstring::npos);
    EXPECT_EQ(l.catalogue.GetEntry(3)->title, L"第三");
    EXPECT_EQ(l.catalogue.GetEntry(3)->source, L"\uFFFD");
}

TEST(CatalogueXml, TheDeepestCatalogueIsWrittenAndReadBack)
{
    const auto dir = FreshDir();
    std::filesystem::create_directories(dir / "fvb");
    CCatalogue cat;
    int parent = kCatalogueRoot;
    for (int depth = 1; depth <= kMaxCatalogueDepth; ++depth)
        parent = cat.CreateEntry(L"e", parent, kInsertLast, false, false, nullptr);
    ASSERT_EQ(cat.Depth(parent), kMaxCatalogueDepth);
    CBookSettings book;
    CTaskFile tasks;
    ASSERT_EQ(SaveCatalogueXml(cat, tasks, L"", book, Wide(dir)), kXmlWritten);
    Loaded l;
    Load(l, Wide(dir / "fvb/dic_info.xml"), Wide(dir));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.count, kMaxCatalogueDepth);
    EXPECT_EQ(l.catalogue.Depth(parent), kMaxCatalogueDepth);
}
