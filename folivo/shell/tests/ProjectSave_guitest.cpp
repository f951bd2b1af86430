// Saving the project as a new user does it, with real keys (xdotool) on the
// test display: a book name that is no file name ("山/中：记？《上》") is
// offered to the save dialog as a file name, and the project is saved under
// it; quitting right after a save asks nothing,
// quitting after a change asks again.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/Resource.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>


using namespace folivo;

namespace
{

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const wchar_t kBookName[] = L"山/中：记？《上》";
const wchar_t kFileName[] = L"山_中：记？《上》.fvb";
const wchar_t kAskSave[] = L"要先保存目前内容进书籍工程(*.fvb文件)吗？";

struct ProjectSave : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("projectsave");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;
    std::vector<std::wstring> tips;
    std::vector<std::wstring> proposed;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        app.m_book.m_strSavePath = plat::FromFsPath(dir);
        std::filesystem::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });
        // The save question and tip 11 are answered: go on, but the close
        // question (saving from it) is declined.
        SetTipPrompter(
            [this](wxWindow*, const std::wstring& text, int, int& noRemind)
            {
                tips.push_back(text);
                noRemind = 0;
                return text == kAskSave ? static_cast<int>(plat::ui::IDNO)
                                        : static_cast<int>(plat::ui::IDOK);
            });
        frame = new CMainFrame(app);
        frame->SetSize(40, 40, 1000, 700);
        frame->Show();
        frame->Raise();
        frame->NavigationBar()->SetActiveTab(0);
        ASSERT_TRUE(xinput::WaitShown(frame));
        app.m_book.m_strBookName = kBookName;
        for (const wchar_t* title : {L"第一章-|", L"第二章-|"})
        {
            const std::wstring text = title;
            frame->Messages().Dispatch(AddEntryMsg{.text = text});
        }
        wxtest::Pump();
    }
    void TearDown() override
    {
        SetProjectFileAnswerer(nullptr);
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        plat::ui::SetPromptAnswerer(nullptr);
        SetTipPrompter(nullptr);
    }

    // Ctrl+S as the user presses it, over the catalogue.
    void PressSave()
    {
        ASSERT_TRUE(xinput::Click(xinput::Centre(frame->CataloguePane())));
        ASSERT_TRUE(xinput::Key("ctrl+s"));
    }
    // Closes the main window as its close button does; true when it went.
    bool Quit()
    {
        bool destroyed = false;
        frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                destroyed = true;
            e.Skip();
        });
        frame->Close(false);
        xinput::WaitUntil([&] { return destroyed; });
        if (destroyed)
            frame = nullptr;
        return destroyed;
    }
    size_t AskedToSave() const { return std::count(tips.begin(), tips.end(), std::wstring(kAskSave)); }
};

} // namespace

TEST_F(ProjectSave, ANameWithASlashIsSavedAsTheOfferedNameAndQuittingAsksNothing)
{
    SetProjectFileAnswerer(
        [this](bool save, const std::wstring& name, std::wstring& path)
        {
            if (!save)
                return false;
            proposed.push_back(name);
            path = plat::FromFsPath(dir / plat::ToFsPath(name));
            return true;
        });
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil([&] { return !proposed.empty(); }));
    EXPECT_EQ(proposed.front(), kFileName);
    ASSERT_TRUE(xinput::WaitUntil(
        [&] { return std::filesystem::is_regular_file(dir / plat::ToFsPath(kFileName)); }));
    EXPECT_GT(std::filesystem::file_size(dir / plat::ToFsPath(kFileName)), 0u);
    // The book name itself is kept as it was typed.
    EXPECT_EQ(app.m_book.m_strBookName, kBookName);

    std::map<std::string, std::string> saved;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "current_data"))
        if (e.is_regular_file())
            saved[e.path().string()] = ReadAll(e.path());
    ASSERT_TRUE(Quit());
    std::string changed;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "current_data"))
        if (e.is_regular_file() && saved[e.path().string()] != ReadAll(e.path()))
            changed += e.path().string() + ":\n" + saved[e.path().string()] + "\n---\n" + ReadAll(e.path()) + "\n";
    EXPECT_EQ(AskedToSave(), 0u) << "nothing changed since the save\n" << changed;
}

TEST_F(ProjectSave, QuittingAfterAChangeSinceTheSaveAsksAgain)
{
    SetProjectFileAnswerer(
        [this](bool, const std::wstring& name, std::wstring& path)
        {
            path = plat::FromFsPath(dir / plat::ToFsPath(name));
            return true;
        });
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil(
        [&] { return std::filesystem::is_regular_file(dir / plat::ToFsPath(kFileName)); }));
    const std::wstring text = L"第三章-|";
    frame->Messages().Dispatch(AddEntryMsg{.text = text});
    wxtest::Pump();
    ASSERT_TRUE(Quit());
    EXPECT_EQ(AskedToSave(), 1u);
}

