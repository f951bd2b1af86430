/*
 * Checks editor logic that runs without a window: the command table, searches in the HTML source,
 * turning converted RTF into a fragment, the action for a tab change, and the order of notices
 * once a page has settled. Several tests run a list of cases through one function. The PageSettle
 * tests differ: the object keeps state from tick to tick, so their steps depend on the ones
 * before, and a fake owner records the calls in a log whose order is compared.
 */
#include <gtest/gtest.h>

#include <vector>

#include "folivo/editor/EditCommands.h"
#include "folivo/editor/PageSettle.h"
#include "folivo/engine/page/RtfPasteHtml.h"
#include "folivo/editor/SourceFind.h"
#include "folivo/editor/TabTransitions.h"
#include "platform/codepage/CodePage.h"

using namespace editor;

TEST(EditCommands, TableOfIds)
{
    const struct
    {
        int id;
        CommandKind kind;
        const char* name;
    } cases[] = {{15, CommandKind::PageCommand, "copy"},
                 {16, CommandKind::PageCommand, "cut"},
                 {18, CommandKind::PageCommand, "fontName"},
                 {26, CommandKind::PageCommand, "paste"},
                 {31, CommandKind::PageCommand, "selectAll"},
                 {43, CommandKind::PageCommand, "undo"},
                 {2150, CommandKind::PageCommand, "insertHorizontalRule"},
                 {2234, CommandKind::PageCommand, "formatBlock"},
                 {2127, CommandKind::ModeSwitch, ""},
                 {2400, CommandKind::AlwaysOn, ""},
                 {5005, CommandKind::ProgramValue, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const EditCommand cmd = FindEditCommand(c.id);
        EXPECT_EQ(cmd.kind, c.kind);
        // Commands without a page name must give an empty string and not a null pointer;
        // EXPECT_STREQ tells the two apart.
        EXPECT_STREQ(cmd.pageName, c.name);
    }
    const std::wstring names[] = {L"Normal", L"Heading 1", L"Heading 2"};
    // Ids count from 200, so 202 is index 2 of the names; 199 and 203 fall outside the three and
    // give an empty string.
    EXPECT_EQ(BlockFormatFor(202, names, 3), L"Heading 2");
    EXPECT_EQ(BlockFormatFor(203, names, 3), L"");
    EXPECT_EQ(BlockFormatFor(199, names, 3), L"");
}

TEST(EditCommandsDeathTest, UnknownIdIsIgnoredWithADebugAssertion)
{
    // In a debug build the block must die with a message containing this text. In a release build
    // gtest simply runs it, and the inner check sees the Unknown kind.
    EXPECT_DEBUG_DEATH(
        {
            const EditCommand cmd = FindEditCommand(12345);
            EXPECT_EQ(cmd.kind, CommandKind::Unknown);
        },
        "outside the list");
}

TEST(SourceFind, FoundTextIsSelectedExactlyAcrossBreaks)
{
    // Offsets count the breaks: ab stands at 5 and 6, CR LF at 7 and 8, cd at 9 and 10. So abcd
    // covers 5 to 11, six characters for four, with the end one past the last. A break at the edge
    // stays outside: b ends at 7, and cd starts at 9.
    const std::wstring whole = L"<DIV>ab\r\ncd</DIV>\r\n<DIV>ef\ngh</DIV>";
    const struct
    {
        const wchar_t* find;
        std::optional<TextSpan> span;
    } cases[] = {
        {L"abcd", TextSpan{5, 11}},      // spans a CR LF
        {L"b", TextSpan{6, 7}},
        {L"cd</DIV>", TextSpan{9, 17}},  // after a break
        {L"<DIV>ef", TextSpan{19, 26}},  // after two breaks
        {L"fg", TextSpan{25, 28}},       // across a bare LF
        {L"xyz", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.find, c.find + wcslen(c.find)));
        EXPECT_EQ(FindIgnoringBreaks(whole, c.find), c.span);
    }
}

