// The site's pages in the user's browser, the help pages, the login button
// and the update check.
#include "folivo/shell/commands/Commands.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/shell/commands/SiteUpdateDlg.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/LoginDialog.h"
#include "platform/ui/Prompt.h"

#include <wx/weakref.h>

#include <mutex>

namespace folivo
{

void InstallSiteCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    for (int command : {ID_SITE_HOME, ID_GOTO_SITE, ID_SITE_FORUM, ID_FEEDBACK, ID_MY_HOMEPAGE,
                        ID_MY_BLOG, ID_HELP_TOPICS, ID_HELP})
        frame.SetCommandHandler(command,
                                [f, a, command]
                                {
                                    const std::wstring address =
                                        SiteCommandAddress(command, a->Session(), SiteAddress());
                                    // Without a browser the user learns where to go.
                                    f->OpenInBrowser(address);
                                });

    frame.SetCommandHandler(ID_LOGIN_LOGOUT,
                            [f, a]
                            {
                                const bool loggedIn = !a->Session().session_id.empty();
                                // Nobody logged in: the login dialog first; a
                                // successful login leaves the session id set.
                                if (!loggedIn && !a->m_bLoggedInButton &&
                                    RunLoginDialog(f, *a) != wxID_OK)
                                    return;
                                a->m_bLoggedInButton = !a->m_bLoggedInButton;
                                if (!a->m_bLoggedInButton)
                                {
                                    a->WithShared([](CFolivoAppState::Shared& shared)
                                                  { shared.m_session.session_id.clear(); });
                                    // Logging out ends the HTTP session: the
                                    // next request goes without the cookie.
                                    CSiteClient::CloseSession();
                                }
                                f->ShowLoginState(a->m_bLoggedInButton);
                            });

    // The program is never closed after the check: it cannot update itself
    // here, so a user who leaves the window keeps working.
    frame.SetCommandHandler(ID_CHECK_VERSION,
                            [f, a]
                            {
                                // On the heap: a frame closed while the dialog
                                // is open deletes it as its child.
                                wxWeakRef<CUpdateDlg> dlg = new CUpdateDlg(
                                    f, SiteClientFor(*a), a->m_strVersion,
                                    [](unsigned id) { return GetLangText(id); });
                                dlg->SetDownloadFolder(a->m_strAppDir, a->m_strUpdaterVersion);
                                plat::ui::ShowModal(*dlg);
                                if (dlg)
                                    dlg->Destroy();
                            });
}

} // namespace folivo
