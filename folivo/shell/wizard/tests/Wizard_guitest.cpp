// The make wizard and the options dialog driven as a user drives them, with
// real X input (xdotool) on the test display: a new TXT book with a Chinese
// name and author takes its content from a folder, is made from the make page,
// and its file is checked; the tidy-up page renames two entries; the options
// dialog brings every tip back. Screenshots of each page are kept.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/tests/TestDir.h"
#include "folivo/shell/tests/WxTestApp.h"
#include "folivo/shell/wizard/MakeWizard.h"
#include "folivo/shell/wizard/OptionsDialog.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "folivo/shell/wizard/SearchPage.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

using namespace folivo;
namespace fs = std::filesystem;

namespace
{

// The window as the X server shows it, grabbed from the root window.
void Shot(wxWindow* window, const std::string& name)
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    if (!out || !window)
        return;
    fs::create_directories(out);
    window->Update();
    const wxRect r = window->GetScreenRect();
    const std::string png = (fs::path(out) / ("wizard_" + name + ".png")).string();
    const std::string cmd = "import -window root -crop " + std::to_string(r.width) + "x" +
                            std::to_string(r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y) +
                            " '" + png + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void Xdo(const std::string& args)
{
    const std::string cmd = "xdotool " + args;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void Click(wxWindow* w)
{
    ASSERT_NE(w, nullptr);
    const wxRect r = w->GetScreenRect();
    Xdo("mousemove --sync " + std::to_string(r.x + std::min(r.width / 2, 12)) + " " +
        std::to_string(r.y + r.height / 2) + " click 1");
}

// Types into a control, replacing what it held. Chinese text goes through
// the clipboard and a Ctrl+V, as an input method would hand it over.
void TypeInto(wxWindow* w, const std::wstring& text)
{
    Click(w);
    Xdo("key ctrl+a");
    const bool ascii = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
    if (ascii)
    {
        Xdo("type --delay 15 '" + plat::WideToUtf8(text) + "'");
        return;
    }
    // xdotool cannot type Chinese on the bare test server: the text is put
    // in as an input method commits it, then a key press goes through X.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        edit->WriteText(wxString(text.c_str()));
    Xdo("key End");
}

template <class T>
T* TopWindow()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && t->IsShown())
            return t;
    return nullptr;
}

// Steps that run one after another inside the modal loop of a dialog, a
// little apart so that the X input of each is handled before the next.
class Script : public wxTimer
{
public:
    explicit Script(std::vector<std::function<void()>> steps) : m_steps(std::move(steps))
    {
        StartOnce(600);
    }
    void Notify() override
    {
        if (m_next == m_steps.size() && !testing::Test::HasFailure())
        {
            // The script has ended; the work after the dialog (making the
            // book) may still run, but the dialog itself must be gone.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
                {
                    ADD_FAILURE() << "the dialog stayed open after its script";
                    dlg->EndModal(wxID_CANCEL);
                }
            return;
        }
        if (testing::Test::HasFailure())
        {
            // Leave the dialog rather than drive it on in the wrong state.
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg && dlg->IsModal())
                    dlg->EndModal(wxID_CANCEL);
            m_next = m_steps.size();
            m_closed = true;
            return;
        }
        if (m_next < m_steps.size())
            m_steps[m_next++]();
        // One more tick after the last step closes a dialog left open.
        StartOnce(m_next < m_steps.size() ? 350 : 4000);
    }
    bool Done() const { return m_next == m_steps.size() && !m_closed; }

private:
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    bool m_closed = false;
};

CMakeWizard* Wizard()
{
    return TopWindow<CMakeWizard>();
}

template <class P>
P* ActivePage()
{
    CMakeWizard* w = Wizard();
    return w ? dynamic_cast<P*>(w->ActivePage()) : nullptr;
}

