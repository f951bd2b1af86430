#include <gtest/gtest.h>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/tests/CatalogueTestUtil.h"
#include "folivo/engine/tests/EngineFixture.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/fs/Path.h"

using namespace enginetest;

namespace
{

using Engine = EngineFixture;

} // namespace

TEST(CurrentEntry, ShowCurrentPageInEachEditorMode)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    CTaskFile local;
    HTASKITEM t = local.NewTask(L"local", nullptr, 3);
    local.SetTaskLocalURL(t, Wide(e.dir / "current_data/chm_temp/a b.htm"));
    e.cat().SetTasks(local);
    std::filesystem::create_directories(e.dir / "current_data/chm_temp");
    e.engine.WriteTextFile(L"<p>页</p>", e.Page(1), kEncodingUtf16Le);
    e.engine.WriteTextFile(L"<p>汉字</p>", e.Page(2), kEncodingAnsi);
    e.engine.WriteTextFile(L"<p>local</p>", L"current_data/chm_temp/a b.htm", kEncodingUtf16Le);

    e.engine.m_nCurrentEntryId = 1;
    e.app.m_nEditorMode = 0;
    EXPECT_TRUE(e.engine.ShowCurrentPage());
    ASSERT_EQ(e.editor.html.opened.size(), 1u);
    EXPECT_EQ(e.editor.html.opened[0], plat::PathToFileUrl(e.Page(1)));
    e.engine.m_nCurrentEntryId = 3;
    e.engine.ShowCurrentPage();
    EXPECT_EQ(e.editor.html.opened.back(),
              plat::PathToFileUrl(Wide(e.dir / "current_data/chm_temp/a b.htm")));

    e.app.m_nEditorMode = 1;
    struct Case
    {
        int id;
        const wchar_t* text;
    };
    for (const Case& c :
         {Case{1, L"<p>页</p>"}, Case{2, L"<p>汉字</p>"}, Case{3, L"<p>local</p>"}, Case{9, L""}})
    {
        SCOPED_TRACE(c.id);
        e.engine.m_nCurrentEntryId = c.id;
        e.engine.ShowCurrentPage();
        EXPECT_EQ(e.editor.source.text, c.text);
    }

    e.app.m_nEditorMode = 2;
    const int sets = e.editor.source.setCount;
    const size_t opens = e.editor.html.opened.size();
    EXPECT_TRUE(e.engine.ShowCurrentPage());
    EXPECT_EQ(e.editor.source.setCount, sets);
    EXPECT_EQ(e.editor.html.opened.size(), opens);
}

// The source view's text is saved back into the page: a page past 400 KB is
// shown whole.
TEST(CurrentEntry, BigPageInTheSourceViewIsShownWhole)
{
    Engine e;
    cattest::Build(e.cat(), "1");
    e.engine.WriteTextFile(std::wstring(250000, L'x'), e.Page(1), kEncodingUtf16Le);
    e.app.m_nEditorMode = 1;
    e.engine.m_nCurrentEntryId = 1;
    e.engine.ShowCurrentPage();
    EXPECT_TRUE(e.shell.messages.empty());
    EXPECT_EQ(e.editor.source.text, std::wstring(250000, L'x'));
}

TEST(CurrentEntry, ResetCurrentDataAndBookInfo)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    std::filesystem::create_directories(e.dir / "current_data/images");
    WriteBytes(e.dir / "current_data/images/p.png", "x");
    WriteBytes(e.dir / "current_data/1.htm", "x");
    e.app.m_currentRecord.book_name = L"新书";
    e.app.m_currentRecord.author = L"作者";
    e.app.m_currentRecord.remark = L"备注";
    e.app.m_currentRecord.book_format = 4;
    e.app.m_book.m_strSavePath = L"/kept";

    EXPECT_TRUE(e.engine.ResetBookInfo(false));
    EXPECT_EQ(e.cat().Count(), 2);
    EXPECT_EQ(e.app.m_book.m_strBookName, L"新书");

    EXPECT_TRUE(e.engine.ResetBookInfo(true));
    EXPECT_EQ(e.cat().Count(), 0);
    EXPECT_EQ(e.cat().GetNextEntryId(), 1);
    EXPECT_EQ(e.engine.GetEntryCount(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(e.dir / "current_data"));
    EXPECT_TRUE(std::filesystem::is_empty(e.dir / "current_data"));
    EXPECT_EQ(e.app.m_book.m_strAuthor, L"作者");
    EXPECT_EQ(e.app.m_book.m_strRemark, L"备注");
    EXPECT_EQ(e.app.m_book.m_nBookKind, 4);
    EXPECT_EQ(e.app.m_book.m_strSavePath, L"/kept");
}

