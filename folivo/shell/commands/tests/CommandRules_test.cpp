// The main frame's rules without a window: the entry text of the import
// batch, the inserted page text, the job gauge, the site addresses, the
// make-kind and new-book dispatch, dropped files and restore defaults.
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"
#include "folivo/shell/wizard/PageSets.h"

#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using namespace folivo;

// Only the first mark splits, so a later one stays in the source: a-|b-|c gives the name a and the
// source b-|c. An empty name becomes "no name". Text without a mark returns false and leaves both
// strings empty.
TEST(CommandRules, EntryTextSplitsAtTheFirstMark)
{
    const struct
    {
        const wchar_t* text;
        bool added;
        const wchar_t* name;
        const wchar_t* source;
    } cases[] = {
        {L"第1章-|/books/a.txt", true, L"第1章", L"/books/a.txt"},
        {L"-|https://example.com/1.htm", true, L"no name", L"https://example.com/1.htm"},
        {L"a-|b-|c", true, L"a", L"b-|c"},
        {L"no mark", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "text " << c.text);
        std::wstring name, source;
        EXPECT_EQ(SplitEntryText(c.text, name, source), c.added);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(source, c.source);
    }
}

// The order matters: escaping after the breaks were added would turn each new <br> into visible
// text. A newline keeps its character and gets the <br> behind it, so "d\n" becomes "d\n<br>".
TEST(CommandRules, InsertedTextIsEscapedBeforeTheBreaks)
{
    EXPECT_EQ(InsertedTextHtml(L"a<b>&c\nd\n"), L"a&lt;b&gt;&amp;c\n<br>d\n<br>");
    EXPECT_EQ(InsertedTextHtml(L"<script>x</script>"), L"&lt;script&gt;x&lt;/script&gt;");
    EXPECT_EQ(InsertedTextHtml(L"中文"), L"中文");
}

// The range is twice the first count unless that is zero, then twice the second: 3 and 7 give 6, 0
// and 7 give 14. Two zeros give an empty range.
TEST(CommandRules, JobGaugeCountsQueuedItemsFirst)
{
    EXPECT_EQ(JobGaugeRange(0, 7), 14);
    EXPECT_EQ(JobGaugeRange(3, 7), 6);
    EXPECT_EQ(JobGaugeRange(0, 0), 0);
}