TEST(SourceFind, FindAndReplaceAll)
{
    FindOptions any;
    // With both flags set, case counts, so HTML at 2 is passed over for html at 7, and the match
    // must be a word by itself, so xhtml has none.
    FindOptions exact{true, true};
    EXPECT_EQ(FindForward(L"a HTML html", L"html", 0, any), (TextSpan{2, 6}));
    EXPECT_EQ(FindForward(L"a HTML html", L"html", 0, exact), (TextSpan{7, 11}));
    EXPECT_EQ(FindForward(L"xhtml", L"html", 0, exact), std::nullopt);
    EXPECT_EQ(FindForward(L"a b", L"b", 3, any), std::nullopt);

    std::wstring text = L"cat cat dog";
    // The replacement holds the find text: every old one is replaced once.
    EXPECT_EQ(ReplaceAllForward(&text, L"cat", L"concat", 0, any), 2);
    // The search has to go on behind the inserted text; otherwise the cat inside concat would
    // match again and again.
    EXPECT_EQ(text, L"concat concat dog");
    std::wstring none = L"abc";
    EXPECT_EQ(ReplaceAllForward(&none, L"x", L"y", 0, any), 0);
    EXPECT_EQ(none, L"abc");
    std::wstring from = L"aa aa";
    // Starting at 2 skips the first aa, so one of the two is replaced.
    EXPECT_EQ(ReplaceAllForward(&from, L"aa", L"b", 2, any), 1);
    EXPECT_EQ(from, L"aa b");
}

TEST(SourceFind, TheEditorsSelectionIsFoundAtItsOwnPlace)
{
    // "word" stands twice; the context says which one the editor had.
    const std::wstring whole = L"<div>a word here</div>\r\n<div>another <b>word</b> there</div>";
    const size_t second = whole.rfind(L"word");
    // The context is tried before the bare selection: first as HTML, with tag names in either
    // case, then as plain text. When neither is in the source, the first occurrence of the
    // selection counts. In the third case the source has no i tag, so the text "a word he" decides
    // for the word at 7.
    const struct
    {
        const char* what;
        const wchar_t* contextHtml;
        const wchar_t* contextText;
        const wchar_t* selected;
        // With nothing selected, the context itself is the span: its b tag opens 3 characters
        // before the second word, and its end tag closes 8 after that word's start.
        std::optional<TextSpan> span;
    } cases[] = {
        {"context HTML picks the second", L"ther <b>word</b> the", L"ther word the", L"word",
         TextSpan{second, second + 4}},
        {"tag names in another case", L"ther <B>word</B> the", L"", L"word",
         TextSpan{second, second + 4}},
        {"plain context when the HTML differs", L"ther <i>word</i> the", L"a word he", L"word",
         TextSpan{2 + 5, 2 + 5 + 4}},
        {"no context: the first occurrence", L"", L"", L"word", TextSpan{7, 11}},
        {"context elsewhere: the selection alone", L"zzz", L"yyy", L"here", TextSpan{12, 16}},
        {"a selected picture: the context itself", L"<b>word</b>", L"", L"",
         TextSpan{second - 3, second + 8}},
        {"nothing found", L"zzz", L"", L"absent", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindSelectionInSource(whole, c.contextHtml, c.contextText, c.selected), c.span);
    }
    // The editor's piece: no line breaks, at most the last 40 characters of
    // a text selection's surroundings; a picture's HTML whole.
    const std::wstring longer(50, L'x');
    // Without the CR LF the text has 52 characters, so the last 40 are x's alone, which is 50 less
    // 10.
    EXPECT_EQ(SelectionContextPiece(L"a\r\nb" + longer, false), longer.substr(10) + L"");
    EXPECT_EQ(SelectionContextPiece(L"<img\nsrc=\"" + longer + L"\">", true),
              L"<imgsrc=\"" + longer + L"\">");
}

TEST(SourceFind, SelectionMarksGiveTheSpanAndLeaveTheText)
{
    // The first start mark and the first end mark count: in the second case they stand after a and
    // after c, giving 1 to 3 in the text without marks. The marks are removed even when they give
    // no span.
    const struct
    {
        std::wstring marked;
        std::wstring text;
        std::optional<TextSpan> span;
    } cases[] = {
        {L"<b>\uE000word\uE001</b>", L"<b>word</b>", TextSpan{3, 7}},
        {L"a\uE000b\uE000c\uE001d\uE001", L"abcd", TextSpan{1, 3}},
        {L"ab\uE001c\uE000d", L"abcd", std::nullopt}, // end before start
        {L"ab\uE000cd", L"abcd", std::nullopt},
        {L"plain", L"plain", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.text));
        std::wstring html = c.marked;
        EXPECT_EQ(TakeSelectionMarks(html), c.span);
        EXPECT_EQ(html, c.text);
    }
}