TEST(CurrentEntry, ViewCaptionsKeepTheBuiltInTextWithoutALanguageText)
{
    Engine e;
    e.shell.langTable = {{0xE207, 0x0A000000},     {0xE208, 0x0A000001},
                         {0x0A000002, 0x0A000002}, {0x0A000003, 0x0A000003},
                         {0x0A000005, 0x0A000005}, {0x0A000006, 0x0A000006},
                         {0x0A000016, 0x0A000016}};
    e.shell.langTexts = {{0x0A000000, L"Title"}, {0x0A000001, L""},
                         {0x0A000002, L"Edit"},  {0x0A000005, L"Share"},
                         {0x0A000006, L"Name"},  {0x0A000016, L"Last download column"}};
    e.shell.uploads.columns = 1; // a list that lacks column 1
    e.engine.InitViewCaptions();
    EXPECT_EQ(e.shell.pane.texts, (std::map<unsigned, std::wstring>{{1, L"Title"}}));
    EXPECT_EQ(e.shell.tabs.texts, (std::map<unsigned, std::wstring>{{0, L"Edit"}}));
    EXPECT_EQ(e.shell.uploads.texts, (std::map<unsigned, std::wstring>{{0, L"Share"}}));
    EXPECT_EQ(e.shell.downloads.texts,
              (std::map<unsigned, std::wstring>{{8, L"Last download column"}}));
    e.shell.viewsOpen = false;
    e.engine.InitViewCaptions(); // closed views are skipped
}

TEST(CurrentEntry, DeleteSelectedBranch)
{
    {
        SCOPED_TRACE("declined");
        Engine e;
        cattest::Build(e.cat(), "1,2");
        e.cat().SelectEntryItem(1);
        e.shell.answers.push_back({2, false});
        EXPECT_FALSE(e.engine.DeleteSelectedBranch());
        EXPECT_EQ(e.cat().Count(), 2);
        EXPECT_EQ(e.shell.prompts.at(0), L"确定要删除当前目录及内容吗？");
        EXPECT_EQ(e.shell.promptModes.at(0), 4);
    }
    {
        SCOPED_TRACE("tip switched off");
        Engine e;
        e.app.m_nTipMask = 1 << kTipDeleteBranch;
        cattest::Build(e.cat(), "1[2],3");
        for (int id : {1, 2, 3})
            e.engine.WriteTextFile(L"p", e.Page(id), kEncodingUtf16Le);
        e.cat().SelectEntryItem(1);
        EXPECT_TRUE(e.engine.DeleteSelectedBranch());
        EXPECT_TRUE(e.shell.prompts.empty());
        EXPECT_EQ(cattest::Structure(e.cat()), "3");
        EXPECT_EQ(e.engine.GetEntryCount(), 1);
        EXPECT_EQ(e.engine.m_nCurrentEntryId, 3);
        EXPECT_EQ(e.editor.html.opened.back(), plat::PathToFileUrl(e.Page(3)));
        EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/1.htm"));
        EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/2.htm"));
        EXPECT_TRUE(std::filesystem::exists(e.dir / "current_data/3.htm"));
    }
}