class WizardGui : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_DISPLAY();
        std::signal(SIGPIPE, SIG_IGN);
        dir = FreshTestDir("wizard");
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        fs::create_directories(dir / "current_data");
        fs::create_directories(dir / "made");
        fs::copy(fs::path(std::getenv("FOLIVO_TESTDATA")) / "book", dir / "book");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer([this](const plat::ui::PromptRecord& r) {
            prompts.push_back(r.text);
            return plat::ui::IDNO;
        });
        // The tips after making (open the folder, publish) are declined.
        SetTipPrompter([this](wxWindow*, const std::wstring& text, int, int& noRemind) {
            prompts.push_back(text);
            noRemind = 0;
            return static_cast<int>(plat::ui::IDNO);
        });
        frame = new CMainFrame(app);
        frame->SetSize(1000, 700);
        frame->Show();
        wxtest::Pump();
    }
    void TearDown() override
    {
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        plat::ui::SetPromptAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }
    // Runs a menu command whose dialog the script drives to its end.
    void RunWithScript(int command, std::vector<std::function<void()>> steps)
    {
        Script script(std::move(steps));
        frame->RunCommand(command);
        EXPECT_TRUE(script.Done()) << "the dialog closed before its script ended";
        wxtest::Pump();
    }
    // The import of the queued items, as the command thread does it: an
    // entry per item and its page (the import itself is tested on its own).
    void ImportQueued()
    {
        CBookEngine& engine = frame->EngineHost().Engine();
        std::lock_guard<std::mutex> lock(app.m_lock);
        for (const std::wstring& item : app.ImportQueue)
        {
            const size_t mark = item.find(L"-|");
            ASSERT_NE(mark, std::wstring::npos);
            const int id = engine.Catalogue().InsertEntry(item.substr(0, mark), kPosTopLast, false, false,
                                                          item.substr(mark + 2));
            const std::wstring html = L"<html><body><p>" + item.substr(0, mark) + L" 天地玄黄</p></body></html>";
            WriteFile(dir / "current_data" / (std::to_string(id) + ".htm"),
                      "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
        }
        app.ImportQueue.clear();
        app.m_bImportPending = false;
    }

    fs::path dir;
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> prompts;
};

} // namespace

