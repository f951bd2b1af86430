// Every menu item and toolbar button of the main window, chosen with real X
// input (xdotool) as a user chooses them, each checked by what it did: the
// question or message it showed, the wizard page or dialog it opened, the
// view it switched to, the address it gave the browser (a recording stand-in
// for xdg-open comes first on PATH, so no browser ever starts) and, at the
// end, what closing wrote. Screenshots are kept.
#include "folivo/shell/tests/MainFrameFixture.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/tests/BrowserStandIn.h"
#include "platform/ui/CommandIds.h"

#include <gtest/gtest.h>

#include <wx/weakref.h>

#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/simplebook.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

// Last: the X headers define names that others use.
#include "testsupport/ScreenGrab.h"

using namespace folivo;
namespace fs = std::filesystem;

namespace
{
using folivo_test::BrowserStandIn;
const BrowserStandIn g_browser;

// The main menu as a user sees it (0 a separator).
const std::vector<std::vector<int>> kMenus = {
    {ID_PROJECT_OPEN, ID_PROJECT_SAVE, ID_PROJECT_SAVE_AS, 0, ID_APP_EXIT},
    {ID_PAGE_UNDO, ID_PAGE_REDO, 0, ID_PAGE_CUT, ID_PAGE_COPY, ID_PAGE_PASTE, 0, ID_FIND_REPLACE},
    {ID_WIZARD, 0, ID_MAKE_JAR, ID_MAKE_PDF, ID_MAKE_CHM, ID_MAKE_HTML, ID_MAKE_UMD, ID_MAKE_WORD,
     ID_MAKE_TXT, ID_MAKE_BLOG, ID_DIRECT_UPLOAD},
    {ID_GET_WEB_BOOK, ID_GET_LOCAL_CONTENT, ID_RENAME_ENTRIES, ID_BOOK_SETTINGS, ID_LOGIN_LOGOUT,
     ID_MAKE, 0, ID_GOTO_UPLOADS, ID_GOTO_DOWNLOADS, ID_LATEST_RECOMMENDED},
    {ID_VIEW_TOOLBAR, 0, ID_RESTORE_DEFAULTS, 0, ID_OPTIONS},
    {ID_HELP_TOPICS, ID_FEEDBACK, 0, ID_CHECK_VERSION, 0, ID_APP_ABOUT},
};

// The main toolbar (0 a separator).
const int kTools[] = {ID_PROJECT_OPEN,  ID_PROJECT_SAVE,   0,
                      ID_WIZARD,        ID_MAKE_JAR,       ID_MAKE_PDF,
                      ID_MAKE_CHM,      ID_MAKE_WORD,      ID_MAKE_TXT,
                      ID_DIRECT_UPLOAD, 0,                 ID_ADD_ENTRIES,
                      ID_DELETE_BUTTON, ID_RENAME_ENTRIES, ID_FIND_REPLACE,
                      ID_BOOK_SETTINGS, ID_MAKE,           0,
                      ID_HELP_TOPICS,   ID_GOTO_SITE,      0,
                      ID_LOGIN_LOGOUT};

// Opens pull-down `menu` from the keyboard and chooses its item `item`
// (separators not counted).
bool ChooseMenuItem(size_t menu, size_t item)
{
    std::vector<std::string> keys = {"key", "--delay", "120", "F10"};
    for (size_t i = 0; i < menu; ++i)
        keys.push_back("Right");
    for (size_t i = 0; i <= item; ++i)
        keys.push_back("Down");
    keys.push_back("Return");
    return xinput::Run(keys, 300);
}


// The edit operations of the active view, as the edit commands reach them.
struct RecordingEdits : IEditCommands
{
    std::vector<std::string> calls;
    void SelectAll() override { calls.push_back("selectall"); }
    void Paste() override { calls.push_back("paste"); }
    void Copy() override { calls.push_back("copy"); }
    void Cut() override { calls.push_back("cut"); }
    void Undo() override { calls.push_back("undo"); }
    void Redo() override { calls.push_back("redo"); }
};
struct RecordingEditor : IEditorServices
{
    RecordingEdits edits;
    IHtmlEditor* FindHtmlEditor() override { return nullptr; }
    ISourceView* FindSourceView() override { return nullptr; }
    IEditCommands* GetFrameActiveView(int) override { return &edits; }
};

struct MainFrameCommands : mainframe::MainFrameTest
{
    MainFrameCommands() : MainFrameTest("commands", wxRect(40, 40, 1100, 720)) {}
    std::vector<bool> fileDialogs;
    RecordingEditor editor;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        MainFrameTest::SetUp();
        app.LoadSettings(app.m_strAppDir);
        // Every question is answered No or Cancel, every dialog cancelled.
        RecordPrompts(
            [](const plat::ui::PromptRecord& r)
            {
                if ((r.style & 0xF) == plat::ui::MB_YESNO)
                    return static_cast<int>(plat::ui::IDNO);
                if ((r.style & 0xF) == plat::ui::MB_OKCANCEL)
                    return static_cast<int>(plat::ui::IDCANCEL);
                return static_cast<int>(plat::ui::IDOK);
            });
        // A wizard by the pages it would show: "wizard:0:1:3:".
        RecordDialogs(
            [](wxDialog& dlg)
            {
                auto* wizard = dynamic_cast<CMakeWizard*>(&dlg);
                if (!wizard)
                    return dlg.GetTitle().ToStdWstring();
                std::wstring pages = L"wizard:";
                for (WizardPage page : wizard->Set().pages)
                    pages += std::to_wstring(static_cast<int>(page)) + L":";
                return pages;
            });
        RecordTips();
        SetProjectFileAnswerer(
            [this](bool save, const std::wstring&, std::wstring&)
            {
                fileDialogs.push_back(save);
                return false;
            });
        ASSERT_TRUE(OpenFrame());
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        SetProjectFileAnswerer(nullptr);
    }
    void AddChapters(int n) { MainFrameTest::AddChapters(n, L"-|"); }
    void Forget()
    {
        prompts.clear();
        tips.clear();
        dialogs.clear();
        fileDialogs.clear();
        editor.edits.calls.clear();
    }
    std::wstring Seen() const
    {
        std::wstring all;
        for (const auto* list : {&prompts, &tips, &dialogs})
            for (const std::wstring& t : *list)
                all += L"[" + t + L"] ";
        return all;
    }
    bool ClickTool(int command)
    {
        wxAuiToolBar* bar = frame->MainToolBar();
        const wxRect r = bar->GetToolRect(plat::ui::WxCommandId(command));
        if (r.IsEmpty())
            return false;
        return xinput::Click(bar->ClientToScreen(wxPoint(r.x + r.width / 2 - 4, r.y + r.height / 2)));
    }
    void Screenshot(const std::string& name)
    {
        const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
        const fs::path folder = out ? out : "/tmp/folivo-test-output";
        fs::create_directories(folder);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        xgrab::Grab(frame->GetScreenRect())
            .SaveFile(wxString::FromUTF8((folder / name).string()), wxBITMAP_TYPE_PNG);
    }
};

