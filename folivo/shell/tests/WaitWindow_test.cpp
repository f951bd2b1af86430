// Long work on the UI thread shows the wait window drawn before the work
// starts: a 100 MB project is opened through the main frame (7za unpacks it)
// and the screen is read at the moment the unpacking begins.
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

using namespace folivo;

namespace
{
// Checks that the wait window is really on the screen when the long work of opening a project
// starts. The test packs a large project, takes a picture of the main frame, and opens the
// project. OpenProject calls m_onLongWorkStarts on the way, and that function compares the screen
// with the earlier picture. The frame must therefore be shown at its final place before the first
// picture, and the function must be set before the open.
wxImage Grab(const wxRect& rect)
{
    return xgrab::Grab(rect);
}
} // namespace

TEST(WaitWindow, DrawnBeforeA100MegabyteProjectIsUnpacked)
{
    ASSERT_DISPLAY();
    const std::filesystem::path dir = FreshTestDir("waitwindow");
    CFolivoAppState app;
    app.m_infoIni = dir / "information.ini";
    app.m_strAppDir = plat::FromFsPath(dir);
    std::filesystem::create_directories(dir / "current_data");
    LoadLanguage(L"-", dir);
    // Every prompt is answered with OK, so none can stop the run to wait for a user.
    plat::ui::SetPromptAnswerer([](const plat::ui::PromptRecord&) { return plat::ui::IDOK; });

    // The project: one entry, its page, and 100 MB of pictures, stored.
    const std::filesystem::path stage = dir / "stage";
    WriteFile(stage / "dic_info.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dic_root>\n"
              "<dic_data seq_id=\"1\" dic_name=\"大书\" url=\"\"/>\n</dic_root>\n");
    WriteFile(stage / "1.htm", "<html><body><p>大书</p></body></html>");
    {
        std::filesystem::create_directories(stage / "images");
        std::ofstream big(stage / "images" / "big.jpg", std::ios::binary);
        // The fixed seed gives the same bytes on every run.
        std::mt19937_64 random(7);
        std::vector<uint64_t> block(1 << 16);
        for (int i = 0; i < 100 * 16; ++i) // 100 MB in 64 KB blocks
        {
            for (uint64_t& v : block)
                v = random();
            big.write(reinterpret_cast<const char*>(block.data()), 1 << 16);
        }
    }
    const std::filesystem::path project = dir / "big.fvb";
    // -mx0 stores the files without compressing them, so the archive stays as large as its
    // content. The cd makes the names in it relative to the stage folder, with dic_info.xml at the
    // top level, and the quotes keep paths with blanks whole.
    const std::string pack = "cd '" + stage.string() + "' && 7za a -mx0 -bd '" +
                             project.string() + "' dic_info.xml 1.htm images >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    // With the stage folder gone, the pages and pictures can come only from the archive.
    std::filesystem::remove_all(stage);
    // 1600 blocks of 65,536 bytes make 104,857,600 bytes, which clears this limit. A small archive
    // would unpack too fast to count as long work.
    ASSERT_GT(std::filesystem::file_size(project), 100u * 1000 * 1000);

    auto* frame = new CMainFrame(app);
    frame->SetSize(40, 40, 900, 600);
    frame->Show();
    frame->Raise();
    ASSERT_TRUE(xinput::WaitShown(frame));
    const wxRect frameRect = frame->GetScreenRect();
    const wxImage before = Grab(frameRect);

    // An ASSERT inside the function below leaves only that function, and a function that is never
    // called reports nothing. This flag, checked after the open, shows that it did run.
    bool checked = false;
    frame->m_onLongWorkStarts = [&]
    {
        checked = true;
        CSplashDlg* wait = CurrentWaitWindow();
        ASSERT_TRUE(wait);
        EXPECT_TRUE(wait->Painted());
        // The earlier picture covers only the frame, so just the part of the wait window that lies
        // over the frame can be compared.
        const wxRect rect = wait->GetScreenRect().Intersect(frameRect);
        ASSERT_FALSE(rect.IsEmpty());
        const wxImage now = Grab(rect);
        // Screen positions become positions in the picture: with the frame at x 40, a wait window
        // at x 240 starts at column 200.
        const wxImage then = before.GetSubImage(
            wxRect(rect.x - frameRect.x, rect.y - frameRect.y, rect.width, rect.height));
        // The wait window's own pixels are on the screen, not what lay below.
        int changed = 0;
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
                if (now.GetRed(x, y) != then.GetRed(x, y) ||
                    now.GetGreen(x, y) != then.GetGreen(x, y) ||
                    now.GetBlue(x, y) != then.GetBlue(x, y))
                    ++changed;
        // More than a quarter of the pixels must differ: for a part of 400 by 100, over 10,000 of
        // 40,000. Asking for all of them would fail wherever the wait window has the same colour
        // as what lay below.
        EXPECT_GT(changed, rect.width * rect.height / 4) << "the wait window is not drawn";
        // wx can write a PNG only when its handler is registered. The check avoids adding a second
        // one, and AddHandler takes over the new object.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
        const std::filesystem::path folder = out ? out : dir.string();
        std::filesystem::create_directories(folder);
        Grab(frameRect).SaveFile(wxString::FromUTF8((folder / "wait-window.png").string()),
                                 wxBITMAP_TYPE_PNG);
    };
    EXPECT_TRUE(frame->OpenProject(plat::FromFsPath(project)));
    EXPECT_TRUE(checked);
    // The project holds a single dic_data entry, so a count of 1 shows that the archive was
    // unpacked and read to the end.
    EXPECT_EQ(frame->EngineHost().Engine().GetEntryCount(), 1);
    EXPECT_EQ(CurrentWaitWindow(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
    frame->Close(true);
    wxtest::Pump();
    // The answerer is set through a free function and not on the app, so it would otherwise stay
    // in force for tests that run later in the same process.
    plat::ui::SetPromptAnswerer(nullptr);
}
