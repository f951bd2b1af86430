// The catalogue walks: page lists, entry page jobs with their downloads, the
// project pages with the cover, the HTML archive and the tidy-up rows.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <list>
#include <map>
#include <regex>

#include "folivo/engine/page/tests/TestServer.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace
{

// A(A.1, A.2), B as entries 1[2,3],4; titles T<n>, sources S<n>; with
// `localPage`, entry 3's page is that file instead of current_data/3.htm.
void BuildNested(EngineFixture& e, const std::wstring& localPage = L"")
{
    // Going through a task file lets the caller fix the entry numbers, on which the page names
    // such as 2.htm depend.
    CTaskFile tasks;
    HTASKITEM a = tasks.NewTask(L"T1", nullptr, 1);
    tasks.NewTask(L"T2", a, 2);
    HTASKITEM a2 = tasks.NewTask(L"T3", a, 3);
    tasks.NewTask(L"T4", nullptr, 4);
    // Only entries 1 and 3 get a source; 2 and 4 stay without one, and the row tests expect
    // exactly those empty fields.
    for (HTASKITEM t : {a, a2})
        tasks.SetTaskFileReferencePath(t, L"S" + std::to_wstring(tasks.GetTaskID(t)));
    if (!localPage.empty())
        tasks.SetTaskLocalURL(a2, localPage);
    e.cat().SetTasks(tasks);
}

// A page for each entry 1..4 with one picture from current_data/images.
void WritePicturePages(EngineFixture& e)
{
    fs::copy_file(TestData("walks/picture.png"), e.Data("images/p.png"),
                  fs::copy_options::overwrite_existing);
    // All four pages name the same picture file, so differing picture numbers in the written pages
    // come from the page jobs and not from the input.
    for (int id = 1; id <= 4; ++id)
        e.WritePage(e.Data(std::to_string(id) + ".htm"),
                    L"<html><head></head><body><p>第" + std::to_wstring(id) +
                        L"页</p><img src=\"images/p.png\"></body></html>");
}

// The picture number that a written page names ("images/<number>.png").
long long PictureNumber(const fs::path& page)
{
    const std::wstring html = EngineFixture::ReadPage(page);
    std::wsmatch m;
    // The pattern accepts digits only, so a page that still says images/p.png, or has no picture,
    // gives -1.
    if (!std::regex_search(html, m, std::wregex(L"images/([0-9]+)\\.png")))
        return -1;
    return std::stoll(m[1].str());
}

// html/html_template.zip: a real archive holding index.htm.
void WriteTemplateArchive(EngineFixture& e)
{
    fs::create_directories(e.dir / "template");
    WriteBytes(e.dir / "template" / "index.htm", "<html>viewer</html>");
    fs::create_directories(e.dir / "html");
    plat::ProcessSpec make;
    make.program = "7za";
    // The "--" ends the switches, so a path that starts with a dash is still taken as a name.
    // Naming index.htm relative to the working folder puts it at the top of the archive, without
    // the template folder in front.
    make.args = {"a",        "-tzip", "-y", "--", (e.dir / "html" / "html_template.zip").string(),
                 "index.htm"};
    make.workDir = e.dir / "template";
    // A failed ASSERT leaves only this helper; the calling test carries on without a usable
    // template.
    ASSERT_TRUE(plat::RunAndCollect(make).status.Succeeded());
}

std::string ArchiveListing(const fs::path& archive)
{
    plat::ProcessSpec spec;
    spec.program = "7za";
    // With -slt the archiver prints each entry's details on lines of their own, including the
    // "Path = name" lines that the tests search for.
    spec.args = {"l", "-slt", "--", archive.string()};
    spec.workDir = archive.parent_path();
    const plat::ConsoleResult r = plat::RunAndCollect(spec);
    // EXPECT rather than ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(r.status.Succeeded());
    return r.Text();
}

} // namespace