bool Has(const std::vector<std::wstring>& texts, const std::wstring& part)
{
    for (const std::wstring& t : texts)
        if (t.find(part) != std::wstring::npos)
            return true;
    return false;
}

} // namespace

TEST_F(MainFrameCommands, EveryMenuItemAndToolbarButtonDoesItsWork)
{
    AddChapters(2);
    frame->EngineHost().SetEditorServices(&editor);
    const std::string site = "https://www.folivo.cn";
    const std::string jump = site + "/ebook/jumpAction.do;jsessionid=?continue=";
    auto wizard = [this](WizardPage page)
    { return Has(dialogs, L":" + std::to_wstring(static_cast<int>(page)) + L":"); };
    auto anyWizard = [this] { return Has(dialogs, L"wizard:"); };
    auto opened = [](const std::string& url)
    {
        const auto lines = g_browser.Opened();
        return !lines.empty() && lines.back() == url;
    };
    auto edit = [this](const char* call)
    { return editor.edits.calls == std::vector<std::string>{call}; };
    auto kindAfterMake = [this, anyWizard](int kind)
    { return anyWizard() && app.m_book.m_nBookKind == kind; };

    // What each command visibly does in this book of two entries.
    const std::map<int, std::function<bool()>> effects = {
        {ID_PROJECT_OPEN, [&] { return Has(tips, L"要先保存目前内容") && Has(tips, L"您是想打开*.fvb"); }},
        // The open command's save question left the save without its own
        // question once: it goes to the file dialog.
        {ID_PROJECT_SAVE,
         [&] { return Has(tips, L"您是要保存*.fvb工程文件吗") || fileDialogs == std::vector<bool>{true}; }},
        {ID_PROJECT_SAVE_AS, [&] { return Has(tips, L"您是要保存*.fvb工程文件吗"); }},
        {ID_PAGE_UNDO, [&] { return edit("undo"); }},
        {ID_PAGE_REDO, [&] { return edit("redo"); }},
        {ID_PAGE_CUT, [&] { return edit("cut"); }},
        {ID_PAGE_COPY, [&] { return edit("copy"); }},
        {ID_PAGE_PASTE, [&] { return edit("paste"); }},
        {ID_FIND_REPLACE, [&] { return wizard(WizardPage::Search); }},
        {ID_WIZARD, [&] { return Has(tips, L"要先保存目前内容") && wizard(WizardPage::Type); }},
        {ID_MAKE_JAR, [&] { return kindAfterMake(BOOK_JAR); }},
        {ID_MAKE_PDF, [&] { return kindAfterMake(BOOK_PDF); }},
        {ID_MAKE_CHM, [&] { return kindAfterMake(BOOK_CHM); }},
        {ID_MAKE_HTML, [&] { return kindAfterMake(BOOK_HTML); }},
        {ID_MAKE_UMD, [&] { return kindAfterMake(BOOK_UMD); }},
        {ID_MAKE_WORD, [&] { return kindAfterMake(BOOK_WORD); }},
        {ID_MAKE_TXT, [&] { return kindAfterMake(BOOK_TXT); }},
        {ID_MAKE_BLOG, [&] { return kindAfterMake(BOOK_BLOG); }},
        {ID_DIRECT_UPLOAD, [&] { return kindAfterMake(BOOK_DIRECT_UPLOAD); }},
        {ID_GET_WEB_BOOK, [&] { return wizard(WizardPage::WebSource); }},
        {ID_GET_LOCAL_CONTENT, [&] { return wizard(WizardPage::LocalSource); }},
        {ID_RENAME_ENTRIES, [&] { return wizard(WizardPage::Tidy); }},
        {ID_BOOK_SETTINGS, [&] { return wizard(WizardPage::Details); }},
        {ID_ADD_ENTRIES, [&] { return wizard(WizardPage::AddEntry); }},
        {ID_MAKE, [&] { return anyWizard(); }},
        {ID_LOGIN_LOGOUT, [&] { return Has(dialogs, L"登录"); }},
        {ID_GOTO_UPLOADS,
         [&]
         {
             return app.m_nActiveFrame == FRAME_LIST &&
                    frame->ListFrame()->UploadPlace()->IsShownOnScreen() &&
                    frame->NavigationBar()->GetActiveTab() == 1;
         }},
        {ID_GOTO_DOWNLOADS,
         [&]
         {
             return app.m_nActiveFrame == FRAME_LIST &&
                    frame->ListFrame()->DownloadPlace()->IsShownOnScreen() &&
                    frame->NavigationBar()->GetActiveTab() == 1;
         }},
        {ID_LATEST_RECOMMENDED,
         [&]
         {
             return app.m_nActiveFrame == FRAME_MAIN && frame->WebViewPlace()->IsShownOnScreen() &&
                    frame->NavigationBar()->GetActiveTab() == 2;
         }},
        {ID_VIEW_TOOLBAR, [&] { return !frame->Aui().GetPane("MainToolbar").IsShown(); }},
        {ID_RESTORE_DEFAULTS, [&] { return Has(prompts, L"程序将重启以恢复默认值，按\"确定\"保存"); }},
        {ID_OPTIONS, [&] { return !dialogs.empty() && !anyWizard(); }},
        {ID_HELP_TOPICS, [&] { return opened(site + "/help/index.html"); }},
        {ID_FEEDBACK, [&] { return opened(site + "/ebook/bugreport.jsp"); }},
        {ID_CHECK_VERSION, [&] { return Has(dialogs, L"版本更新检测"); }},
        {ID_APP_ABOUT, [&] { return !dialogs.empty(); }},
        {ID_GOTO_SITE, [&] { return opened(jump + site + "/ebook/index.html"); }},
    };
    auto check = [&](int command, const std::string& how)
    {
        SCOPED_TRACE(testing::Message() << how << " command " << command);
        auto effect = effects.find(command);
        ASSERT_NE(effect, effects.end());
        EXPECT_TRUE(xinput::WaitUntil(effect->second))
            << "seen: " << plat::WideToUtf8(Seen());
    };

    for (size_t p = 0; p < kMenus.size(); ++p)
    {
        size_t k = 0;
        for (int command : kMenus[p])
        {
            if (!command)
                continue;
            const size_t item = k++;
            if (command == ID_APP_EXIT)
                continue; // last of all
            Forget();
            app.m_book.m_nBookKind = BOOK_NONE;
            ASSERT_TRUE(ChooseMenuItem(p, item));
            check(command, "menu " + std::to_string(p) + " item " + std::to_string(item));
            if (command == ID_VIEW_TOOLBAR)
            {
                // Chosen again, the toolbar comes back for the buttons below.
                ASSERT_TRUE(ChooseMenuItem(p, item));
                EXPECT_TRUE(xinput::WaitUntil([&] { return frame->Aui().GetPane("MainToolbar").IsShown(); }));
            }
        }
    }
    Screenshot("mainframe_menus.png");

    for (int command : kTools)
    {
        if (!command)
            continue;
        Forget();
        app.m_book.m_nBookKind = BOOK_NONE;
        if (command == ID_DELETE_BUTTON)
        {
            // Its face does nothing; its arrow drops down the two delete commands.
            ASSERT_TRUE(ClickTool(command));
            xinput::Deliver();
            EXPECT_EQ(Seen(), L"");
            // Its arrow: the first item deletes all entries, the second the
            // selected one; each asks first (answered No here).
            wxAuiToolBar* bar = frame->MainToolBar();
            const wxRect r = bar->GetToolRect(plat::ui::WxCommandId(command));
            const wxPoint arrow = bar->ClientToScreen(wxPoint(r.GetRight() - 4, r.y + r.height / 2));
            frame->EngineHost().Engine().Catalogue().SelectEntryItem(2);
            // The drop-down menu holds the test in its own loop while it is
            // open: the keys go in from its steps once it is open.
            const auto clickAndChoose = [&](int downs)
            {
                std::string keys = "key --delay 120";
                for (int i = 0; i < downs; ++i)
                    keys += " Down";
                return xinput::RunModalSteps(
                    {xinput::Now("mousemove " + xinput::Num(arrow.x) + " " + xinput::Num(arrow.y)),
                     xinput::Now("click 1"), xinput::WhenMenuOpen(keys + " Return")});
            };
            ASSERT_TRUE(clickAndChoose(1));
            EXPECT_TRUE(xinput::WaitUntil([&] { return Has(tips, L"确定删除全部目录及内容吗？"); }))
                << plat::WideToUtf8(Seen());
            Forget();
            ASSERT_TRUE(clickAndChoose(2));
            EXPECT_TRUE(xinput::WaitUntil([&] { return !tips.empty(); })) << plat::WideToUtf8(Seen());
            EXPECT_FALSE(Has(tips, L"确定删除全部目录及内容吗？"));
            EXPECT_EQ(frame->EngineHost().Engine().GetEntryCount(), 2);
            continue;
        }
        ASSERT_TRUE(ClickTool(command));
        check(command, "toolbar");
    }
    Screenshot("mainframe_toolbar.png");

    // Exit, the menu's last project item: the save question, then the close
    // settings are written and the window goes.
    Forget();
    app.m_nWordImportMode = 2;
    app.WithShared([&](CFolivoAppState::Shared& s) { s.m_session.vu_seq_id = L"77"; });
    bool gone = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame)
            gone = true;
        e.Skip();
    });
    ASSERT_TRUE(ChooseMenuItem(0, 3));
    EXPECT_TRUE(xinput::WaitUntil([&] { return gone; }));
    frame = nullptr;
    EXPECT_TRUE(Has(tips, L"要先保存目前内容"));
    std::ifstream in(dir / "information.ini");
    std::stringstream ini;
    ini << in.rdbuf();
    EXPECT_NE(ini.str().find("how_word=2"), std::string::npos) << ini.str();
    EXPECT_NE(ini.str().find("myhome_id=77"), std::string::npos) << ini.str();
}