TEST(CommandRules, SiteAddressesEncodeTheirValues)
{
    const std::wstring site = L"https://www.example.cn";
    SiteSession s;
    s.jump_format = site + L"/ebook/jumpAction.do;jsessionid=%s?continue=";
    // These values would change an address if they went in raw: the slashes in 12/../3 would add
    // path steps. Encoded they become 12%2F..%2F3 and S%201%26x, and 我 becomes its UTF-8 bytes,
    // %E6%88%91.
    s.session_id = L"S 1&x";
    s.vu_seq_id = L"12/../3";
    s.blog_name = L"我 blog";
    const std::wstring jump = site + L"/ebook/jumpAction.do;jsessionid=S%201%26x?continue=";
    // The home page and the personal pages go through the jump address with the session id; the
    // forum, feedback and help pages are reached directly. A command that is no site page, here
    // ID_OPTIONS, gives an empty address.
    const struct
    {
        int command;
        std::wstring address;
    } cases[] = {
        {ID_SITE_HOME, jump + site + L"/ebook/index.html"},
        {ID_GOTO_SITE, jump + site + L"/ebook/index.html"},
        {ID_SITE_FORUM, site + L"/bbs/"},
        {ID_FEEDBACK, site + L"/ebook/bugreport.jsp"},
        {ID_HELP_TOPICS, site + L"/help/index.html"},
        {ID_MY_HOMEPAGE, jump + site + L"/ebook/authorhome_index_12%2F..%2F3.jsp"},
        {ID_MY_BLOG, jump + site + L"/blog/hi/%E6%88%91%20blog"},
        {ID_OPTIONS, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(SiteCommandAddress(c.command, s, site), c.address);
    }
    // Logged out: the welcome page and the blog index, with an empty session id.
    s.session_id.clear();
    s.blog_name.clear();
    // vu_seq_id still has its value here, so the welcome page is not the result of an empty
    // vu_seq_id.
    const std::wstring empty = site + L"/ebook/jumpAction.do;jsessionid=?continue=";
    EXPECT_EQ(SiteCommandAddress(ID_MY_HOMEPAGE, s, site),
              empty + site + L"/ebook/authorhome_welcome.jsp");
    EXPECT_EQ(SiteCommandAddress(ID_MY_BLOG, s, site), empty + site + L"/blog/");
}

namespace
{
enum WizardEnd
{
    Cancelled,
    EndsInMake,
    ModeKept,
};
} // namespace

// With entries the command sets the kind and runs the make step, without the wizard. With none it
// runs the wizard in the kind's mode, and a cancelled wizard leaves no kind behind. Direct upload
// differs in two ways: a wizard that ends in make leaves BOOK_NONE, and uploadNow runs only if the
// mode was kept and the upload type is 0.
TEST(CommandRules, MakeKindDispatch)
{
    const struct
    {
        int command;
        int entries;
        WizardEnd end;
        int uploadType;
        bool wizardRuns, makeRuns, uploads;
        int kindAfter;
    } cases[] = {
        // Entries: the kind is set before the make command runs.
        {ID_MAKE_PDF, 3, ModeKept, 0, false, true, false, BOOK_PDF},
        {ID_DIRECT_UPLOAD, 3, ModeKept, 0, false, true, false, BOOK_DIRECT_UPLOAD},
        // Empty catalogue: the wizard in the kind's mode.
        {ID_MAKE_PDF, 0, Cancelled, 0, true, false, false, BOOK_NONE},
        {ID_MAKE_PDF, 0, EndsInMake, 0, true, false, false, BOOK_PDF},
        {ID_MAKE_PDF, 0, ModeKept, 0, true, false, false, BOOK_PDF},
        {ID_MAKE_BLOG, 0, ModeKept, 0, true, false, false, BOOK_BLOG},
        {ID_DIRECT_UPLOAD, 0, Cancelled, 0, true, false, false, BOOK_NONE},
        {ID_DIRECT_UPLOAD, 0, EndsInMake, 0, true, false, false, BOOK_NONE},
        {ID_DIRECT_UPLOAD, 0, ModeKept, 0, true, false, true, BOOK_DIRECT_UPLOAD},
        {ID_DIRECT_UPLOAD, 0, ModeKept, 1, true, false, false, BOOK_DIRECT_UPLOAD},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " entries " << c.entries
                                        << " end " << c.end << " upload type " << c.uploadType);
        CFolivoAppState app;
        // Starting from BOOK_NONE, a row that expects BOOK_NONE shows that no kind was left set.
        app.m_book.m_nBookKind = BOOK_NONE;
        app.m_currentRecord.upload_type = c.uploadType;
        bool wizardRan = false, makeRan = false, uploaded = false;
        int wizardMode = -1;
        MakeKindSteps steps;
        steps.entryCount = [&] { return c.entries; };
        steps.runMake = [&] { makeRan = true; };
        steps.runWizard = [&](int& mode)
        {
            wizardRan = true;
            // Noted before the mode is changed below, since the check at the end is about the mode
            // the command passed in.
            wizardMode = mode;
            if (c.end == EndsInMake)
                mode = WIZ_MAKE;
            return c.end != Cancelled;
        };
        steps.uploadNow = [&] { uploaded = true; };
        RunMakeKindCommand(app, c.command, steps);
        EXPECT_EQ(wizardRan, c.wizardRuns);
        EXPECT_EQ(makeRan, c.makeRuns);
        EXPECT_EQ(uploaded, c.uploads);
        EXPECT_EQ(app.m_book.m_nBookKind, c.kindAfter);
        // If the wizard did not run, wizardMode is still -1 and there is nothing to compare.
        if (wizardRan)
        {
            EXPECT_EQ(wizardMode, c.command == ID_MAKE_PDF    ? WIZ_MAKE_PDF
                                  : c.command == ID_MAKE_BLOG ? WIZ_MAKE_BLOG
                                                              : WIZ_DIRECT_UPLOAD);
        }
    }
}

// The two waiting files are imported only if the wizard finishes and the book has a name, but they
// are cleared in every row, so a given-up wizard leaves none for the next book. The save question
// depends on the entries alone.
TEST(CommandRules, NewBookTakesThePendingFilesOnlyWithABookName)
{
    const struct
    {
        int entries;
        bool finished;
        const wchar_t* bookName;
        bool asks, imports;
    } cases[] = {
        {0, true, L"书", false, true},
        {2, true, L"书", true, true},
        {0, true, L"", false, false},
        {0, false, L"书", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.entries << c.finished);
        CFolivoAppState app;
        app.m_currentRecord.upload_type = 1;
        app.WithShared([](CFolivoAppState::Shared& s)
                       { s.m_pendingFiles = {L"/a.txt", L"/b.txt"}; });
        // -1 means the question was never asked; when it is asked, it carries tip 2.
        int askedTip = -1;
        std::vector<std::wstring> imported;
        NewBookSteps steps;
        steps.entryCount = [&] { return c.entries; };
        steps.askSave = [&](int tip) { askedTip = tip; };
        steps.runWizard = [&](int& mode)
        {
            EXPECT_EQ(mode, WIZ_NEW_BOOK);
            // The name is set even in the row where the wizard does not finish, so that row shows
            // that a name alone does not start the import.
            app.m_book.m_strBookName = c.bookName;
            return c.finished;
        };
        // The wizard leaves the mode at WIZ_NEW_BOOK here, so a call to the upload step fails the
        // test.
        steps.uploadNow = [] { ADD_FAILURE() << "no direct upload"; };
        steps.importFiles = [&](std::vector<std::wstring>& files) { imported = files; };
        RunNewBookCommand(app, steps);
        EXPECT_EQ(askedTip, c.asks ? 2 : -1);
        EXPECT_EQ(imported.size(), c.imports ? 2u : 0u);
        EXPECT_FALSE(app.HasPendingFiles()) << "emptied in every case";
    }
}