TEST(CatalogueWalks, PageListFollowsCatalogueOrderAndKeepsLocalPages)
{
    EngineFixture e;
    const std::wstring local = Wide(e.Data("chm_temp/a b.htm"));
    BuildNested(e, local);
    // A line that is already in the list must stay in front: the walk appends and does not clear.
    std::list<std::wstring> pages = {L"kept|x|0"};
    e.engine.ProcessAllPages(pages, L"/prog/current_data/", LocalPages::AsTheyAre);
    // Each line is title|page|position. An entry without a local page gets the given prefix plus
    // its number, so entry 2 becomes /prog/current_data/2.htm; entry 3 keeps its own path, space
    // included. The position counts places in the tree, which makes entry 3 "1.2" as the second
    // child of the first entry.
    const std::list<std::wstring> expected = {
        L"kept|x|0",
        L"T1|/prog/current_data/1.htm|1",
        L"T2|/prog/current_data/2.htm|1.1",
        L"T3|" + local + L"|1.2",
        L"T4|/prog/current_data/4.htm|2",
    };
    EXPECT_EQ(pages, expected);

    // An empty catalogue appends nothing.
    e.cat().DeleteAllEntries();
    e.engine.ProcessAllPages(pages, L"/prog/current_data/", LocalPages::AsTheyAre);
    EXPECT_EQ(pages.size(), expected.size());
}

TEST(CatalogueWalks, DataFolderModeRewritesOnlyLocalPages)
{
    struct Case
    {
        LocalPages local;
        bool localRewritten;
    };
    for (const Case& c :
         {Case{LocalPages::AsTheyAre, false}, Case{LocalPages::RewrittenInDataFolder, true}})
    {
        SCOPED_TRACE(c.localRewritten);
        EngineFixture e;
        const fs::path localFile = e.Data("chm_temp/a.htm");
        BuildNested(e, Wide(localFile));
        // UTF-8 pages without a mark: a page job rewrites them as UTF-16LE.
        fs::create_directories(localFile.parent_path());
        WriteBytes(localFile, "<html><body><p>local</p></body></html>");
        // Entry 1 has a page in the data folder too, but not as a local page, so its bytes must
        // survive in both modes.
        WriteBytes(e.Data("1.htm"), "<html><body><p>one</p></body></html>");
        std::list<std::wstring> pages;
        e.engine.ProcessAllPages(pages, L"", c.local);
        // Entries 2 and 4 have no page file here and are listed all the same.
        EXPECT_EQ(pages.size(), 4u);
        // FF FE is the UTF-16LE byte order mark. Searching backwards from position 0 can match
        // only at the start, so this tells whether the file begins with the mark.
        EXPECT_EQ(ReadBytes(localFile).rfind("\xFF\xFE", 0) == 0, c.localRewritten);
        EXPECT_EQ(ReadBytes(e.Data("1.htm")), "<html><body><p>one</p></body></html>");
        // The engine's page processor must not be left holding a page once the walk is over.
        EXPECT_FALSE(e.engine.PageProcessor().HasDocument());
    }
}

TEST(CatalogueWalks, ProjectPagesFetchTheirPicturesUnderNamesOfTheirOwn)
{
    EngineFixture e;
    // Catalogue order differs from number order: 1[3,2],4.
    CTaskFile tasks;
    // The title A.1 belongs to number 3 and A.2 to number 2, so the catalogue order is 1, 3, 2, 4.
    HTASKITEM a = tasks.NewTask(L"A", nullptr, 1);
    tasks.NewTask(L"A.1", a, 3);
    tasks.NewTask(L"A.2", a, 2);
    tasks.NewTask(L"B", nullptr, 4);
    e.cat().SetTasks(tasks);
    WritePicturePages(e);

    EXPECT_TRUE(e.engine.WriteProjectPages());

    // The jobs run several at a time: each picture gets a number of its own.
    std::vector<long long> numbers;
    for (int id : {1, 3, 2, 4})
    {
        SCOPED_TRACE(id);
        const fs::path page = e.dir / "fvb" / (std::to_string(id) + ".htm");
        ASSERT_TRUE(fs::exists(page));
        EXPECT_NE(EngineFixture::ReadPage(page).find(L"第" + std::to_wstring(id) + L"页"),
                  std::wstring::npos);
        // Collected from each written page and compared after the loop; two jobs sharing a number
        // would write to the same picture file.
        numbers.push_back(PictureNumber(page));
        // The picture was fetched into the project folder.
        const fs::path picture =
            e.dir / "fvb" / "images" / (std::to_string(numbers.back()) + ".png");
        EXPECT_TRUE(fs::exists(picture));
        EXPECT_EQ(ReadBytes(picture), ReadBytes(TestData("walks/picture.png")));
    }
    // Equal numbers become neighbours once sorted, so finding no equal pair proves that all four
    // differ.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_FALSE(e.engine.PageProcessor().HasDocument());
}