TEST(RtfPaste, ConvertedPageBecomesACleanFragmentWithPicturesInTheProgramFolder)
{
    const std::wstring page =
        L"<HTML>\r\n<HEAD>\r\n<TITLE>t</TITLE>\r\n<STYLE type=\"text/css\">\r\n.s1 { color: red }\r\n</STYLE>\r\n"
        L"</HEAD>\r\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\r\n"
        L"<DIV CLASS=\"s1\" onclick=\"x()\">中文 text</DIV>\r\n"
        L"<IMG SRC=\"imgs/1.png\" WIDTH=\"20\"><IMG SRC=\"http://example.com/a.png\">"
        L"<SCRIPT>alert(1)</SCRIPT>\r\n</BODY></HTML>\r\n";
    const struct
    {
        const char* what;
        // The folder is taken literally, so $1 and the brackets must not act as a replacement
        // pattern. Backslashes become slashes, and a closing slash is not doubled.
        const wchar_t* programDir;
        const wchar_t* pictureUrl;
    } cases[] = {
        {"plain folder", L"/home/u/.local/share/Folivo", L"file:///home/u/.local/share/Folivo/imgs/1.png"},
        {"characters a pattern would take", L"/tmp/a($1)\\:b/",
         L"file:///tmp/a($1)/:b/imgs/1.png"},
        {"Chinese folder", L"/tmp/书库", L"file:///tmp/书库/imgs/1.png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::wstring fragment = PastedRtfFragment(page, c.programDir);
        EXPECT_NE(fragment.find(std::wstring(L"src=\"") + c.pictureUrl + L"\""), std::wstring::npos)
            << std::string(fragment.begin(), fragment.end());
        EXPECT_EQ(fragment.rfind(L"<STYLE", 0), 0u) << "the style sheet comes first";
        EXPECT_NE(fragment.find(L".s1 { color: red }"), std::wstring::npos);
        EXPECT_NE(fragment.find(L"中文 text"), std::wstring::npos);
        EXPECT_NE(fragment.find(L"http://example.com/a.png"), std::wstring::npos);
        for (const wchar_t* gone : {L"onclick", L"<SCRIPT", L"alert", L"<BODY", L"<HTML", L"<TITLE", L"BGCOLOR"})
            EXPECT_EQ(fragment.find(gone), std::wstring::npos) << std::string(gone, gone + wcslen(gone));
    }
    EXPECT_EQ(PastedRtfFragment(L"", L"/p"), L"<DIV></DIV>");

    // The code page the converter wrote the page in.
    EXPECT_EQ(RtfAnsiCodePage("{\\rtf1\\ansi\\ansicpg936\\deff0"), 936u);
    // When the control word is missing, or has no number after it, the answer is 1252.
    EXPECT_EQ(RtfAnsiCodePage("{\\rtf1\\ansi\\deff0 text"), 1252u);
    EXPECT_EQ(RtfAnsiCodePage("{\\rtf1\\ansicpg\\deff0"), 1252u);
}

TEST(TabTransitions, Table)
{
    const struct
    {
        int from, to;
        bool editor;
        TabAction action;
        // setBars tells whether the other two flags mean anything. With TabAction::None they are
        // false as well, which is not an order to hide the bars.
        bool setBars, formatBars, addressBar;
    } cases[] = {
        {0, 1, true, TabAction::EditorToSource, true, false, false},
        {1, 0, true, TabAction::SourceToEditor, true, true, false},
        {2, 0, true, TabAction::LoadSelectedPage, true, true, false},
        {2, 1, true, TabAction::LoadSelectedPage, true, false, false},
        {0, 2, true, TabAction::ShowSelectedSource, true, false, true},
        {1, 2, false, TabAction::ShowSelectedSource, true, false, true},
        // Without the editor only the mode changes; the same tab changes nothing.
        {0, 1, false, TabAction::None, false, false, false},
        {1, 1, true, TabAction::None, false, false, false},
        {0, 7, true, TabAction::None, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " editor " << c.editor);
        const TabChange change = DecideTabChange(c.from, c.to, c.editor);
        EXPECT_EQ(change.action, c.action);
        EXPECT_EQ(change.setBars, c.setBars);
        EXPECT_EQ(change.showFormatBars, c.formatBars);
        EXPECT_EQ(change.showAddressBar, c.addressBar);
    }
}

namespace
{

// Both kinds of notice go into one log, and the tests' clean callbacks write there too, so the
// order across the three can be compared.
struct FakeOwner : IEditorOwner
{
    std::vector<std::string> log;
    void NotifyOwner(int code) override { log.push_back("owner " + std::to_string(code)); }
    void NotifyMain(int code) override { log.push_back("main " + std::to_string(code)); }
};

} // namespace

TEST(PageSettle, NotificationOrder)
{
    FakeOwner owner;
    PageSettle settle(owner);
    int cleans = 0;
    auto clean = [&] { ++cleans; owner.log.push_back("clean"); };

    settle.MarkCleanPending();
    // A refused tick leaves the state alone: the clean asked for above is still due when the third
    // tick succeeds.
    EXPECT_FALSE(settle.Tick(true, true, clean));  // busy
    EXPECT_FALSE(settle.Tick(false, false, clean)); // no body yet
    EXPECT_TRUE(owner.log.empty());
    EXPECT_TRUE(settle.Tick(false, true, clean));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"owner 5000", "owner 5003", "clean",
                                                   "main 5003", "owner 5004"}));
    owner.log.clear();
    // A later page that was not loaded from text: only 5004.
    EXPECT_TRUE(settle.Tick(false, true, clean));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"owner 5004"}));
    owner.log.clear();
    // The owner's 5000 and 5003 belong to the first settling and do not come again, while the main
    // window's 5003 follows this clean too.
    settle.MarkCleanPending(); // a paste
    EXPECT_TRUE(settle.Tick(false, true, clean));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"clean", "main 5003", "owner 5004"}));
    EXPECT_EQ(cleans, 2);
}