// Saving over an existing project asks first: 否 keeps the old file, 是
// replaces it. A name the file system cannot take is refused in Chinese, and
// a long book name is offered shortened.
TEST_F(ProjectSave, AnExistingProjectIsReplacedOnlyWhenTheUserSaysSo)
{
    const std::filesystem::path target = dir / "旧书.fvb";
    std::wstring chosen = plat::FromFsPath(target);
    SetProjectFileAnswerer(
        [&](bool, const std::wstring& name, std::wstring& path)
        {
            proposed.push_back(name);
            path = chosen;
            return true;
        });
    std::vector<plat::ui::PromptRecord> boxes;
    int replace = plat::ui::IDNO;
    plat::ui::SetPromptAnswerer(
        [&](const plat::ui::PromptRecord& box)
        {
            boxes.push_back(box);
            return replace;
        });
    std::ofstream(target, std::ios::binary) << "old project";
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil([&] { return !boxes.empty(); }));
    EXPECT_NE(boxes[0].text.find(L"已经存在"), std::wstring::npos);
    wxtest::Pump();
    EXPECT_EQ(ReadAll(target), "old project");

    replace = plat::ui::IDYES;
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil([&] { return ReadAll(target) != "old project"; }));
    EXPECT_EQ(boxes.size(), 2u);

    chosen = plat::FromFsPath(dir) + L"/" + std::wstring(90, L'书') + L".fvb";
    app.m_book.m_strBookName = std::wstring(100, L'书');
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil([&] { return boxes.size() == 3; }));
    EXPECT_NE(boxes[2].text.find(L"文件名太长"), std::wstring::npos);
    EXPECT_LE(plat::Utf8Length(proposed.back()), plat::kMaxFileNameBytes);
}

// The cover the catalogue names in the working folder is the chosen picture,
// whatever was there before (the next start, also after 恢复缺省值, reads it
// from there).
TEST_F(ProjectSave, TheCatalogueAndTheWorkFolderAgreeOnTheCover)
{
    const auto data = dir / "current_data";
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
    const std::string jpeg = "\xFF\xD8\xFF\xE0 picture";
    WriteFile(dir / "outside" / "封面.png", png);
    WriteFile(dir / "outside" / "cover2.jpg", jpeg);
    auto catalogue = [&] { return ReadAll(data / "dic_info.xml"); };

    app.m_book.m_strCover = plat::FromFsPath(dir / "outside" / "封面.png");
    WriteFile(data / "cover.jpg", "an old cover");
    ASSERT_TRUE(frame->SaveCurrentCatalogue());
    EXPECT_EQ(ReadAll(data / "cover.png"), png);
    EXPECT_FALSE(std::filesystem::exists(data / "cover.jpg"));
    EXPECT_NE(catalogue().find("cover=\"cover.png\""), std::string::npos) << catalogue();

    app.m_book.m_strCover = plat::FromFsPath(dir / "outside" / "cover2.jpg");
    ASSERT_TRUE(frame->SaveCurrentCatalogue());
    EXPECT_EQ(ReadAll(data / "cover.jpg"), jpeg);
    EXPECT_FALSE(std::filesystem::exists(data / "cover.png"));
    EXPECT_NE(catalogue().find("cover=\"cover.jpg\""), std::string::npos) << catalogue();

    // The catalogue's own cover stays as it is.
    app.m_book.m_strCover = plat::FromFsPath(data / "cover.jpg");
    ASSERT_TRUE(frame->SaveCurrentCatalogue());
    EXPECT_EQ(ReadAll(data / "cover.jpg"), jpeg);

    // A chosen cover that is gone is no cover.
    std::filesystem::remove(dir / "outside" / "cover2.jpg");
    app.m_book.m_strCover = plat::FromFsPath(dir / "outside" / "cover2.jpg");
    ASSERT_TRUE(frame->SaveCurrentCatalogue());
    EXPECT_TRUE(app.m_book.m_strCover.empty());
    EXPECT_FALSE(std::filesystem::exists(data / "cover.jpg"));
    EXPECT_EQ(catalogue().find("cover=\"cover."), std::string::npos) << catalogue();
}

// The open question switched off when it was answered 否 (its box ticked):
// Ctrl+O after the save question still offers the project file, and a
// switched-off save tip does not stop Ctrl+S either.
TEST_F(ProjectSave, SwitchedOffTipsLeaveOpenAndSaveWorking)
{
    app.SetTipOff(13);
    app.KeepTipAnswer(13, false);
    app.SetTipOff(11);
    app.KeepTipAnswer(11, false);
    std::vector<bool> asked;
    SetProjectFileAnswerer(
        [&](bool save, const std::wstring&, std::wstring&)
        {
            asked.push_back(save);
            return false;
        });
    ASSERT_TRUE(xinput::Click(xinput::Centre(frame->CataloguePane())));
    ASSERT_TRUE(xinput::Key("ctrl+o"));
    ASSERT_TRUE(xinput::WaitUntil([&] { return !asked.empty(); })) << "打开 did nothing";
    EXPECT_FALSE(asked.front()) << "the open chooser";
    EXPECT_EQ(AskedToSave(), 1u) << "the book was offered for saving first";
    PressSave();
    ASSERT_TRUE(xinput::WaitUntil([&] { return asked.size() == 2; })) << "保存 did nothing";
    EXPECT_TRUE(asked.back()) << "the save chooser";
}