TEST(CurrentEntry, TheCatalogueFileFollowsEveryEditAtOnce)
{
    Engine e;
    e.app.m_nTipMask = 1 << kTipDeleteBranch;
    const std::filesystem::path file = e.dir / "current_data/dic_info.xml";
    e.cat().InsertEntry(L"第一章", kPosTopLast, true, false, L"");
    e.cat().InsertEntry(L"第二章", kPosTopLast, true, false, L"");
    for (int id : {1, 2})
        e.engine.WriteTextFile(L"p", e.Page(id), kEncodingUtf16Le);
    // No save and no close: the file on disk already names both entries.
    auto names = [&]
    {
        CBookSettings book;
        CTaskFile tasks;
        int count = 0;
        EXPECT_TRUE(ReadCatalogueXmlFile(Wide(file), Wide(e.dir), book, tasks, &count));
        std::wstring out;
        for (HTASKITEM t = tasks.GetFirstTask(); t; t = tasks.GetNextTask(t))
            out += tasks.GetTaskTitle(t) + L" ";
        return out;
    };
    EXPECT_EQ(names(), L"第一章 第二章 ");

    e.cat().SelectEntryItem(1);
    ASSERT_TRUE(e.engine.DeleteSelectedBranch());
    EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/1.htm"));
    EXPECT_EQ(names(), L"第二章 ") << "a crash now finds no entry without its page";

    e.cat().RenameEntry(2, L"新名");
    EXPECT_EQ(names(), L"新名 ");
    e.cat().SelectEntryItem(2);
    ASSERT_TRUE(e.engine.DeleteSelectedBranch());
    EXPECT_FALSE(std::filesystem::exists(file));
    // Only the catalogue file itself is in the folder: no temporary left over.
    for (const auto& entry : std::filesystem::directory_iterator(e.dir / "current_data"))
        EXPECT_EQ(entry.path().filename().string().rfind(".dic_info", 0), std::string::npos);
}

TEST(CurrentEntry, ALargeCatalogueIsWrittenOnceQuickChangesPause)
{
    Engine e;
    e.app.m_nTipMask = 1 << kTipDeleteBranch;
    const std::filesystem::path file = e.dir / "current_data/dic_info.xml";
    auto count = [&]
    {
        CBookSettings book;
        CTaskFile tasks;
        int n = 0;
        ReadCatalogueXmlFile(Wide(file), Wide(e.dir), book, tasks, &n);
        return n;
    };
    // An import: many entries in a row.
    for (int i = 0; i < kCatalogueWrittenAtOnce + 50; ++i)
        e.cat().InsertEntry(L"章", kPosTopLast, true, false, L"");
    EXPECT_LT(count(), e.cat().Count()) << "not rewritten for every one of them";
    ASSERT_EQ(e.shell.timers.count(kCatalogueSaveTimerId), 1u);
    const std::function<void()> tick = e.shell.timers[kCatalogueSaveTimerId];
    tick();
    EXPECT_EQ(count(), e.cat().Count());
    EXPECT_EQ(e.shell.timers.count(kCatalogueSaveTimerId), 0u);

    // A delete is written at once, large catalogue or not.
    e.cat().InsertEntry(L"新", kPosTopLast, true, false, L"");
    e.cat().SelectEntryItem(1);
    ASSERT_TRUE(e.engine.DeleteSelectedBranch());
    EXPECT_EQ(count(), e.cat().Count());
    EXPECT_EQ(e.shell.timers.count(kCatalogueSaveTimerId), 0u);
}