TEST(PageSettle, AReloadingCleanSendsItsStyleNoticeOnceTheReloadHasSettled)
{
    FakeOwner owner;
    PageSettle settle(owner);
    settle.Tick(false, true, {}); // the first page
    owner.log.clear();

    // The clean changed the page and reloaded it: the page it reports would
    // be replaced, so nothing goes to the main window yet.
    settle.MarkCleanPending();
    // The clean itself calls MarkApplyPending while the tick is running, so the tick must look at
    // that mark after the clean returns, not before.
    EXPECT_TRUE(settle.Tick(false, true, [&] {
        owner.log.push_back("clean");
        settle.MarkApplyPending();
    }));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"clean", "owner 5004"}));
    owner.log.clear();
    // The reload settles: no second clean, the 5003 for the page that stays.
    EXPECT_TRUE(settle.Tick(false, true, [&] { owner.log.push_back("clean"); }));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"main 5003", "owner 5004"}));
    owner.log.clear();
    EXPECT_TRUE(settle.Tick(false, true, {}));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"owner 5004"}));
}

// A window closing inside a nested event loop destroys the view during the
// tick: whichever call out it happens in, the tick makes no further call.
TEST(PageSettle, StopsWhenTheViewGoesDuringATick)
{
    // A full tick makes five calls here: owner 5000, owner 5003, clean, main 5003, owner 5004.
    // Dying in the fifth would leave nothing to hold back, so four rounds are enough.
    for (int dieAt = 1; dieAt <= 4; ++dieAt)
    {
        SCOPED_TRACE(dieAt);
        auto alive = std::make_shared<bool>(true);
        struct DyingOwner : FakeOwner
        {
            std::shared_ptr<bool> alive;
            int dieAt = 0;
            // This runs after the call is logged, so the log's size is the number of calls so far,
            // and the flag falls inside call number dieAt.
            void Count()
            {
                if (static_cast<int>(log.size()) == dieAt)
                    *alive = false;
            }
            void NotifyOwner(int code) override { FakeOwner::NotifyOwner(code); Count(); }
            void NotifyMain(int code) override { FakeOwner::NotifyMain(code); Count(); }
        } owner;
        owner.alive = alive;
        owner.dieAt = dieAt;
        PageSettle settle(owner);
        settle.MarkCleanPending();
        // The clean is not an owner call, so it has to count itself. The tick still returns true
        // when it is cut short; the shared flag is what tells it to stop.
        EXPECT_TRUE(settle.Tick(false, true, [&] { owner.log.push_back("clean"); owner.Count(); }, alive));
        EXPECT_EQ(owner.log.size(), static_cast<size_t>(dieAt));
    }
}
