// A picture of a window as the X server shows it, kept under the test output
// folder for a person to look at. Without FOLIVO_TEST_OUTPUT nothing is kept.
#pragma once

#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testshot
{

// Saves <output>/<group>/<name>.png once the input sent so far is handled and
// the window shows more than its background (web content paints late).
inline void Shot(wxWindow* window, const std::string& group, const std::string& name)
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    if (!out || !window)
        return;
    const std::filesystem::path folder = std::filesystem::path(out) / group;
    std::filesystem::create_directories(folder);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    window->Update();
    const std::filesystem::path file = folder / (name + ".png");
    EXPECT_TRUE(xgrab::GrabPainted(window->GetScreenRect())
                    .SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG))
        << file;
}

} // namespace testshot
