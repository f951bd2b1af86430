// The dialogs of a running Folivo as its test hooks trace them
// (FOLIVO_TEST_DIALOGS=show): each view's controls with where to click them,
// and clicks that wait until the program has the pointer over the control.
#pragma once

#include "RunFolivo.h"
#include "testsupport/XInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace traced
{

// A control of a dialog as the program under test traces it: where to click it.
struct Control
{
    int id = 0;
    int x = 0, y = 0;
    std::string label;
};
using View = std::vector<Control>;

// The view of the open dialog traced last, when complete.
inline View LastView(const std::string& trace)
{
    View view, last;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.rfind("view ", 0) == 0)
            view.clear();
        else if (line == "end-view")
            last = view;
        else if (line.rfind("at ", 0) == 0)
        {
            std::istringstream fields(line.substr(3));
            Control c;
            fields >> c.id >> c.x >> c.y;
            std::getline(fields, c.label);
            if (!c.label.empty() && c.label[0] == ' ')
                c.label.erase(0, 1);
            view.push_back(c);
        }
    }
    return last;
}

inline const Control* Find(const View& view, const std::string& label)
{
    for (const Control& c : view)
        if (c.label.find(label) != std::string::npos)
            return &c;
    return nullptr;
}

// Waits until the dialog's latest view shows every one of `labels`.
inline View WaitForView(const std::filesystem::path& trace, const std::vector<std::string>& labels,
                 const std::vector<std::string>& absent = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end)
    {
        const View view = LastView(ReadAll(trace));
        bool all = !view.empty();
        for (const std::string& label : labels)
            all = all && Find(view, label);
        for (const std::string& label : absent)
            all = all && !Find(view, label);
        if (all)
            return view;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "no view with " << labels.front() << "\n" << ReadAll(trace);
    return {};
}

// The pointer has come to the control as the program under test has
// handled it: the last "pointer-in"/"pointer-out" line for its id says in.
inline bool PointerIn(const std::filesystem::path& trace, int id)
{
    const std::string in = "pointer-in " + std::to_string(id), out = "pointer-out " + std::to_string(id);
    std::istringstream lines(ReadAll(trace));
    std::string line;
    bool inside = false;
    while (std::getline(lines, line))
    {
        if (line == in)
            inside = true;
        else if (line == out)
            inside = false;
    }
    return inside;
}

inline void ClickOn(const std::filesystem::path& trace, const Control* control)
{
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(xinput::ClickInProgram({control->x, control->y}, [&] { return PointerIn(trace, control->id); }))
        << "the pointer never reached " << control->label << "\n" << ReadAll(trace);
}

} // namespace traced
