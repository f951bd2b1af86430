/*
 * Runs the application once, from the locale and the arguments through wx's start, the start-up
 * and the main loop to wx's end, and gives back the exit status.
 */
#include "folivo/shell/FolivoMain.h"

#include "folivo/shell/FolivoApp.h"
#include "folivo/shell/StartRequest.h"
#include "folivo/shell/WebDrawing.h"

#include <clocale>
#include <cstdio>
#include <vector>

#include <wx/init.h>

namespace folivo
{

int FolivoMain(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    DrawWebViewsWithoutCompositing();
    auto* app = new CFolivoApp();
    std::vector<int> skipped;
    app->m_args = ArgumentsAsText(argc, argv, &skipped);
    for (int i : skipped)
        std::fprintf(stderr, "Folivo: argument %d is not UTF-8 text and is left out.\n", i);
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "Folivo: the display cannot be opened.\n");
        return 1;
    }
    int status;
    if (wxTheApp->CallOnInit())
        status = wxTheApp->OnRun();
    else
        status = app->StartExitCode();
    // Reached on both paths, so OnExit runs even when CallOnInit gave false and there was no main
    // loop.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}

} // namespace folivo