// A page that the project job would only write out again goes into fvb as it
// is; one with a picture or a style sheet to take along, or in another
// encoding, goes through the job.
TEST(CatalogueWalks, OnlyPagesWithSomethingToRewriteGoThroughTheJob)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool asItIs;
    };
    auto utf16 = [](const std::wstring& html)
    { return "\xFF\xFE" + plat::WideToUtf16Bytes(html, false); };
    // The plain page holds runs of empty lines and a lower-case tag, which the job would be free
    // to write differently, so equal bytes mean it was copied. The mixed case in IMG and Link
    // checks that tag names are recognised in either case. The UTF-8 row has nothing to fetch and
    // goes through the job for its encoding alone.
    const Case cases[] = {
        {"plain page", utf16(L"<html><body><p>静夜思</p>\r\n\r\n\r\n<b>x</b></body></html>"), true},
        {"a picture", utf16(L"<html><body><p>一</p><IMG src=\"images/p.png\"></body></html>"),
         false},
        {"a style sheet",
         utf16(L"<html><head><Link href=\"styles/a.css\" rel=\"stylesheet\"></head>"
               L"<body>一</body></html>"),
         false},
        {"UTF-8", "<html><body><p>\xE4\xB8\x80</p></body></html>", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineFixture e;
        fs::copy_file(TestData("walks/picture.png"), e.Data("images/p.png"));
        cattest::Build(e.cat(), "1");
        WriteBytes(e.Data("1.htm"), c.bytes);
        ASSERT_TRUE(e.engine.WriteProjectPages());
        const std::string staged = ReadBytes(e.dir / "fvb" / "1.htm");
        EXPECT_EQ(staged == c.bytes, c.asItIs);
        if (!c.asItIs)
        {
            // The job writes tag names in capitals while the input has <html>, so this start
            // proves a rewrite. Its length is 2 bytes for the mark plus five characters of 2
            // bytes, 12 in all; it has to be given because the text contains zero bytes.
            EXPECT_EQ(staged.rfind(std::string("\xFF\xFE<\0H\0T\0M\0L\0", 12), 0), 0u)
                << "written by the job";
        }
    }
    // A page that is only the mark has nothing to rewrite. In the next check the page ends after
    // "<im", so the search for a tag must stop at the end of the data and not count the fragment
    // as a picture.
    EXPECT_TRUE(IsFinalProjectPage("\xFF\xFE"));
    EXPECT_TRUE(IsFinalProjectPage(std::string("\xFF\xFE<\0i\0m\0", 8))) << "cut short";
    // The literal is split after the mark because a following "a" would be read as another hex
    // digit of \xFE. The length is 2 + 6 * 2 = 14, and the tag is found although it is not at the
    // start of the page.
    EXPECT_FALSE(IsFinalProjectPage(std::string("\xFF\xFE" "a\0<\0l\0i\0n\0k\0", 14)));
    EXPECT_FALSE(IsFinalProjectPage(std::string("\xFF\xFE<\0I\0m\0G\0", 10)));
    // "<imx" shares its first letters with a picture tag and must not count as one.
    EXPECT_TRUE(IsFinalProjectPage(std::string("\xFF\xFE<\0i\0m\0x\0", 10)));
    // Three bytes are the mark and half a character: an odd length is not whole UTF-16, so the
    // page is not taken as it is.
    EXPECT_FALSE(IsFinalProjectPage(std::string("\xFF\xFE<\0", 3)));
}

