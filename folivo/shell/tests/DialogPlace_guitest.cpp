// Dialogs over a main window that fills the screen, as a maximised one does:
// each opens centred over it and whole on the screen, and the first click on
// its button (real X input) is taken.
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/tests/MainWindowClicks.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"
#include "TestDir.h"
#include "testsupport/WxTestApp.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <wx/display.h>

using namespace folivo;

namespace
{

// Builds a real main frame over a fresh test directory, sizes it to the first display's client
// area and shows it, with tips answered by a stub. The test then clicks two toolbar buttons in
// turn, reads each dialog's rectangle while its modal loop runs, and closes it with one click. The
// position checks come after the close and use that saved rectangle.
struct DialogPlace : ::testing::Test
{
    std::filesystem::path dir = FreshTestDir("dialogplace");
    CFolivoAppState app;
    CMainFrame* frame = nullptr;

    void SetUp() override
    {
        ASSERT_DISPLAY();
        app.m_infoIni = dir / "information.ini";
        app.m_strAppDir = plat::FromFsPath(dir);
        std::filesystem::create_directories(dir / "current_data");
        LoadLanguage(L"-", dir);
        // The comma expression clears noRemind and then returns IDOK, so a tip is answered at once
        // instead of waiting for a click that no step sends.
        SetTipPrompter([](wxWindow*, const std::wstring&, int, int& noRemind)
                       { return noRemind = 0, static_cast<int>(plat::ui::IDOK); });
        frame = new CMainFrame(app);
        frame->SetSize(wxDisplay(0u).GetClientArea());
        frame->Show();
        ASSERT_TRUE(xinput::WaitShown(frame));
        const std::wstring entry = L"第一章-|";
        frame->Messages().Dispatch(AddEntryMsg{.text = entry});
        wxtest::Pump();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped early, and then frame is still null. Close(true)
        // cannot be vetoed, and the pump lets the deferred destruction happen while app still
        // exists.
        if (frame)
            frame->Close(true);
        wxtest::Pump();
        SetTipPrompter(nullptr);
    }
};

} // namespace

TEST_F(DialogPlace, DialogsOpenCentredOverAFullScreenWindowAndTakeTheFirstClick)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    for (int command : {ID_FIND_REPLACE, ID_BOOK_SETTINGS})
    {
        SCOPED_TRACE(command);
        wxRect placed;
        // Good only while the dialog is up, so the checks after the loop use placed, not this
        // pointer.
        wxDialog* shown = nullptr;
        ASSERT_TRUE(xinput::RunModalSteps({
            {[] { return true; },
             [&]
             {
                 // The tool's rectangle is in toolbar coordinates, while the mouse needs screen
                 // ones. A 24x22 tool at (40, 2) gives (52, 13) before ClientToScreen.
                 const wxRect r = frame->MainToolBar()->GetToolRect(plat::ui::WxCommandId(command));
                 const wxPoint p = frame->MainToolBar()->ClientToScreen(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
                 return "mousemove " + xinput::Num(p.x) + " " + xinput::Num(p.y) + " click 1";
             }},
            {[&]
             {
                 // Once it stands where it stays: drawn, and laid out.
                 shown = xinput::ShownModalDialog();
                 return shown && shown->IsShownOnScreen() && shown->FindWindow(wxID_CANCEL) &&
                        shown->FindWindow(wxID_CANCEL)->IsShownOnScreen();
             },
             [&]
             {
                 placed = shown->GetScreenRect();
                 // One click and no retry, since a second click would hide the loss of the first.
                 const wxPoint p = xinput::Centre(shown->FindWindow(wxID_CANCEL));
                 return "mousemove " + xinput::Num(p.x) + " " + xinput::Num(p.y) + " click 1";
             }},
        }));
        EXPECT_TRUE(xinput::WaitUntil([] { return xinput::ShownModalDialog() == nullptr; }))
            << "the first click on 取消 was lost";
        EXPECT_TRUE(screen.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                             << placed.height;
        const wxPoint centre(placed.x + placed.width / 2, placed.y + placed.height / 2);
        // Only the part of the frame on the screen counts, so edges reaching past the client area
        // do not shift the expected centre.
        const wxRect parent = frame->GetScreenRect().Intersect(screen);
        const wxPoint parentCentre(parent.x + parent.width / 2, parent.y + parent.height / 2);
        // Integer halving can move a centre by a pixel: x 301 and width 401 give 501, against 500
        // for a parent 1000 wide at 0, which passes.
        EXPECT_LE(std::abs(centre.x - parentCentre.x), 2) << placed.x << "," << placed.y;
        EXPECT_LE(std::abs(centre.y - parentCentre.y), 2) << placed.x << "," << placed.y;
    }
}