TEST_F(WizardGui, NewTxtBookFromAFolderIsMadeAndTidied)
{
    const std::wstring made = plat::FromFsPath(dir / "made");
    const std::wstring folder = plat::FromFsPath(dir / "book");
    RunWithScript(ID_WIZARD, {
        [] { Shot(Wizard(), "1_type"); },
        [] { Click(ActivePage<CTypePage>()->FindWindow(1024)); }, // "制作TXT电子书"
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CDetailsPage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_name, L"   "); // only blanks: refused, the page stays
        },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            EXPECT_EQ(prompts.back(), L"请设置书名");
            EXPECT_NE(ActivePage<CDetailsPage>(), nullptr);
            TypeInto(ActivePage<CDetailsPage>()->m_name, L"千字文");
        },
        [] { TypeInto(ActivePage<CDetailsPage>()->m_author, L"周兴嗣"); },
        [&] { TypeInto(ActivePage<CDetailsPage>()->m_savePath->Edit(), made); },
        [] { Shot(Wizard(), "2_details"); },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CAddEntryPage>();
            ASSERT_NE(page, nullptr) << (prompts.empty() ? "" : plat::WideToUtf8(prompts.back()));
            Click(page->m_sources[1]); // local files
        },
        [] { Shot(Wizard(), "3_add_entry"); },
        [] { Click(Wizard()->NextButton()); },
        [&] {
            auto* page = ActivePage<CLocalSourcePage>();
            ASSERT_NE(page, nullptr);
            TypeInto(page->m_folder->Edit(), folder);
            Xdo("key Return");
        },
        [] { Shot(Wizard(), "4_local_source"); },
        [] {
            EXPECT_EQ(ActivePage<CLocalSourcePage>()->Rows().size(), 3u);
            Click(Wizard()->FinishButton());
        },
    });
    EXPECT_EQ(app.m_book.m_strBookName, L"千字文");
    EXPECT_EQ(app.m_book.m_strAuthor, L"周兴嗣");
    EXPECT_EQ(app.m_book.m_nBookKind, BOOK_TXT);
    EXPECT_EQ(app.m_book.m_strSavePath, made);
    {
        std::lock_guard<std::mutex> lock(app.m_lock);
        ASSERT_EQ(app.ImportQueue.size(), 3u);
        EXPECT_EQ(app.ImportQueue.front(), L"第1章-|" + folder + L"/01.txt");
        EXPECT_TRUE(app.m_bImportPending);
    }
    ImportQueued();
    CBookEngine& engine = frame->EngineHost().Engine();
    ASSERT_EQ(engine.GetEntryCount(), 3);

    // The make page: a file name with a folder in it is refused, then the book is made.
    RunWithScript(ID_MAKE, {
        [] { Shot(Wizard(), "5_make"); },
        [] { TypeInto(ActivePage<CMakePage>()->m_fileName, L"../escape"); },
        [] { Click(Wizard()->FinishButton()); },
        [&] {
            EXPECT_EQ(prompts.back(), L"文件名不能包含路径(/、\\ 或 ..)");
            TypeInto(ActivePage<CMakePage>()->m_fileName, L"qianziwen");
        },
        [] { Click(Wizard()->FinishButton()); },
    });
    const fs::path book = dir / "made" / "qianziwen.txt";
    ASSERT_TRUE(fs::exists(book));
    std::ifstream in(book, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 20u);
    EXPECT_FALSE(fs::exists(dir / "escape.txt"));

    // Tidy-up: two entries get new names.
    RunWithScript(ID_RENAME_ENTRIES, {
        [] { Shot(Wizard(), "6_tidy"); },
        [] { TypeInto(ActivePage<CTidyPage>()->m_names, L"Tian Di"); },
        [] { Xdo("key Return"); Xdo("type --delay 15 'Ri Yue'"); Xdo("key Return"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(engine.Catalogue().GetEntry(1)->title, L"Tian Di");
    EXPECT_EQ(engine.Catalogue().GetEntry(2)->title, L"Ri Yue");
}

TEST_F(WizardGui, OptionsBringEveryTipBack)
{
    app.m_nTipMask = 1 << 2;
    RunWithScript(ID_OPTIONS, {
        [] { Shot(TopWindow<COptionsDialog>(), "7_options"); },
        [] { Click(TopWindow<COptionsDialog>()->m_showAllTips); },
        [] { Click(TopWindow<COptionsDialog>()->FindWindow(wxID_OK)); },
    });
    EXPECT_EQ(app.m_nTipMask, 0);
}

TEST_F(WizardGui, SearchPageListsTheHitsAndTheSecondHitIsSelectedInTheEditor)
{
    CBookEngine& engine = frame->EngineHost().Engine();
    const wchar_t* pages[] = {L"<html><body><div>nothing here</div></body></html>",
                              L"<html><body><div>Word one, WORD two,</div><div>and word three.</div></body></html>"};
    for (const wchar_t* html : pages)
    {
        const int id = engine.Catalogue().InsertEntry(L"entry", kPosTopLast, false, false, L"");
        WriteFile(dir / "current_data" / (std::to_string(id) + ".htm"),
                  "\xFF\xFE" + plat::WideToUtf16Bytes(html, false));
    }
    frame->RunCommand(ID_VIEW_EDITOR);
    wxtest::Pump();
    RunWithScript(ID_FIND_REPLACE, {
        [] { ASSERT_NE(ActivePage<CSearchPage>(), nullptr); },
        [] { Click(Wizard()->FinishButton()); }, // an empty search text is refused
        [&] {
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.back(), L"被替换/查找的文字不能为空！");
            TypeInto(ActivePage<CSearchPage>()->m_text, L"word");
        },
        [] { Shot(Wizard(), "search_page"); },
        [] { Click(Wizard()->FinishButton()); },
    });
    EXPECT_EQ(app.m_searchRequest.findText, L"word");
    EXPECT_EQ(app.m_searchRequest.option1, kSearchList);
    CSplitFrame* split = nullptr;
    for (wxWindow* child : frame->EditorFrame()->GetChildren())
        if (auto* s = dynamic_cast<CSplitFrame*>(child))
            split = s;
    ASSERT_NE(split, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (split->ResultsBar()->Text().find(L"found items count: 3") == std::wstring::npos &&
           std::chrono::steady_clock::now() < until)
        wxtest::Pump();
    const std::wstring text = split->ResultsBar()->Text();
    ASSERT_NE(text.find(L"pos:2,2.htm"), std::wstring::npos) << plat::WideToUtf8(text);
    ASSERT_TRUE(split->GotoHit(L" pos:2,2.htm -- 'word' two,"));
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (split->HitPending() && std::chrono::steady_clock::now() < until2)
        wxtest::Pump();
    EXPECT_EQ(engine.m_nCurrentEntryId, 2);
    EXPECT_EQ(split->Tabs()->Editor()->GetSelectedText(), L"WORD");
    Shot(frame, "search_hit");
}