TEST(CatalogueWalks, PicturesOutsideTheBookAreNotCopied)
{
    EngineFixture e;
    cattest::Build(e.cat(), "1");
    // Lies in the program folder but beside current_data, so it exists and could be read, yet is
    // not part of the book.
    const fs::path secret = e.dir / "secret.png";
    fs::copy_file(TestData("walks/picture.png"), secret);
    // Two addresses that must not be followed: a file URL to the picture outside the data folder,
    // and a name with option-like text behind it. Counted from fvb/images, "../../x" would be x in
    // the program folder, which is why that place is checked below.
    e.WritePage(e.Data("1.htm"),
                L"<html><body><img src=\"" + plat::PathToFileUrl(Wide(secret)) +
                    L"\"><img src=\"images/missing.png -o ../../x\"></body></html>");
    // A picture that is refused does not fail the save; the page itself is still written.
    EXPECT_TRUE(e.engine.WriteProjectPages());
    EXPECT_TRUE(fs::exists(e.dir / "fvb" / "1.htm"));
    EXPECT_TRUE(!fs::exists(e.dir / "fvb" / "images") || fs::is_empty(e.dir / "fvb" / "images"));
    EXPECT_FALSE(fs::exists(e.dir / "x"));
}

TEST(CatalogueWalks, EmptyCatalogueWritesNoProjectPagesAndNoCover)
{
    EngineFixture e;
    // A usable cover is in place, so the missing project folder can be due only to the empty
    // catalogue.
    fs::copy_file(TestData("walks/picture.png"), e.Data("cover.png"));
    e.app.m_book.m_strCover = Wide(e.Data("cover.png"));
    EXPECT_FALSE(e.engine.WriteProjectPages());
    EXPECT_FALSE(fs::exists(e.dir / "fvb"));
}