// A drop without a book name returns false, tells the user, runs the new-book step once and leaves
// the files pending, where RunNewBookCommand can pick them up. With a name the files go straight
// to the import.
TEST(CommandRules, DroppedFilesWaitForABookName)
{
    CFolivoAppState app;
    std::vector<std::wstring> told, imported;
    int wizards = 0, folders = 0;
    DropSteps steps;
    steps.makeDataFolder = [&] { ++folders; };
    steps.tell = [&](const std::wstring& text) { told.push_back(text); };
    steps.runNewBook = [&] { ++wizards; };
    // Appends instead of replacing, so a file handed over twice would show up twice in the
    // comparison below.
    steps.importFiles = [&](std::vector<std::wstring>& files)
    { imported.insert(imported.end(), files.begin(), files.end()); };

    EXPECT_FALSE(DropFiles(app, {L"/x/a.txt"}, steps));
    EXPECT_EQ(told, std::vector<std::wstring>{L"请先设置好书籍基本信息"});
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(app.TakePendingFiles(), std::vector<std::wstring>{L"/x/a.txt"});
    EXPECT_TRUE(imported.empty());

    // With a name, each drop hands over its files once.
    app.m_book.m_strBookName = L"书";
    EXPECT_TRUE(DropFiles(app, {L"/x/a.txt", L"/x/dir"}, steps));
    EXPECT_TRUE(DropFiles(app, {L"/x/b.txt"}, steps));
    EXPECT_EQ(imported, (std::vector<std::wstring>{L"/x/a.txt", L"/x/dir", L"/x/b.txt"}));
    EXPECT_FALSE(app.HasPendingFiles());
    // The data folder step runs for each of the three drops, including the first one, which
    // imported nothing.
    EXPECT_EQ(folders, 3);

    // A pipe and an endless device behind a link are said no to; the file
    // dropped with them goes on.
    const fs::path dir = testfolder::FreshTestDir();
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    // The link's name ends in .txt like a text file's, so only a look at what it leads to can tell
    // them apart.
    fs::create_symlink("/dev/zero", dir / "zero.txt");
    std::ofstream(dir / "c.txt") << "c";
    imported.clear();
    told.clear();
    const auto path = [&](const char* name) { return plat::FromFsPath(dir / name); };
    EXPECT_TRUE(DropFiles(app, {path("pipe.txt"), path("c.txt"), path("zero.txt")}, steps));
    EXPECT_EQ(imported, std::vector<std::wstring>{path("c.txt")});
    // An ASSERT, because the next line reads told[0]. Two messages for three files: one for each
    // refused file, none for c.txt.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find(L"pipe.txt”不是普通文件"), std::wstring::npos);
    // With nothing left to import the drop returns false, and the list keeps its one file from the
    // drop before.
    EXPECT_FALSE(DropFiles(app, {path("pipe.txt")}, steps));
    EXPECT_EQ(imported.size(), 1u);
    fs::remove_all(dir);
}

// The steps form a chain in which each one depends on the last: confirm, then save if there are
// entries, then the discard question if the save returned false. In the row 3, true, false, true
// the save fails, the discard is agreed to and the restart goes ahead; with the last value false
// it does not.
TEST(CommandRules, RestoreDefaultsOnlyAfterASaveOrAConfirmedDiscard)
{
    const struct
    {
        int entries;
        bool ok, saved, discard;
        bool restarts, saveRuns, discardAsked;
    } cases[] = {
        {0, true, false, false, true, false, false},
        {0, false, false, false, false, false, false},
        {3, true, true, false, true, true, false},
        {3, true, false, true, true, true, true},
        {3, true, false, false, false, true, true},
        {3, false, true, true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.entries << c.ok << c.saved << c.discard);
        CFolivoAppState app;
        std::wstring shown;
        bool saveRan = false, discardAsked = false;
        RestoreSteps steps;
        steps.entryCount = [&] { return c.entries; };
        steps.confirm = [&](const std::wstring& text)
        {
            shown = text;
            return c.ok;
        };
        steps.save = [&]
        {
            saveRan = true;
            return c.saved;
        };
        steps.confirmDiscard = [&](const std::wstring&)
        {
            discardAsked = true;
            return c.discard;
        };
        EXPECT_EQ(RunRestoreDefaults(app, steps), c.restarts);
        EXPECT_EQ(saveRan, c.saveRuns);
        EXPECT_EQ(discardAsked, c.discardAsked);
        // The close question is switched off only together with a restart; after any refusal it
        // has to stay on, as the user goes on working with the same content.
        EXPECT_EQ(app.m_bAskSaveAtClose, !c.restarts);
        // The question speaks of saving the present content only if the catalogue has entries.
        EXPECT_EQ(shown.find(L"保存您现在的内容") != std::wstring::npos, c.entries > 0);
    }
}
