// The engine's page processor entry points and the shell commands that run page
// jobs over the book: the search over current_data and the chapter font.
#include <gtest/gtest.h>
#include "platform/fs/PathGuard.h"

#include <filesystem>
#include <regex>

#include "folivo/engine/tests/EngineFixture.h"
#include "platform/fs/Path.h"

using namespace enginetest;
namespace fs = std::filesystem;

namespace
{

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t Count(const std::wstring& text, const std::wstring& what)
{
    size_t n = 0;
    for (size_t pos = text.find(what); pos != std::wstring::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

// The three search fixtures as current_data/1.htm .. 3.htm: "apple" twice in
// 1, not in 2, once in 3.
void CopySearchPages(EngineFixture& e)
{
    // copy_file throws when a source is missing, which fails the test at once. The target folder
    // must exist already; the fixture's constructor makes it.
    for (const char* name : {"1.htm", "2.htm", "3.htm"})
        fs::copy_file(TestData(std::string("search/") + name), e.Data(name));
}

} // namespace

TEST(PageProcessor, RunPageJobLoadsRelativePathsAndClosesTheDocument)
{
    EngineFixture e;
    e.WritePage(e.Data("7.htm"), L"<html><body><p>第一段</p><p>second</p></body></html>");
    std::wstring text;
    // The leading "./" is resolved against the engine's program folder, not the working directory
    // of the test. The job leaves its document loaded, so the processor can still be asked about
    // the page until ClosePageProcessor.
    EXPECT_TRUE(e.engine.RunPageJob(L"./current_data/7.htm", L"", L"", kJobPlainText, &text, 0));
    EXPECT_NE(text.find(L"第一段"), std::wstring::npos);
    EXPECT_NE(text.find(L"second"), std::wstring::npos);
    EXPECT_EQ(e.engine.PageProcessor().PageFileName(), L"7.htm");
    EXPECT_TRUE(e.engine.PageProcessor().HasDocument());

    EXPECT_TRUE(e.engine.ClosePageProcessor());
    EXPECT_FALSE(e.engine.PageProcessor().HasDocument());

    // Job 11: the text length as decimal text.
    std::wstring length;
    // The document was closed above, so this job has to load the page again, this time from an
    // absolute path. TextLength is compared while that document is still open.
    e.engine.RunPageJob(Wide(e.Data("7.htm")), L"", L"", kJobTextLength, &length, 0);
    EXPECT_EQ(length, std::to_wstring(e.engine.PageProcessor().TextLength()));
    EXPECT_GT(e.engine.PageProcessor().TextLength(), 0);
}

TEST(PageProcessor, PageJobsWriteThroughTheEngineAndHandBackDownloads)
{
    EngineFixture e;
    fs::copy_file(TestData("walks/picture.png"), e.Data("images/p.png"));
    // The picture's address is relative to the page, so it means current_data/images/p.png, the
    // file copied above.
    e.WritePage(e.Data("3.htm"),
                L"<html><head></head><body><img src=\"images/p.png\"><p>正文</p></body></html>");
    std::wstring result;
    std::vector<DownloadItem> downloads;
    // Job 8 writes the project page; fvb does not exist yet and is made.
    e.engine.RunPageJob(L"./current_data/3.htm", L"3", L"", kJobProjectPage, &result, 0,
                        &downloads);
    // The output keeps the page's file name but goes to fvb, so the source page in current_data is
    // not the file read here.
    const std::string written = ReadBytes(e.dir / "fvb" / "3.htm");
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(EngineFixture::ReadPage(e.dir / "fvb" / "3.htm").find(L"正文"), std::wstring::npos);

    // The one picture of the page becomes one download item. Its address is a file URL because the
    // picture is local, and its destination has to stay inside fvb/images.
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_TRUE(plat::IsFileUrl(downloads[0].address));
    EXPECT_TRUE(plat::IsPathInsideFolder(downloads[0].destination, Wide(e.dir / "fvb" / "images")));
    // Nothing is fetched by the job itself.
    EXPECT_FALSE(fs::exists(plat::ToFsPath(downloads[0].destination)));
}

TEST(SearchPages, SearchAppendsHitLinesReportsProgressAndClosesTheProcessor)
{
    EngineFixture e;
    CopySearchPages(e);
    // The current entry does not narrow this search, whose scope argument is 0; it decides which
    // page is opened again at the end.
    e.engine.m_nCurrentEntryId = 2;
    // A leftover line shows that a new search clears the bar: with it kept, the count below would
    // be 4 instead of 3.
    e.editor.results.lines = {L"hits of an earlier search"};

    // Request type 1 lists hits, scope 0 takes in the whole of current_data, and the last
    // argument, the editing job, is 0 because nothing is edited.
    EXPECT_EQ(e.engine.SearchPages(L"apple", L"", 1, 0, 0), 1);

    EXPECT_EQ(e.editor.results.shown, 1);
    // One line is added per page, also for a page without hits, so the index of a line follows the
    // order of the pages: 0 for 1.htm, 1 for the empty line of 2.htm, 2 for 3.htm.
    ASSERT_EQ(e.editor.results.lines.size(), 3u);
    const std::wstring& first = e.editor.results.lines[0];
    EXPECT_NE(first.find(L" pos:1,1.htm -- "), std::wstring::npos) << plat::WideToUtf8(first);
    EXPECT_NE(first.find(L" pos:2,1.htm -- "), std::wstring::npos);
    EXPECT_NE(first.find(L"found items count: 2 in file - 1.htm"), std::wstring::npos);
    EXPECT_TRUE(e.editor.results.lines[1].empty());
    EXPECT_NE(e.editor.results.lines[2].find(L" pos:1,3.htm -- "), std::wstring::npos);
    EXPECT_EQ(Count(e.editor.results.lines[2], L" pos:"), 1u);

    // The opening state carries the number of pages, here 3. Progress then counts finished pages,
    // with or without hits, and the closing state has 1 and 0.
    const std::vector<std::string> expected = {"state 0 3", "progress 1", "progress 2",
                                               "progress 3", "state 1 0"};
    EXPECT_EQ(e.shell.jobMessages, expected);
    // timersSet keeps the ids after KillTimer while timers drops them, so the two checks together
    // show that the timer was started once and then stopped.
    EXPECT_EQ(e.shell.timersSet, std::vector<unsigned>{kSearchTimerId});
    EXPECT_TRUE(e.shell.timers.empty()); // killed again
    EXPECT_FALSE(e.engine.PageProcessor().HasDocument());
    // The current page is shown again.
    ASSERT_EQ(e.editor.html.opened.size(), 1u);
    EXPECT_EQ(e.editor.html.opened[0], plat::PathToFileUrl(Wide(e.Data("2.htm"))));
}

TEST(SearchPages, ScopeLimitsTheSearchToTheCurrentEntrysPage)
{
    EngineFixture e;
    CopySearchPages(e);
    e.engine.m_nCurrentEntryId = 3;
    e.engine.SearchPages(L"apple", L"", 1, 1, 0);
    // Page 1 also holds "apple", so a single line naming 3.htm shows that the scope was applied.
    ASSERT_EQ(e.editor.results.lines.size(), 1u);
    EXPECT_NE(e.editor.results.lines[0].find(L"3.htm"), std::wstring::npos);
    const std::vector<std::string> expected = {"state 0 1", "progress 1", "state 1 0"};
    EXPECT_EQ(e.shell.jobMessages, expected);

    // A current entry without a page: nothing to search.
    e.shell.jobMessages.clear();
    // There is no 9.htm. The search still returns 1 and sends both state messages, with a page
    // count of 0 and no progress between them.
    e.engine.m_nCurrentEntryId = 9;
    EXPECT_EQ(e.engine.SearchPages(L"apple", L"", 1, 1, 0), 1);
    EXPECT_EQ(e.shell.jobMessages, (std::vector<std::string>{"state 0 0", "state 1 0"}));
}

TEST(SearchPages, PagesInSubfoldersAreSearchedInNameOrder)
{
    EngineFixture e;
    CopySearchPages(e);
    fs::create_directories(e.Data("chm_temp1/part"));
    fs::copy_file(TestData("search/1.htm"), e.Data("chm_temp1/part/a.htm"));
    fs::copy_file(TestData("search/3.htm"), e.Data("chm_temp1/3.htm"));

    EXPECT_EQ(e.engine.SearchPages(L"apple", L"", 1, 0, 0), 1);
    ASSERT_EQ(e.editor.results.lines.size(), 5u);
    EXPECT_NE(e.editor.results.lines[3].find(L"chm_temp1/3.htm"), std::wstring::npos);
    EXPECT_NE(e.editor.results.lines[4].find(L" pos:2,chm_temp1/part/a.htm -- "),
              std::wstring::npos)
        << plat::WideToUtf8(e.editor.results.lines[4]);
    EXPECT_EQ(e.shell.jobMessages.front(), "state 0 5");
    EXPECT_EQ(e.shell.jobMessages.back(), "state 1 0");

    // Without a results bar a listing search sends no job message.
    e.shell.jobMessages.clear();
    // Closing the fake editor makes its Find methods return null, the results bar among them. The
    // search then gives up with -1 before it starts a job or a timer.
    e.editor.open = false;
    EXPECT_EQ(e.engine.SearchPages(L"apple", L"", 1, 0, 0), -1);
    EXPECT_TRUE(e.shell.jobMessages.empty());
    EXPECT_TRUE(e.shell.timers.empty());
}

TEST(SearchPages, OtherRequestTypesRunTheChosenEditingJobWithoutResults)
{
    EngineFixture e;
    CopySearchPages(e);
    // Job 2: plain replace in every page.
    EXPECT_EQ(e.engine.SearchPages(L"apple", L"pear", 0, 0, 2), 1);
    EXPECT_EQ(e.editor.results.shown, 0);
    EXPECT_TRUE(e.editor.results.lines.empty());
    // 2.htm is left out because it holds no "apple" and so gains no "pear".
    for (const char* name : {"1.htm", "3.htm"})
    {
        SCOPED_TRACE(name);
        const std::wstring page = EngineFixture::ReadPage(e.Data(name));
        EXPECT_EQ(page.find(L"apple"), std::wstring::npos);
        EXPECT_NE(page.find(L"pear"), std::wstring::npos);
    }
    // The Chinese text of the page must come through the rewrite unchanged.
    EXPECT_NE(EngineFixture::ReadPage(e.Data("3.htm")).find(L"苹果"), std::wstring::npos);
    EXPECT_FALSE(e.engine.PageProcessor().HasDocument());
}

TEST(ApplyFontToChapter, WrapsTheBodyOnceInTheMarkedFont)
{
    EngineFixture e;
    e.WritePage(e.Data("4.htm"), L"<html><body><p>章节</p></body></html>");
    // The first call wraps the body in a font element that carries a mark; the second finds the
    // mark and replaces the style instead of nesting another element.
    EXPECT_TRUE(e.engine.ApplyFontToChapter(Wide(e.Data("4.htm")), L"font-size:18px;"));
    EXPECT_TRUE(e.engine.ApplyFontToChapter(Wide(e.Data("4.htm")), L"color:red;"));
    const std::wstring page = EngineFixture::ReadPage(e.Data("4.htm"));
    // Tags and styles may be written back in either case, so the searches for them use a lowered
    // copy. The page itself is kept for the failure output and the text check.
    const std::wstring lower = [&]
    {
        std::wstring l = page;
        for (wchar_t& c : l)
            c = static_cast<wchar_t>(std::towlower(c));
        return l;
    }();
    // Nested wrapping would give 2 here. The old font size must also be gone, as the new style
    // replaces the earlier one rather than adding to it.
    EXPECT_EQ(Count(lower, L"<font"), 1u) << plat::WideToUtf8(page);
    EXPECT_EQ(Count(lower, L"folivo:true"), 1u);
    EXPECT_NE(lower.find(L"color:red"), std::wstring::npos);
    EXPECT_EQ(lower.find(L"font-size:18px"), std::wstring::npos);
    EXPECT_NE(page.find(L"章节"), std::wstring::npos);
}