TEST(CatalogueWalks, TheCoverIsCopiedUnderTheNameTheCatalogueGivesIt)
{
    struct Case
    {
        const char* file;     // below the program folder
        const char* content;  // "png": the test picture, "" a folder, else this text
        std::wstring cover;   // the setting, with <dir> for the program folder
        const char* expected; // the copy in fvb, or "" for none
        bool saved;           // whether the pages were written
    };
    // The copy is called "cover" plus the last extension of the setting, so my.cover.jpeg becomes
    // cover.jpeg. A relative setting is looked up from the program folder. Success and a copy are
    // separate outcomes: a cover without an extension is skipped and the pages are still saved,
    // while a bad extension, a text file or a folder makes the whole save fail.
    const Case cases[] = {
        {"current_data/my.cover.jpeg", "png", L"<dir>/current_data/my.cover.jpeg", "cover.jpeg",
         true},
        {"current_data/pic.png", "png", L"current_data/pic.png", "cover.png", true},
        // The user's own picture, wherever it is.
        {"outside.png", "png", L"<dir>/outside.png", "cover.png", true},
        {"current_data/../outside2.png", "png", L"<dir>/current_data/../outside2.png",
         "cover.png", true},
        // No extension: the catalogue names no cover, so none is needed.
        {"current_data/pic", "png", L"<dir>/current_data/pic", "", true},
        // Not something a cover can be: the save fails instead of naming a
        // cover that the project lacks.
        {"current_data/a.p g", "png", L"<dir>/current_data/a.p g", "", false},
        {"current_data/a.png", "png", L"<dir>/current_data/a.png\" -o x", "", false},
        {"current_data/text.png", "<html>not a picture</html>", L"current_data/text.png", "",
         false},
        {"current_data/folder.png", "", L"current_data/folder.png", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EngineFixture e;
        std::wstring cover = c.cover;
        // The program folder is known only once the fixture exists, so the rows carry a marker; 5
        // is the length of "<dir>".
        if (const size_t at = cover.find(L"<dir>"); at != std::wstring::npos)
            cover.replace(at, 5, Wide(e.dir));
        const fs::path file = e.dir / c.file;
        fs::create_directories(file.parent_path());
        if (std::string(c.content) == "png")
            fs::copy_file(TestData("walks/picture.png"), file,
                          fs::copy_options::overwrite_existing);
        else if (*c.content)
            WriteBytes(file, c.content);
        else
            fs::create_directories(file);
        cattest::Build(e.cat(), "1");
        e.app.m_book.m_strCover = cover;

        std::wstring failure;
        EXPECT_EQ(e.engine.WriteProjectPages(&failure), c.saved);
        // The failure text is filled exactly when the save fails, and for these rows it has to
        // mention the cover.
        EXPECT_EQ(failure.empty(), c.saved);
        if (!c.saved)
        {
            EXPECT_NE(failure.find(L"封面"), std::wstring::npos);
        }

        std::vector<std::string> copied;
        std::error_code ec;
        // With the error code passed in, a missing fvb folder gives an empty loop instead of an
        // exception. Matching on the prefix also catches a cover copied under an unexpected
        // extension.
        for (const auto& entry : fs::directory_iterator(e.dir / "fvb", ec))
            if (entry.path().filename().string().rfind("cover", 0) == 0)
                copied.push_back(entry.path().filename().string());
        if (*c.expected)
        {
            EXPECT_EQ(copied, std::vector<std::string>{c.expected});
            EXPECT_EQ(ReadBytes(e.dir / "fvb" / c.expected),
                      ReadBytes(TestData("walks/picture.png")));
        }
        else
        {
            EXPECT_TRUE(copied.empty());
        }
        EXPECT_EQ(e.app.m_book.m_strCover, cover) << "the setting keeps its form";
    }
}

TEST(CatalogueWalks, SavingKeepsEveryPageThatTheProcessorCannotWrite)
{
    EngineFixture e;
    cattest::Build(e.cat(), "1,2,3,4");
    // 1: an ordinary page. 2: a picture address whose "~~N~~" number is far
    // too big. 3: a page over the processor's load limit. 4: no page at all.
    e.WritePage(e.Data("1.htm"), L"<html><body><p>一</p></body></html>");
    // The digits between the tildes exceed the range of the integer types, so turning them into a
    // number fails. That must cost neither the page nor the save.
    e.WritePage(e.Data("2.htm"), L"<html><body><p>二</p><img src=\"images/~~"
                                 L"99999999999999999999999999~~.png\"></body></html>");
    e.WritePage(e.Data("3.htm"),
                L"<html><body><p>三</p>" + std::wstring(3000, L'x') + L"</body></html>");
    plat::html::LoadOptions small;
    // Page 3 has more than 3000 characters and exceeds this limit, while pages 1 and 2 stay well
    // below it.
    small.maxBytes = 2000;
    e.engine.PageProcessor().SetLoadOptions(small);

    std::wstring failure;
    ASSERT_TRUE(e.engine.WriteProjectPages(&failure)) << plat::WideToUtf8(failure);
    for (int id : {1, 2, 3})
    {
        SCOPED_TRACE(id);
        const fs::path page = e.dir / "fvb" / (std::to_string(id) + ".htm");
        ASSERT_TRUE(fs::exists(page));
        // Each page holds its own numeral, and substr picks it: for id 2 it takes one character
        // from index 1.
        EXPECT_NE(EngineFixture::ReadPage(page).find(std::wstring(L"一二三").substr(id - 1, 1)),
                  std::wstring::npos);
    }
    // The processor could not load this page, so its bytes are copied unchanged.
    EXPECT_EQ(ReadBytes(e.dir / "fvb" / "3.htm"), ReadBytes(e.Data("3.htm"))) << "kept as it is";
    // An entry without a page file adds nothing to fvb, and the save still succeeds.
    EXPECT_FALSE(fs::exists(e.dir / "fvb" / "4.htm"));
}

TEST(CatalogueWalks, APageFromElsewhereCannotFetchFromTheLocalNetwork)
{
    // The test server stands for an internal site: it is on loopback, and the
    // page (a project's own page) is not.
    testserver::HttpServer server;
    // The server would answer with a valid picture, so an empty images folder means that the fetch
    // was refused and not that it failed on the content.
    server.Set("/p.png", {200, "image/png", ReadBytes(TestData("walks/picture.png"))});
    EngineFixture e;
    cattest::Build(e.cat(), "1");
    e.WritePage(e.Data("1.htm"), L"<html><body><p>一</p><img src=\"" +
                                     plat::Utf8ToWide(server.Url("/p.png")) +
                                     L"\"></body></html>");
    // As with other pictures that cannot be taken along, the page is saved without it.
    ASSERT_TRUE(e.engine.WriteProjectPages());
    EXPECT_TRUE(fs::exists(e.dir / "fvb" / "1.htm"));
    EXPECT_TRUE(!fs::exists(e.dir / "fvb" / "images") || fs::is_empty(e.dir / "fvb" / "images"));
    // The wait window was up while the picture was tried, with its cancel
    // asked, and is gone again.
    EXPECT_EQ(e.shell.waitWindowsCreated, 1);
    EXPECT_FALSE(e.shell.waitWindow);
    EXPECT_GT(e.shell.cancelAsked, 0);
}

TEST(CatalogueWalks, NoPageCanTakeThePlaceOfTheCatalogueOrTheCover)
{
    // These names are taken in the project folder: dic_info.xml by the catalogue, cover.* by the
    // cover. They are compared without regard to case, and after "./" is dropped, so a spelling
    // that would be a different file on a case-sensitive disk is refused too.
    for (const wchar_t* local : {L"dic_info.xml", L"./DIC_INFO.XML", L"cover.jpg", L"COVER.PNG"})
    {
        SCOPED_TRACE(plat::WideToUtf8(local));
        EngineFixture e;
        CTaskFile tasks;
        HTASKITEM task = tasks.NewTask(L"坏", nullptr, 1);
        tasks.SetTaskLocalURL(task, Wide(e.dir) + L"/current_data/" + local);
        e.cat().SetTasks(tasks);
        WriteBytes(e.dir / "current_data" / plat::WideToUtf8(local), "<p>page</p>");
        std::wstring failure;
        EXPECT_FALSE(e.engine.WriteProjectPages(&failure));
        // The message has to carry the entry's title, so that the user can find the page in
        // question.
        EXPECT_NE(failure.find(L"坏"), std::wstring::npos);
    }
}

// A page named like a folder step would not lie inside the project; a name
// with dots of its own at the top, or a page in a folder, does.
TEST(CatalogueWalks, OnlyPagesInsideTheProjectAreStaged)
{
    struct Case
    {
        const wchar_t* local;
        bool staged;
    };
    // "help/.." steps back to the data folder itself, so it names a folder and no page. "a..b.htm"
    // has two dots inside a name, which is not a step, so a plain search for ".." would wrongly
    // refuse it.
    const Case cases[] = {{L".", false}, {L"..", false}, {L"help/..", false},
                          {L"a..b.htm", true}, {L"help/x.htm", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.local));
        EngineFixture e;
        CTaskFile tasks;
        HTASKITEM task = tasks.NewTask(L"坏", nullptr, 1);
        tasks.SetTaskLocalURL(task, Wide(e.dir) + L"/current_data/" + c.local);
        e.cat().SetTasks(tasks);
        const fs::path page = e.dir / "current_data" / plat::WideToUtf8(c.local);
        // Only the accepted rows get a file; the others name folder steps, at which no page can be
        // written.
        if (c.staged)
        {
            fs::create_directories(page.parent_path());
            WriteBytes(page, "<p>page</p>");
        }
        std::wstring failure;
        EXPECT_EQ(e.engine.WriteProjectPages(&failure), c.staged);
        // Title in the message and staged page exclude each other, so one comparison covers both
        // kinds of row.
        EXPECT_EQ(failure.find(L"坏") != std::wstring::npos, !c.staged);
        if (c.staged)
        {
            // The page keeps its place below the data folder: help/x.htm is staged as
            // fvb/help/x.htm.
            EXPECT_TRUE(fs::exists(e.dir / "fvb" / plat::WideToUtf8(c.local)));
        }
    }
}

