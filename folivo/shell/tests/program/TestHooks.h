// Hooks through which the GUI tests watch a running Folivo from outside:
//   FOLIVO_TEST_TRACE=<file>       lines about start-up, the windows found
//                                  (and the catalogue's entry count),
//                                  hand-overs received and the end
//   FOLIVO_TEST_SCREENSHOT=<png>   a picture of the main window once it is ready
//   FOLIVO_TEST_CLOSE=ready|handover  close the main window after the
//                                  screenshot, or after the first hand-over
//   FOLIVO_TEST_ANSWER=ok|yes|cancel  answer every message box and tip prompt
//                                  so (and trace it)
//   FOLIVO_TEST_FILE=<path>        answer every project file dialog and every
//                                  save dialog of the shell services with the path
//   FOLIVO_TEST_COMMAND=<id>       run that command of the main frame once it is
//                                  ready (before a close at ready)
//   FOLIVO_TEST_DIALOGS=cancel     trace every modal dialog ("dialog <title>
//                                  upload <the direct upload's file>") and
//                                  cancel it
//   FOLIVO_TEST_DIALOGS=show       trace every modal dialog so and leave it
//                                  to the test's X input: each view of it, once
//                                  it stands still, as "view <title>", a line
//                                  "at <id> <x> <y> <label>" per enabled button,
//                                  radio button, check box, edit and choice on
//                                  the screen (where to click it), and
//                                  "end-view"; the pointer's coming into and
//                                  leaving a control as "pointer-in <id>" and
//                                  "pointer-out <id>"; at its end
//                                  "dialog-end <result>"
// At ready the status bar's first link is traced as "statuslink <text>".
// With a trace, each menu of the main window that opens is traced as
// "menu-open" once the program has it (keys for its items go out after it).
// After each hand-over and project command the catalogue is traced:
// "catalogue <count>", "entries <titles in tree order, joined by |>" and
// "recent <count> <files joined by |>".
// Without these variables nothing happens. Only the test build of the
// program (FolivoUnderTest) has them; the shipped program reads none.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/shell/StartWatcher.h"

#include <string>

#include <wx/eventfilter.h>

class wxDialog;

namespace folivo
{

class CMainFrame;

class CTestHooks : public IStartWatcher
{
public:
    static CTestHooks& Get();
    void Init() override;
    void Attach(CMainFrame* frame) override;
    void Trace(const std::wstring& line) override;

private:
    void OnReady();
    void TakeScreenshot();
    void TraceProject();
    void TraceRecent();
    void TraceCatalogueView();
    void TraceControls(wxDialog& dialog, std::wstring& seen, std::wstring& traced);

    class PointerTrace : public wxEventFilter
    {
    public:
        PointerTrace(wxDialog& dialog, CTestHooks& hooks);
        int FilterEvent(wxEvent& event) override;

    private:
        wxDialog& m_dialog;
        CTestHooks& m_hooks;
    };

    class MenuTrace : public wxEventFilter
    {
    public:
        explicit MenuTrace(CTestHooks& hooks) : m_hooks(hooks) {}
        int FilterEvent(wxEvent& event) override;

    private:
        CTestHooks& m_hooks;
    };

    CMainFrame* m_frame = nullptr;
    std::string m_traceFile;
    std::string m_screenshot;
    std::string m_close;
    std::string m_command;
};

} // namespace folivo
