// Folivo's entry point. The start-up may end before the main loop (a second
// instance hands over and ends), with its own exit status, so the program
// drives wx's start and end itself.
#include "folivo/shell/FolivoApp.h"
#include "folivo/shell/StartRequest.h"
#include "platform/codepage/CodePage.h"

#include <clocale>
#include <cstdio>

#include <wx/init.h>

int main(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    auto* app = new folivo::CFolivoApp();
    std::vector<int> skipped;
    app->m_args = folivo::ArgumentsAsText(argc, argv, &skipped);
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
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