TEST(CurrentEntry, SwitchToSelectedEntrySavesTheShownPageAndLoadsTheNext)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    e.cat().SelectEntryItem(2);
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(1), 2);
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 0) << "a query changes nothing";

    e.engine.WriteTextFile(L"<p>二</p>\r\n\r\n\r\n<p>end</p>", e.Page(2), kEncodingAnsi);
    e.engine.m_nCurrentEntryId = 1;
    e.editor.html.shownPath = e.Page(1);
    e.editor.html.html = L"<p>edited 编辑 \U0001F600</p>\r\n\r\n\r\n<p>x</p>";
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 2);
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 2);
    EXPECT_EQ(e.ReadPage(e.Data("1.htm")), L"<p>edited 编辑 \U0001F600</p><p>x</p>");
    EXPECT_FALSE(std::filesystem::exists(e.Data("1.htm.saving")));
    ASSERT_EQ(e.editor.html.loaded.size(), 1u);
    EXPECT_EQ(e.editor.html.loaded[0].first, e.Page(2));
    EXPECT_EQ(e.editor.html.loaded[0].second, L"<p>二</p><p>end</p>");

    // The current entry selected again: written and loaded again.
    e.editor.html.html = L"<p>again</p>";
    e.engine.SwitchToSelectedEntry(0);
    EXPECT_EQ(e.ReadPage(e.Data("2.htm")), L"<p>again</p>");
    EXPECT_EQ(e.editor.html.loaded.back().second, L"<p>again</p>");

    // A current entry that was deleted gets no page written.
    e.engine.m_nCurrentEntryId = 7;
    e.engine.SwitchToSelectedEntry(0);
    EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/7.htm"));
}

// A page that cannot be written (here: a folder stands where the file goes;
// the same failure as a full disk) keeps the edit in the editor, its entry
// current and selected, and the user is told; once it can be written, the
// next switch writes it.
TEST(CurrentEntry, APageThatCannotBeWrittenStaysInTheEditor)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    e.engine.WriteTextFile(L"<p>two</p>", e.Page(2), kEncodingAnsi);
    std::filesystem::create_directories(e.Data("1.htm") / "blocked");
    e.engine.m_nCurrentEntryId = 1;
    e.editor.html.shownPath = e.Page(1);
    e.editor.html.html = L"<p>edited</p>";
    e.cat().SelectEntryItem(2);
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 1);
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 1);
    EXPECT_EQ(e.cat().FirstSelected(), 1);
    EXPECT_TRUE(e.editor.html.loaded.empty()) << "the next page did not replace the edit";
    ASSERT_EQ(e.shell.messages.size(), 1u);
    EXPECT_NE(e.shell.messages[0].find(L"没有写成"), std::wstring::npos);

    std::filesystem::remove_all(e.Data("1.htm"));
    e.cat().SelectEntryItem(2);
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 2);
    EXPECT_EQ(e.ReadPage(e.Data("1.htm")), L"<p>edited</p>");
    EXPECT_EQ(e.shell.messages.size(), 1u);
}

TEST(CurrentEntry, SwitchInSourceModeWebModeAndWithoutAnEditor)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    CTaskFile tasks;
    e.cat().GetTasks(tasks);
    e.cat().SelectEntryItem(2);
    e.WritePage(e.Data("2.htm"), L"<img src=\"images/b.png\">");

    // Source mode: pictures relative to the page folder point into it, both
    // in the saved page and in the one loaded.
    e.app.m_nEditorMode = 1;
    e.engine.m_nCurrentEntryId = 1;
    e.editor.source.pagePath = e.Page(1);
    e.editor.source.text = L"<img src=\"images/a.jpg\"><img src=\"/images/c.gif\">";
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 2);
    const std::wstring images = Wide(e.dir) + L"/current_data/images";
    EXPECT_EQ(e.ReadPage(e.Data("1.htm")),
              L"<img src=\"" + images + L"/a.jpg\"><img src=\"" + images + L"/c.gif\">");
    EXPECT_EQ(e.editor.source.text, L"<img src=\"" + images + L"/b.png\">");
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 2);

    // Web mode: the source address is shown, nothing saved, the current entry stays.
    e.app.m_nEditorMode = 2;
    e.cat().SelectEntryItem(1);
    e.editor.source.text = L"not saved";
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 1);
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 2);
    EXPECT_EQ(e.editor.webShown, std::vector<std::wstring>{L"S1"});
    EXPECT_EQ(e.ReadPage(e.Data("2.htm")), L"<img src=\"images/b.png\">");

    // No editor: nothing saved or loaded, but the entry becomes current.
    e.app.m_nEditorMode = 0;
    e.editor.open = false;
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 1);
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 1);
    EXPECT_TRUE(e.editor.html.loaded.empty());

    // A mode outside the three does nothing.
    e.app.m_nEditorMode = 5;
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 0);
}