// On a desktop without a browser the opener gives up: the help button and
// the help menu's first item then tell the user the address to open.
TEST_F(MainFrameCommands, HelpTopicsWithoutABrowserTellTheAddress)
{
    g_browser.Clear();
    const struct NoBrowser
    {
        NoBrowser() { g_browser.SetBrowserMissing(true); }
        ~NoBrowser() { g_browser.SetBrowserMissing(false); }
    } noBrowser;
    const std::wstring told = L"无法打开浏览器。请在浏览器中打开这个网址：\r\nhttps://www.folivo.cn/help/index.html";
    const struct
    {
        const char* way;
        std::function<bool()> choose;
    } ways[] = {{"toolbar button", [this] { return ClickTool(ID_HELP_TOPICS); }},
                {"menu item", [] { return ChooseMenuItem(kMenus.size() - 1, 0); }}};
    for (const auto& w : ways)
    {
        SCOPED_TRACE(w.way);
        Forget();
        ASSERT_TRUE(w.choose());
        EXPECT_TRUE(xinput::WaitUntil([&] { return !prompts.empty(); }));
        EXPECT_EQ(prompts, std::vector<std::wstring>{told});
    }
    EXPECT_TRUE(g_browser.Opened().empty());
}

// Restore defaults on an empty book, agreed to: nothing is saved, the window
// closes, the settings file and the saved layout go and the program starts
// again.
TEST_F(MainFrameCommands, RestoreDefaultsRestartsWithoutSettingsOrLayout)
{
    app.SetInfoIniValue(L"how_word", L"1");
    ASSERT_TRUE(fs::exists(dir / "information.ini"));
    plat::ui::SetPromptAnswerer(
        [this](const plat::ui::PromptRecord& r)
        {
            prompts.push_back(r.text);
            return static_cast<int>(plat::ui::IDOK);
        });
    // A saved layout to forget. The test programs share one settings file in
    // the home folder, which other window tests write: the layout is put
    // there here rather than found there by chance.
    wxConfigBase::Get()->Write("/Workspace/MainFrame", "layout");
    bool restarted = false;
    frame->m_restartProgram = [&] { restarted = true; };
    ASSERT_TRUE(ChooseMenuItem(4, 1));
    ASSERT_TRUE(xinput::WaitUntil([&] { return restarted; }));
    frame = nullptr;
    wxtest::Pump();
    EXPECT_EQ(prompts, std::vector<std::wstring>{L"程序将重启以恢复默认值，按\"确定\"继续"});
    EXPECT_TRUE(tips.empty()) << "no save question";
    EXPECT_TRUE(fileDialogs.empty());
    EXPECT_FALSE(fs::exists(dir / "information.ini"));
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/Workspace/MainFrame"));
}

// The window closed while the update dialog is open: the dialog goes with it,
// and nothing is freed that was never allocated.
TEST_F(MainFrameCommands, ClosingTheWindowWhileTheUpdateDialogIsOpen)
{
    bool closed = false;
    plat::ui::SetModalAnswerer(
        [&](wxDialog& dlg)
        {
            wxWeakRef<wxDialog> shown(&dlg);
            frame->Close(true);
            EXPECT_TRUE(xinput::WaitUntil(
                [&]
                {
                    wxtest::Pump();
                    return !shown;
                },
                20000))
                << "the dialog outlived its window";
            frame = nullptr;
            closed = true;
            return static_cast<int>(wxID_CANCEL);
        });
    CMainFrame* f = frame;
    f->CallAfter([f] { f->RunCommand(ID_CHECK_VERSION); });
    EXPECT_TRUE(xinput::WaitUntil([&] { return closed; }, 30000));
}
