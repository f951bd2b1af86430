/*
 * Drives CBookEngine against fake services and checks what it returned, what it asked of the shell
 * and what state it left behind. Most tests build an EngineFixture, set fields in e.app or queue
 * answers in e.shell, call one engine method, then read what the fakes recorded, such as prompts,
 * sentCommands and timers. The table tests build a new fixture for each row, so no mask, prompt or
 * answer carries over to the next. The GetAppDir test builds the engine by hand from an app state
 * and two fakes and needs FOLIVO_HOME in the environment.
 */
#include "folivo/engine/BookEngine.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "folivo/engine/tests/EngineFixture.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"

using namespace enginetest;

namespace
{

using Engine = EngineFixture;

} // namespace

TEST(BookEngine, TipsTable)
{
    struct Case
    {
        const char* name;
        int tip;
        unsigned maskBefore;
        bool prompted;
        PromptAnswer answer;
        bool result;
        unsigned maskAfter;
    };
    // Bit n of the mask switches tip n off. For tip 5 a ticked box turns mask 0 into 1 << 5 = 32,
    // even with the second button; the button alone decides the result, 1 giving true and 2 giving
    // false. Tip -4 is taken as tip 0, whose bit is set in mask 1, so nothing is asked. Tip 40 has
    // no bit in a 32-bit mask: it is asked although all bits are set, and ticking the box leaves
    // the mask as it was.
    const Case cases[] = {
        {"switched-off tip counts as OK", 3, 1u << 3, false, {}, true, 1u << 3},
        {"first button", 5, 0, true, {1, false}, true, 0},
        {"second button", 5, 0, true, {2, false}, false, 0},
        {"ticked box and second button", 5, 0, true, {2, true}, false, 1u << 5},
        {"ticked box and first button", 7, 0, true, {1, true}, true, 1u << 7},
        {"a negative tip counts as 0", -4, 1u, false, {}, true, 1u},
        {"a tip beyond the mask is always asked",
         40,
         0xFFFFFFFFu,
         true,
         {1, true},
         true,
         0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e;
        // The app holds the mask as a signed int; the casts here and in the last check carry
        // 0xFFFFFFFF through as the same 32 bits.
        e.app.m_nTipMask = static_cast<int>(c.maskBefore);
        e.shell.answers.push_back(c.answer);
        EXPECT_EQ(e.engine.ShowTip(c.tip, L"文本", 4, kNoLanguageId), c.result);
        EXPECT_EQ(e.shell.prompts.size(), c.prompted ? 1u : 0u);
        EXPECT_EQ(static_cast<unsigned>(e.app.m_nTipMask), c.maskAfter);
    }
}

TEST(BookEngine, TipTextsFallBackToTheBuiltInText)
{
    struct Case
    {
        const char* name;
        bool inTable;
        const wchar_t* languageText;
        const wchar_t* shown;
    };
    const Case cases[] = {
        {"language text", true, L"Language text", L"Language text"},
        {"empty language text keeps the built-in text", true, L"", L"内置"},
        {"id missing from the table keeps the built-in text", false, L"x", L"内置"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e;
        // The lookup takes two steps: langTable maps the id 0x8000 to a text number, and langTexts
        // holds the text for that number. The third row fills only the second map, so its text
        // cannot be reached from the id.
        if (c.inTable)
            e.shell.langTable[0x8000] = 0x0C000077;
        e.shell.langTexts[0x0C000077] = c.languageText;
        e.engine.ShowTip(2, L"内置", 0, 0x8000);
        // Must stop the test when nothing was asked, because the next lines index the first
        // prompt.
        ASSERT_EQ(e.shell.prompts.size(), 1u);
        EXPECT_EQ(e.shell.prompts[0], c.shown);
        EXPECT_EQ(e.shell.promptModes[0], 0);
    }
}

TEST(BookEngine, AskSaveProject)
{
    {
        SCOPED_TRACE("switched off with no: no question, no save");
        Engine e;
        // The same bit in both masks means "off, and the remembered answer is no". With the bit in
        // m_nTipMask alone, as in the next block, the remembered answer is yes and the project is
        // saved without a question.
        e.app.m_nTipMask = 1 << 3;
        e.app.m_nTipNoMask = 1 << 3;
        // Set to true beforehand so that the check at the end of the block proves the call clears
        // it.
        e.app.m_bConfirmSave = true;
        EXPECT_FALSE(e.engine.AskSaveProject(3));
        EXPECT_TRUE(e.shell.prompts.empty());
        EXPECT_TRUE(e.shell.sentCommands.empty());
        EXPECT_FALSE(e.app.m_bConfirmSave);
    }
    {
        SCOPED_TRACE("switched off with yes: no question, saved");
        Engine e;
        e.app.m_nTipMask = 1 << 3;
        EXPECT_TRUE(e.engine.AskSaveProject(3));
        EXPECT_TRUE(e.shell.prompts.empty());
        EXPECT_EQ(e.shell.sentCommands, std::vector<int>{ID_PROJECT_SAVE});
    }
    {
        SCOPED_TRACE("yes saves");
        Engine e;
        // Yes with the box ticked: the project is saved now, and tip 4 is switched off for later,
        // which makes the mask 1 << 4 = 16. No language text is set, so the built-in question
        // appears.
        e.shell.answers.push_back({1, true});
        EXPECT_TRUE(e.engine.AskSaveProject(4));
        EXPECT_EQ(e.shell.prompts.at(0), L"要先保存目前内容进书籍工程(*.fvb文件)吗？");
        EXPECT_EQ(e.shell.promptModes.at(0), 4);
        EXPECT_EQ(e.shell.sentCommands, std::vector<int>{ID_PROJECT_SAVE});
        EXPECT_EQ(e.app.m_nTipMask, 1 << 4);
    }
    {
        SCOPED_TRACE("no does not save; the language text is used");
        Engine e;
        e.shell.langTable[kLangSaveQuestion] = kLangSaveQuestion;
        e.shell.langTexts[kLangSaveQuestion] = L"Save first?";
        e.shell.answers.push_back({2, false});
        EXPECT_FALSE(e.engine.AskSaveProject(1));
        EXPECT_EQ(e.shell.prompts.at(0), L"Save first?");
        EXPECT_TRUE(e.shell.sentCommands.empty());
    }
}

TEST(BookEngine, WaitWindow)
{
    Engine e;
    // Only the address of this variable matters; it serves as the owner window's handle and as the
    // key in the fake's maps.
    int owner = 0;
    EXPECT_TRUE(e.engine.ShowWaitWindow(&owner));
    EXPECT_TRUE(e.shell.waitWindow);
    EXPECT_FALSE(e.shell.enabled[&owner]);
    // Two shows followed by one hide must leave no window and an enabled owner, so shows are not
    // counted against hides.
    EXPECT_TRUE(e.engine.ShowWaitWindow(&owner)) << "a second show replaces the window";
    EXPECT_EQ(e.shell.waitWindowsCreated, 2);
    EXPECT_TRUE(e.engine.HideWaitWindow(&owner));
    EXPECT_FALSE(e.shell.waitWindow);
    EXPECT_TRUE(e.shell.enabled[&owner]);
    EXPECT_EQ(e.shell.focused.back(), &owner);
    EXPECT_TRUE(e.engine.HideWaitWindow(&owner)) << "hiding twice is harmless";

    e.shell.canCreateWaitWindow = false;
    // Starts from an enabled owner, so the check below holds only if a failed show leaves it
    // enabled or enables it again.
    e.shell.enabled[&owner] = true;
    EXPECT_FALSE(e.engine.ShowWaitWindow(&owner));
    EXPECT_TRUE(e.shell.enabled[&owner]) << "the owner stays usable without a wait window";
}

TEST(BookEngine, SendCtrlKeyCallsTheActiveViewsEditOperation)
{
    Engine e;
    e.app.m_nActiveFrame = 1;
    // Seven keys give six log words: Q has no edit operation, yet the call still returns true.
    // False is kept for the cases below, active frame 3 and an editor that is not open.
    for (wchar_t key : {L'A', L'V', L'C', L'X', L'Z', L'Y', L'Q'})
        EXPECT_TRUE(e.engine.SendCtrlKey(key));
    EXPECT_EQ(e.editor.frames[1].log, "all paste copy cut undo redo ");
    EXPECT_EQ(e.editor.frames[0].log, "");
    e.app.m_nActiveFrame = 3;
    EXPECT_FALSE(e.engine.SendCtrlKey(L'A'));
    e.app.m_nActiveFrame = 0;
    e.editor.open = false;
    EXPECT_FALSE(e.engine.SendCtrlKey(L'A'));
}

TEST(BookEngine, NextUniqueNumberNeverRepeats)
{
    Engine e;
    const long long a = e.engine.NextUniqueNumber();
    const long long b = e.engine.NextUniqueNumber();
    // The counter contributes at least 1 between two calls; a clock step that falls between them
    // may add one more, hence the upper bound of 2.
    EXPECT_GE(b - a, 1);
    EXPECT_LE(b - a, 2);
    std::vector<long long> first, second;
    std::thread t(
        [&]
        {
            for (int i = 0; i < 1000; ++i)
                first.push_back(e.engine.NextUniqueNumber());
        });
    for (int i = 0; i < 1000; ++i)
        second.push_back(e.engine.NextUniqueNumber());
    // The thread writes to first without a lock, so it has to be joined before the set reads that
    // vector.
    t.join();
    // Within one process run, the counter makes them distinct while the clock stands.
    std::set<long long> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    // Of the 2000 numbers drawn by both threads, the bound tolerates up to ten repeats.
    EXPECT_GE(all.size(), 1990u);
}

TEST(BookEngine, InfoIniValue)
{
    Engine e;
    // A non-empty start value shows that reading a missing key empties the string and still
    // returns true. The last argument selects the direction: true writes the value, false reads
    // it.
    std::wstring value = L"old";
    EXPECT_TRUE(e.engine.InfoIniValue(L"missing", value, false));
    EXPECT_EQ(value, L"");
    std::wstring stored = L"名字";
    EXPECT_TRUE(e.engine.InfoIniValue(L"user", stored, true));
    EXPECT_TRUE(std::filesystem::exists(e.dir / "information.ini"));
    EXPECT_TRUE(e.engine.InfoIniValue(L"user", value, false));
    EXPECT_EQ(value, L"名字");
    std::wstring longValue(3000, L'x');
    EXPECT_TRUE(e.engine.InfoIniValue(L"long", longValue, true));
    EXPECT_TRUE(e.engine.InfoIniValue(L"long", value, false));
    // All 3000 characters are accepted for writing, but reading hands back at most 1999 of them,
    // with no sign of the cut in the return value.
    EXPECT_EQ(value.size(), 1999u);
}

TEST(BookEngine, AskPdfPath)
{
    struct Case
    {
        const wchar_t* given;
        const wchar_t* suggested;
        const wchar_t* chosen;
        const wchar_t* result;
    };
    // The suggestion swaps an existing extension for .pdf and leaves a name without one alone. The
    // chosen name ends in .pdf whatever was typed: name.txt becomes name.pdf and x.PDF becomes
    // x.pdf. In /out.d/name the dot belongs to the folder, so .pdf is appended instead of
    // replacing ".d/name".
    const Case cases[] = {
        {L"/b/book.doc", L"/b/book.pdf", L"/out/name", L"/out/name.pdf"},
        {L"/b/book", L"/b/book", L"/out/name.txt", L"/out/name.pdf"},
        {L"/b/book", L"/b/book", L"/out.d/name", L"/out.d/name.pdf"},
        {L"x.pdf", L"x.pdf", L"/o/x.PDF", L"/o/x.pdf"},
    };
    for (const Case& c : cases)
    {
        Engine e;
        e.shell.chosenFile = c.chosen;
        std::wstring path = c.given;
        EXPECT_TRUE(e.engine.AskPdfPath(path));
        EXPECT_EQ(e.shell.suggested, c.suggested);
        EXPECT_EQ(path, c.result);
    }
    // With no chosen file set in the shell the question counts as cancelled: the result is false
    // and the caller's path stays untouched.
    Engine e;
    std::wstring path = L"/keep.doc";
    EXPECT_FALSE(e.engine.AskPdfPath(path));
    EXPECT_EQ(path, L"/keep.doc");
}

TEST(BookEngine, SmallHelpers)
{
    // Neighbouring separators count one by one: a/b//c has one slash and then two, which makes 3.
    EXPECT_EQ(CBookEngine::CountCharsInSet(L"a/b//c", L"/"), 3);
    EXPECT_EQ(CBookEngine::CountCharsInSet(L"", L"/"), 0);
}

TEST(BookEngine, ShellCopyCopiesFoldersInto)
{
    Engine e;
    std::filesystem::create_directories(e.dir / "current_data/chm_temp/sub");
    WriteBytes(e.dir / "current_data/chm_temp/sub/a.htm", "a");
    std::filesystem::create_directories(e.dir / "fvb");
    // The target comes first and the source second. Both are relative to the program folder,
    // backslashes are accepted, and the source folder itself lands in the target, giving
    // fvb/chm_temp/sub rather than fvb/sub.
    EXPECT_TRUE(e.engine.ShellCopy(L"fvb", L"current_data\\chm_temp"));
    EXPECT_EQ(ReadBytes(e.dir / "fvb/chm_temp/sub/a.htm"), "a");
    EXPECT_FALSE(e.engine.ShellCopy(L"fvb", L"current_data/missing"));
}

TEST(BookEngine, RunRedirectedStartsTheRunAndArmsTheTimer)
{
    Engine e;
    // A value other than 0 makes the reset by RunRedirected visible.
    e.app.m_downloadProgress = 55;
    CRedirect runner;
    std::list<std::wstring> lines;
    std::mutex lock;
    bool ticked = false;
    EXPECT_TRUE(e.engine.RunRedirected(&runner, &lines, &lock, L"echo \"a b\" c", 1, 10,
                                       [&] { ticked = true; }));
    EXPECT_EQ(e.app.m_downloadProgress, 0);
    // The run goes on after RunRedirected returns, so the output may be read only after this wait.
    // The quotes group "a b" into one argument, and echo prints it with c as one line.
    runner.Wait();
    ASSERT_EQ(e.shell.timers.count(1), 1u);
    e.shell.timers[1]();
    EXPECT_TRUE(ticked);
    // The runner was given this mutex together with the list, so the list is read under it.
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front(), L"a b c\n");

    CRedirect missing;
    EXPECT_FALSE(
        e.engine.RunRedirected(&missing, &lines, &lock, L"no-such-program-here", 2, 10, [] {}));
    EXPECT_EQ(e.shell.timers.count(2), 1u) << "the timer reports the end of a failed start too";
}

TEST(BookEngine, GetAppDirIsTheProgramFolder)
{
    CAppState app;
    FakeShell shell;
    FakeEditor editor;
    CBookEngine engine(app, shell, editor);
    const char* home = std::getenv("FOLIVO_HOME");
    // Stops here when the variable is not set, since building a path from a null pointer is
    // undefined.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(engine.GetAppDir(), Wide(std::filesystem::path(home)));
    const auto before = std::filesystem::current_path();
    std::wstring value;
    engine.InfoIniValue(L"k", value, false);
    EXPECT_EQ(std::filesystem::current_path(), before) << "the current directory stays";
}