// What the editor shows goes back into the page file at the next switch: a
// page past 400 KB is shown whole, in either editor, and saved whole.
TEST(CurrentEntry, SwitchShowsABigPageWholeAndSavesItWhole)
{
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        Engine e;
        e.app.m_nEditorMode = mode;
        cattest::Build(e.cat(), "1,2");
        // UTF-16 with a mark: 2 + 2 * 250000 bytes, over the 400,000 limit.
        const std::wstring page(250000, L'汉');
        e.WritePage(e.Data("2.htm"), page);
        e.cat().SelectEntryItem(2);
        e.engine.SwitchToSelectedEntry(0);
        EXPECT_TRUE((mode == 0 ? e.editor.html.html : e.editor.source.text) == page);
        e.cat().SelectEntryItem(1);
        e.engine.SwitchToSelectedEntry(0);
        EXPECT_TRUE(e.ReadPage(e.Data("2.htm")) == page);
        EXPECT_TRUE(e.shell.messages.empty());
    }
}

namespace
{

// `page`, which starts with the head `declaringHead`, as a page file holds
// it: the declaration names the file's UTF-16.
std::wstring SavedWithUtf16Meta(std::wstring page, const std::wstring& declaringHead)
{
    return page.replace(0, declaringHead.size(),
                        L"<html><head>\r\n<META http-equiv=\"Content-Type\" "
                        L"content=\"text/html; charset=utf-16\"></head><body>");
}

} // namespace

// Pages written elsewhere (another program's project, an outside editor)
// are shown in the encoding they declare, in either editor, after a switch
// as at the first showing; an edit saves the characters the page holds.
TEST(CurrentEntry, APageIsShownAndSavedInTheEncodingItDeclares)
{
    const std::wstring utf8Meta = L"<html><head><meta charset=\"utf-8\"></head><body>";
    const std::wstring gbkMeta = L"<html><head><meta http-equiv=\"Content-Type\" "
                                 L"content=\"text/html; charset=gbk\"></head><body>";
    struct Page
    {
        const char* name;
        std::wstring html;
        std::string bytes;
    };
    const std::wstring one = utf8Meta + L"<p>第一页 中文内容</p></body></html>";
    const std::wstring two = utf8Meta + L"<p>第二页 中文内容</p></body></html>";
    const std::wstring three = gbkMeta + L"<p>第三页 简体中文</p></body></html>";
    const std::wstring four = L"<p>第四页 带标记的 UTF-8</p>";
    const std::wstring five = L"<p>第五页 没有声明的 UTF-8</p>";
    const Page pages[] = {
        {"UTF-8 declared", one, plat::WideToUtf8(one)},
        {"UTF-8 declared, the next", two, plat::WideToUtf8(two)},
        {"GBK declared", three, plat::WideToMultiByte(three, plat::kCodePageGbk)},
        {"UTF-8 with its mark", four, "\xEF\xBB\xBF" + plat::WideToUtf8(four)},
        {"UTF-8 undeclared", five, plat::WideToUtf8(five)},
    };
    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        Engine e;
        e.app.m_nEditorMode = mode;
        cattest::Build(e.cat(), "1,2,3,4,5");
        for (int id = 1; id <= 5; ++id)
            WriteBytes(e.Data(std::to_string(id) + ".htm"), pages[id - 1].bytes);
        e.engine.m_nCurrentEntryId = 1;
        e.engine.ShowCurrentPage();
        auto shown = [&]() -> std::wstring&
        { return mode == 0 ? e.editor.html.html : e.editor.source.text; };
        if (mode == 0)
            shown() = one; // what the editor shows of the address it opened
        EXPECT_EQ(shown(), one);
        for (int id : {2, 3, 4, 5, 1})
        {
            SCOPED_TRACE(pages[id - 1].name);
            e.cat().SelectEntryItem(id);
            ASSERT_EQ(e.engine.SwitchToSelectedEntry(0), id);
            // Page 1 comes back as it was saved, naming the file's charset.
            EXPECT_EQ(shown(), id == 1 ? SavedWithUtf16Meta(pages[0].html, utf8Meta) : pages[id - 1].html);
            // One letter typed: the page is saved at the next switch.
            shown() += L"a";
        }
        // Every page was edited once, and saved whole with its characters;
        // a page that declared its charset now declares the file's.
        for (int id = 1; id <= 5; ++id)
        {
            SCOPED_TRACE(pages[id - 1].name);
            std::wstring back;
            ASSERT_TRUE(engine::ReadPageFile(e.Data(std::to_string(id) + ".htm"), &back));
            const std::wstring edited = pages[id - 1].html + (id == 1 ? L"" : L"a");
            EXPECT_EQ(back, id <= 2 ? SavedWithUtf16Meta(edited, utf8Meta)
                            : id == 3 ? SavedWithUtf16Meta(edited, gbkMeta)
                                      : edited);
        }
    }
}

