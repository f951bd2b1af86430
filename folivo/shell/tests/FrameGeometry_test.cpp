// The main window's place: on the screen on the first start and after the
// screen changed; the kept place and maximised state read back.
#include "folivo/shell/FrameGeometry.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>

using namespace folivo;

TEST(FrameGeometry, TheWindowLiesOnTheScreen)
{
    const wxRect screen(0, 0, 1280, 1024 - 40); // a panel at the bottom
    const wxRect second(1280, 0, 1024, 768);
    struct Row
    {
        const char* what;
        FrameGeometry kept;
        std::vector<wxRect> areas;
        wxRect expected;
    } rows[] = {
        {"first start: centred, whole", {}, {screen}, wxRect(140, 142, 1000, 700)},
        {"first start, small screen: shrunk", {}, {wxRect(0, 0, 800, 600)}, wxRect(0, 0, 800, 600)},
        {"kept place stays", {true, wxRect(282, 200, 998, 675), false}, {screen}, wxRect(282, 200, 998, 675)},
        {"kept bottom off screen: moved up", {true, wxRect(282, 364, 998, 675), false}, {screen},
         wxRect(282, 984 - 675, 998, 675)},
        {"on the second display", {true, wxRect(1400, 10, 800, 600), false}, {screen, second},
         wxRect(1400, 10, 800, 600)},
        {"second display gone", {true, wxRect(1400, 10, 800, 600), false}, {screen},
         wxRect(1280 - 800, 10, 800, 600)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(PlaceFrame(r.kept, r.areas, wxSize(1000, 700)), r.expected) << r.what;
}

TEST(FrameGeometry, KeptAndReadBack)
{
    wxFileConfig config("folivo-test", "", "", "", 0);
    EXPECT_FALSE(LoadFrameGeometry(config).saved);
    SaveFrameGeometry(config, {true, wxRect(10, 20, 900, 600), true});
    const FrameGeometry back = LoadFrameGeometry(config);
    EXPECT_TRUE(back.saved);
    EXPECT_EQ(back.rect, wxRect(10, 20, 900, 600));
    EXPECT_TRUE(back.maximized);
    // The defaults come back with the workspace group.
    config.DeleteGroup("/Workspace");
    EXPECT_FALSE(LoadFrameGeometry(config).saved);
}
