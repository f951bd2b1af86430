#include "folivo/shell/FolivoMain.h"

#include "folivo/shell/FolivoApp.h"
#include "platform/codepage/CodePage.h"

#include <clocale>
#include <cstdio>

#include <wx/init.h>

namespace folivo
{

int FolivoMain(int argc, char** argv)
{
    setlocale(LC_ALL, "");
    auto* app = new CFolivoApp();
    for (int i = 1; i < argc; ++i)
        app->m_args.push_back(plat::Utf8ToWide(argv[i]));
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

} // namespace folivo