TEST(CurrentEntry, SaveAndLoadTheCatalogueKeepsNumbersPagesAndTheNextNumber)
{
    Engine e;
    // Build by hand: add, rename, delete, move.
    CCatalogue& cat = e.cat();
    for (const wchar_t* title : {L"一", L"二", L"三", L"四"})
    {
        const int id = cat.InsertEntry(title, kPosTopLast, true, true, L"");
        e.engine.WriteTextFile(L"page " + std::to_wstring(id), e.Page(id), kEncodingUtf16Le);
    }
    cat.SelectEntryItem(3);
    cat.InsertEntry(L"三.1", kPosChildLast, true, false, L"http://example.org/");
    cat.RenameEntry(2, L"二 renamed");
    cat.SelectEntryItem(4);
    e.app.m_nTipMask = 1 << kTipDeleteBranch;
    e.engine.DeleteSelectedBranch();
    cat.SelectEntryItem(1);
    cat.DropSelection(3, kInsertFirst);
    EXPECT_EQ(cattest::Structure(cat), "2,3[1,5]");
    e.app.m_book.m_strBookName = L"书";
    EXPECT_EQ(e.engine.SaveCatalogueXmlFile(L"current_data/dic_info.xml"), kXmlWritten);

    // A fresh engine over the same folder.
    struct
    {
        CAppState app;
        FakeShell shell;
        FakeEditor editor;
    } other;
    CAppState& app = other.app;
    CBookEngine engine(app, other.shell, other.editor, Wide(e.dir));
    // Something open before (loaded, so that it writes no catalogue file).
    CTaskFile before;
    before.NewTask(L"old", nullptr, 1);
    engine.Catalogue().LoadTaskFile(before);
    engine.LoadCatalogueXml(L"current_data/dic_info.xml");
    const CCatalogue& loaded = engine.Catalogue();
    EXPECT_EQ(cattest::Structure(loaded), "2,3[1,5]");
    EXPECT_EQ(loaded.GetEntry(2)->title, L"二 renamed");
    EXPECT_EQ(loaded.GetEntry(5)->source, L"http://example.org/");
    EXPECT_EQ(loaded.GetNextEntryId(), 6);
    EXPECT_EQ(engine.GetEntryCount(), 4);
    EXPECT_EQ(app.m_book.m_strBookName, L"书");
    EXPECT_EQ(engine.m_nCurrentEntryId, 2);
    EXPECT_EQ(loaded.Anchor(), 2);
    EXPECT_EQ(loaded.FirstSelected(), 2);
    EXPECT_EQ(other.shell.postedCommands, std::vector<int>{ID_VIEW_EDITOR});
    EXPECT_EQ(other.shell.navigationPane, 0);
    EXPECT_TRUE(other.shell.enabled[other.shell.MainWindow()]);
    std::wstring text;
    engine.ReadPageText(&text, engine.EntryPagePath(1), kEncodingUtf16Le, 0, 0, true);
    EXPECT_EQ(text, L"page 1");
}

