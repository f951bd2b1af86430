// The engine's paste of Word content with the real Rtfmill and a stand-in for
// the clipboard view: what is inserted, what is written, and when the editor
// is left to paste as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/OffUiThread.h"
#include "folivo/engine/tests/EngineTestUtil.h"
#include "folivo/engine/tests/FakeServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace enginetest;

namespace
{

struct FakeContentView : IRichContentView
{
    Content content = Content::None;
    std::string rtf;
    bool canWrite = true;
    int taken = 0;
    Content TakeClipboard() override
    {
        ++taken;
        return content;
    }
    bool SaveRtfFile(const std::wstring& path) override
    {
        if (!canWrite)
            return false;
        WriteBytes(plat::ToFsPath(path), rtf);
        return true;
    }
    bool SavePicture(const std::wstring& path) override
    {
        if (!canWrite || fs::exists(plat::ToFsPath(path)))
            return false;
        WriteBytes(plat::ToFsPath(path), "png bytes");
        return true;
    }
};

struct PasteEditor : FakeEditor
{
    FakeContentView view;
    IRichContentView* FindJarContentView() override { return &view; }
};

template <class Shell>
struct PasteWith
{
    fs::path dir = testfolder::FreshTestDir();
    CAppState app;
    Shell shell;
    PasteEditor editor;
    std::unique_ptr<CBookEngine> engine;
    PasteWith()
    {
        engine = std::make_unique<CBookEngine>(app, shell, editor, Wide(dir));
        editor.html.html = L"<div>page</div>";
    }
    ~PasteWith() { fs::remove_all(dir); }
};
using Paste = PasteWith<FakeShell>;

// A shell whose UI goes on while work runs: the work runs on a thread of its
// own, and the wait window's 取消 is pressed as soon as it starts.
struct CancellingShell : FakeShell, IOffUiThread
{
    std::thread::id workThread;
    int runs = 0;
    void RunOffUiThread(const OffUiWork& work) override
    {
        ++runs;
        std::atomic<bool> cancel{true};
        std::thread worker(
            [&]
            {
                workThread = std::this_thread::get_id();
                work(cancel);
            });
        worker.join();
    }
};

} // namespace

TEST(RtfPaste, WhatIsTakenOverAndWhatIsLeftToThePage)
{
    const std::string chinese = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}"
                                "\\pard\\plain \\'d6\\'d0\\'ce\\'c4 and \\u27721?\\par}";
    const struct
    {
        const char* what;
        IRichContentView::Content content;
        bool canWrite;
        int result;
        const wchar_t* inserted; // in the page afterwards, or null: page unchanged
    } cases[] = {
        {"only text or HTML on the clipboard", IRichContentView::Content::None, true, 6, nullptr},
        {"the RTF file cannot be written", IRichContentView::Content::Rtf, false, 6, nullptr},
        {"GBK document", IRichContentView::Content::Rtf, true, 1, L"中文 and 汉"},
        {"a lone picture", IRichContentView::Content::Picture, true, 1, L"/current_data/images/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Paste p;
        p.editor.view.content = c.content;
        p.editor.view.canWrite = c.canWrite;
        p.editor.view.rtf = chinese;
        fs::create_directories(p.dir / "imgs");
        WriteBytes(p.dir / "imgs" / "1.png", "an earlier picture");
        EXPECT_EQ(p.engine->ImportRtfPage(), c.result);
        const std::wstring& page = p.editor.html.html;
        if (c.inserted)
        {
            EXPECT_EQ(page.rfind(L"<div>page</div>", 0), 0u) << plat::WideToUtf8(page);
            EXPECT_NE(page.find(c.inserted), std::wstring::npos) << plat::WideToUtf8(page);
        }
        else
            EXPECT_EQ(page, L"<div>page</div>");
        // The wait window never outlives the paste.
        EXPECT_FALSE(p.shell.waitWindow);
        EXPECT_EQ(p.shell.waitWindowsCreated, c.content == IRichContentView::Content::None ? 0 : 1);
        EXPECT_TRUE(p.shell.enabled[p.shell.MainWindow()] || c.content == IRichContentView::Content::None);
    }
}

// Pasted pictures, converted or alone on the clipboard, show the book's own
// copy in its picture folder, which the project and every book carry; the
// converter's scratch folder imgs/ is never what the page points at.
TEST(RtfPaste, PastedPicturesGoIntoTheBooksPictureFolder)
{
    // A 1x1 PNG, as office programs put pictures into their RTF.
    const std::string png =
        "89504e470d0a1a0a0000000d49484452000000010000000108020000009077"
        "53de0000000c4944415408d763f8cfc0000003010100c9fe92ef0000000049454e44ae426082";
    for (const auto content : {IRichContentView::Content::Rtf, IRichContentView::Content::Picture})
    {
        SCOPED_TRACE(content == IRichContentView::Content::Rtf ? "Word content" : "a lone picture");
        Paste p;
        p.editor.view.content = content;
        p.editor.view.rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard text{\\pict\\pngblip\\picw1\\pich1 " +
                            png + "}\\par}";
        EXPECT_EQ(p.engine->ImportRtfPage(), 1);
        const std::wstring& page = p.editor.html.html;
        EXPECT_EQ(page.find(L"/imgs/"), std::wstring::npos) << plat::WideToUtf8(page);
        const std::wstring url = plat::PathToFileUrl(Wide(p.dir / "current_data" / "images")) + L"/";
        const size_t at = page.find(L"src=\"" + url);
        ASSERT_NE(at, std::wstring::npos) << plat::WideToUtf8(page);
        const size_t nameAt = at + 5 + url.size();
        const std::wstring name = page.substr(nameAt, page.find(L'"', nameAt) - nameAt);
        const fs::path copy = p.dir / "current_data" / "images" / plat::WideToUtf8(name);
        ASSERT_TRUE(fs::exists(copy)) << plat::WideToUtf8(name);
        if (content == IRichContentView::Content::Picture)
            EXPECT_EQ(ReadBytes(copy), "png bytes");
        else
            EXPECT_EQ(ReadBytes(p.dir / "html_doc.rtf"), p.editor.view.rtf);
    }
}

// Rtfmill runs off the UI thread behind the wait window; 取消 stops it and
// nothing is pasted (nor left to the page's own paste).
TEST(RtfPaste, TheConverterRunsOffTheUiThreadAndStopsOnCancel)
{
    PasteWith<CancellingShell> p;
    p.editor.view.content = IRichContentView::Content::Rtf;
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    for (int i = 0; i < 20000; ++i)
        rtf += "\\pard paragraph " + std::to_string(i) + "\\par\n";
    p.editor.view.rtf = rtf + "}";
    EXPECT_EQ(p.engine->ImportRtfPage(), 1);
    EXPECT_EQ(p.shell.runs, 1);
    EXPECT_NE(p.shell.workThread, std::this_thread::get_id());
    EXPECT_EQ(p.editor.html.html, L"<div>page</div>");
    EXPECT_FALSE(p.shell.waitWindow);
}