TEST(CatalogueWalks, ExchangeEntryRowsFillsRowsFromZeroEveryTime)
{
    EngineFixture e;
    BuildNested(e);
    std::map<std::wstring, std::wstring> edited;
    // The second call gets a new map and must again use the keys 0 to 3; a row counter kept
    // between calls would start it at 4.
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call);
        std::map<int, EntryRow> rows;
        EXPECT_TRUE(e.engine.ExchangeEntryRows(edited, rows, EntryRowsMode::Fill));
        // Guards the loop below, where indexing the map with a missing key would silently add an
        // empty row.
        ASSERT_EQ(rows.size(), 4u);
        const std::vector<std::array<std::wstring, 3>> expected = {
            {L"1", L"T1", L"S1"}, {L"1.1", L"T2", L""}, {L"1.2", L"T3", L"S3"}, {L"2", L"T4", L""}};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(rows[i].position, expected[i][0]);
            EXPECT_EQ(rows[i].title, expected[i][1]);
            EXPECT_EQ(rows[i].source, expected[i][2]);
        }
    }
    // Other modes change nothing.
    std::map<int, EntryRow> rows;
    EXPECT_TRUE(e.engine.ExchangeEntryRows(edited, rows, static_cast<EntryRowsMode>(5)));
    EXPECT_TRUE(rows.empty());
}