TEST(CurrentEntry, LoadingABrokenFileChangesNothing)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    e.app.m_book.m_strBookName = L"kept";
    e.engine.m_nCurrentEntryId = 2;
    WriteBytes(e.dir / "current_data/dic_info.xml", "<dic_root><dic_data");
    EXPECT_EQ(e.engine.LoadCatalogueXml(Wide(e.dir / "current_data/dic_info.xml")), 9);
    EXPECT_EQ(cattest::Structure(e.cat()), "1,2");
    EXPECT_EQ(e.app.m_book.m_strBookName, L"kept");
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 2);
    EXPECT_TRUE(e.shell.enabled[e.shell.MainWindow()]);
    EXPECT_TRUE(e.shell.postedCommands.empty());

    // A file without dic_root empties the catalogue and keeps the settings.
    WriteBytes(e.dir / "current_data/dic_info.xml", "<other/>");
    e.engine.LoadCatalogueXml(L"current_data/dic_info.xml");
    EXPECT_EQ(e.cat().Count(), 0);
    EXPECT_EQ(e.app.m_book.m_strBookName, L"kept");
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 0);
}

// Reading the shown page can run a newer switch (the editor's script call
// waits in a nested event loop): each page still goes into its own file, and
// the newer selection is the one shown.
TEST(CurrentEntry, ASwitchRunWhileThePageIsReadSavesEachPageToItsOwnFile)
{
    Engine e;
    cattest::Build(e.cat(), "1,2,3,4");
    for (int id = 1; id <= 4; ++id)
        e.engine.WriteTextFile(L"<p>page " + std::to_wstring(id) + L"</p>", e.Page(id), kEncodingAnsi);
    e.app.m_nEditorMode = 0;
    e.engine.m_nCurrentEntryId = 4;
    e.editor.html.shownPath = e.Page(4);
    e.editor.html.html = L"<p>page 4 edited</p>";
    e.cat().SelectEntryItem(1);
    e.editor.html.whileReading = [&]
    {
        e.cat().SelectEntryItem(2);
        e.engine.SwitchToSelectedEntry(0);
    };
    e.engine.SwitchToSelectedEntry(0);

    EXPECT_EQ(e.ReadPage(e.Page(4)), L"<p>page 4 edited</p>");
    EXPECT_EQ(e.ReadPage(e.Page(1)), L"<p>page 1</p>");
    EXPECT_EQ(e.ReadPage(e.Page(2)), L"<p>page 2</p>");
    EXPECT_EQ(e.engine.m_nCurrentEntryId, 2);
    ASSERT_FALSE(e.editor.html.loaded.empty());
    EXPECT_EQ(e.editor.html.loaded.back().first, e.Page(2));
}