TEST(CatalogueWalks, ExchangeEntryRowsAppliesEditedRowsByPosition)
{
    EngineFixture e;
    BuildNested(e);
    // The key is the position in the tree and the value is the title, optionally followed by a
    // line break and the source. "1.2" is entry 3: having no line break, its text replaces the
    // title and leaves the source S3 alone. Position 9 matches no entry and is passed over without
    // making the call fail.
    std::map<std::wstring, std::wstring> edited = {
        {L"1", L"新标题\nhttp://example.com/a"}, // title and source
        {L"1.2", L"Only title"},                 // title only
        {L"9", L"no such row\nx"},
    };
    std::map<int, EntryRow> rows;
    EXPECT_TRUE(e.engine.ExchangeEntryRows(edited, rows, EntryRowsMode::ApplyEdited));
    EXPECT_TRUE(rows.empty());
    const CCatalogue& cat = e.cat();
    EXPECT_EQ(cat.GetEntry(1)->title, L"新标题");
    EXPECT_EQ(cat.GetEntry(1)->source, L"http://example.com/a");
    EXPECT_EQ(cat.GetEntry(3)->title, L"Only title");
    EXPECT_EQ(cat.GetEntry(3)->source, L"S3");
    EXPECT_EQ(cat.GetEntry(2)->title, L"T2"); // no edited row: kept
    EXPECT_EQ(cat.GetEntry(4)->title, L"T4");

    // With no entries left the call returns false and leaves the rows empty, unlike a filled
    // catalogue, where it returns true.
    e.cat().DeleteAllEntries();
    EXPECT_FALSE(e.engine.ExchangeEntryRows(edited, rows, EntryRowsMode::Fill));
    EXPECT_TRUE(rows.empty());
}

TEST(ZipHtmlBook, PacksTheTemplateAndTheWrittenPagesIntoTheMadeFile)
{
    EngineFixture e;
    BuildNested(e);
    WritePicturePages(e);
    WriteTemplateArchive(e);

    // The space and the Chinese characters in the folder, and those in the file name, have to
    // reach the made archive's path intact.
    const fs::path saveFolder = e.dir / "书 籍";
    fs::create_directories(saveFolder);
    int indexCalls = 0;
    // The engine calls this once while packing. It provides the doc folder and the index page, and
    // its return value tells the engine whether to go on.
    auto writeIndex = [&]
    {
        ++indexCalls;
        fs::create_directories(e.dir / "html_zip" / "doc" / "images");
        WriteBytes(e.dir / "html_zip" / "doc" / "logo.htm", "<html>index</html>");
        return true;
    };
    EXPECT_TRUE(e.engine.ZipHtmlBook(Wide(saveFolder), L"我的书.zip", L"书", writeIndex));
    EXPECT_EQ(indexCalls, 1);
    // The archive is put together in temp.zip in the program folder, and that file must be gone
    // after success as well as after failure.
    EXPECT_FALSE(fs::exists(e.dir / "temp.zip"));
    const fs::path made = saveFolder / "我的书.zip";
    ASSERT_TRUE(fs::exists(made));
    const std::string listing = ArchiveListing(made);
    // index.htm comes from the template and stays at the top; the index page and the four entry
    // pages lie below doc.
    for (const char* name : {"Path = index.htm", "Path = doc/logo.htm", "Path = doc/1.htm",
                             "Path = doc/2.htm", "Path = doc/3.htm", "Path = doc/4.htm"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    // The pictures are named by numbers handed out during the run, so only their folder can be
    // looked for.
    EXPECT_NE(listing.find("Path = doc/images/"), std::string::npos);
}

TEST(ZipHtmlBook, RefusesWithoutAMadeFile)
{
    struct Case
    {
        const char* what;
        bool emptyCatalogue;
        bool withTemplate;
        std::wstring fileName;
        bool indexOk;
    };
    // Each row breaks one condition and leaves the others usable. "no template" and "template that
    // is no archive" share the same flags; the second is told apart by its text further down and
    // gets a file that exists but cannot be opened as an archive.
    const Case cases[] = {
        {"empty catalogue", true, true, L"book.zip", true},
        {"no template", false, false, L"book.zip", true},
        {"file name with a folder", false, true, L"../book.zip", true},
        {"index not written", false, true, L"book.zip", false},
        {"template that is no archive", false, false, L"book.zip", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EngineFixture e;
        if (!c.emptyCatalogue)
            BuildNested(e);
        // With doc present in every row, a missing work folder cannot be the reason for the
        // refusal.
        fs::create_directories(e.dir / "html_zip" / "doc");
        if (c.withTemplate)
            WriteTemplateArchive(e);
        if (std::string(c.what) == "template that is no archive")
        {
            fs::create_directories(e.dir / "html");
            WriteBytes(e.dir / "html" / "html_template.zip", "not an archive");
        }
        // One level deeper than out, so that "../book.zip" would land in out, where the last check
        // looks for it.
        const fs::path saveFolder = e.dir / "out" / "sub";
        fs::create_directories(saveFolder);
        EXPECT_FALSE(
            e.engine.ZipHtmlBook(Wide(saveFolder), c.fileName, L"", [&] { return c.indexOk; }));
        EXPECT_FALSE(fs::exists(e.dir / "temp.zip"));
        // Neither a finished book nor a partial one may remain in the save folder.
        EXPECT_TRUE(fs::is_empty(saveFolder));
        EXPECT_FALSE(fs::exists(e.dir / "out" / "book.zip"));
    }
}

// A disk that fills while the archive is copied (/dev/full takes the writes and
// fails them) gives no book, and no half-written file is left behind.
TEST(ZipHtmlBook, AFullDiskMakesNoBook)
{
    EngineFixture e;
    BuildNested(e);
    WritePicturePages(e);
    WriteTemplateArchive(e);
    const fs::path saveFolder = e.dir / "out";
    fs::create_directories(saveFolder);
    // The link stands where the book is to be made, so writes to book.zip go to the device, which
    // reports a full disk. The archive itself is built elsewhere and succeeds up to that copy.
    fs::create_symlink("/dev/full", saveFolder / "book.zip");
    auto writeIndex = [&]
    {
        fs::create_directories(e.dir / "html_zip" / "doc");
        WriteBytes(e.dir / "html_zip" / "doc" / "logo.htm", "<html>index</html>");
        return true;
    };
    EXPECT_FALSE(e.engine.ZipHtmlBook(Wide(saveFolder), L"book.zip", L"书", writeIndex));
    EXPECT_FALSE(fs::exists(e.dir / "temp.zip"));
    // The failed target has to be removed: a folder that still held the link would not count as
    // empty.
    EXPECT_TRUE(fs::is_empty(saveFolder));
}