// A page text is written only into the file it was loaded from, whatever the
// current entry says when the write comes: a page read for one entry never
// lands in another's file.
TEST(CurrentEntry, APageIsWrittenOnlyIntoTheFileItWasLoadedFrom)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    e.engine.WriteTextFile(L"<p>page 1</p>", e.Page(1), kEncodingAnsi);
    e.engine.WriteTextFile(L"<p>page 2</p>", e.Page(2), kEncodingAnsi);
    struct Case
    {
        const char* what;
        int entry;
        std::wstring loadedFrom;
        bool written;
    };
    const std::wstring page1 = e.Page(1);
    const Case cases[] = {
        {"its own file", 1, page1, true},
        {"the same file by another spelling", 1, Wide(e.dir / "current_data/./x/../1.htm"), true},
        {"another entry's file", 2, page1, false},
        {"a file of no entry", 1, Wide(e.dir / "current_data/9.htm"), false},
        {"a text of no file", 1, L"", false},
        {"an entry no longer in the catalogue", 7, Wide(e.dir / "current_data/7.htm"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::wstring text = L"<p>written for " + c.loadedFrom + L"</p>";
        EXPECT_EQ(e.engine.WriteEntryPage(c.entry, PageText{c.loadedFrom, text}), c.written);
        const std::wstring target = e.engine.EntryPagePath(c.entry);
        if (c.written)
            EXPECT_EQ(e.ReadPage(target), text);
        else
            EXPECT_NE(std::filesystem::exists(target) ? e.ReadPage(target) : L"", text);
    }
    EXPECT_EQ(e.ReadPage(e.Page(2)), L"<p>page 2</p>");
    EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/7.htm"));
    EXPECT_FALSE(std::filesystem::exists(e.dir / "current_data/9.htm"));

    // Through the switch: the view shows page 1's text while entry 2 is
    // current (a load overtaken in the view): entry 2's file keeps its page.
    e.engine.m_nCurrentEntryId = 2;
    e.editor.html.shownPath = page1;
    e.editor.html.html = L"<p>page 1 shown</p>";
    e.cat().SelectEntryItem(1);
    e.engine.SwitchToSelectedEntry(0);
    EXPECT_EQ(e.ReadPage(e.Page(2)), L"<p>page 2</p>");
    // The same in the source view.
    e.app.m_nEditorMode = 1;
    e.engine.m_nCurrentEntryId = 2;
    e.editor.source.pagePath = page1;
    e.editor.source.text = L"<p>page 1 in the source</p>";
    e.engine.SwitchToSelectedEntry(0);
    EXPECT_EQ(e.ReadPage(e.Page(2)), L"<p>page 2</p>");
}

// A page the editor gives back names the charset of the page file's bytes
// (UTF-16LE with its mark), and the style sheet it showed by this machine's
// address is the project's relative link again, so the project and its
// books carry no address of this machine.
TEST(CurrentEntry, ASavedPageNamesItsCharsetAndNoAddressOfThisMachine)
{
    Engine e;
    cattest::Build(e.cat(), "1,2");
    std::filesystem::create_directories(e.dir / "html");
    WriteBytes(e.dir / "html" / "style.css", "body { color: #222; }");
    e.engine.m_nCurrentEntryId = 1;
    e.editor.html.shownPath = e.Page(1);
    const std::wstring sheet = plat::PathToFileUrl(Wide(e.dir / "html" / "style.css"));
    e.editor.html.html = L"<html><head><meta charset=\"utf-8\">\n<link href=\"" + sheet +
                         L"\" type=\"text/css\" rel=\"stylesheet\"></head><body><div>改过 edited</div></body></html>";
    e.cat().SelectEntryItem(2);
    EXPECT_EQ(e.engine.SwitchToSelectedEntry(0), 2);
    const std::string bytes = ReadBytes(e.Data("1.htm"));
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring page = e.ReadPage(e.Data("1.htm"));
    EXPECT_NE(page.find(L"charset=utf-16\""), std::wstring::npos) << plat::WideToUtf8(page);
    EXPECT_EQ(page.find(L"utf-8"), std::wstring::npos) << plat::WideToUtf8(page);
    EXPECT_NE(page.find(L"<link href=\"styles/style.css\""), std::wstring::npos) << plat::WideToUtf8(page);
    EXPECT_EQ(page.find(Wide(e.dir)), std::wstring::npos) << plat::WideToUtf8(page);
    EXPECT_EQ(page.find(L"file:"), std::wstring::npos) << plat::WideToUtf8(page);
    EXPECT_NE(page.find(L"改过 edited"), std::wstring::npos);
    // The project's copy of the sheet stands beside the pages, as the link says.
    EXPECT_EQ(ReadBytes(e.dir / "current_data" / "styles" / "style.css"), "body { color: #222; }");
}
