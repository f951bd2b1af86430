// The site's pages in the user's browser, the help pages, the login button
// and the update check.
#include "folivo/shell/commands/Commands.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/commands/CommandRules.h"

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
                                    std::wstring address;
                                    {
                                        std::lock_guard<std::mutex> lock(a->m_lock);
                                        address = SiteCommandAddress(command, a->m_session,
                                                                     kSiteAddress);
                                    }
                                    f->OpenInBrowser(address);
                                });

    frame.SetCommandHandler(ID_LOGIN_LOGOUT,
                            [f, a]
                            {
                                bool loggedIn;
                                {
                                    std::lock_guard<std::mutex> lock(a->m_lock);
                                    loggedIn = !a->m_session.session_id.empty();
                                }
                                // Logging in is the site client's login dialog.
                                if (!loggedIn && !a->m_bLoggedInButton)
                                {
                                    TellNotAvailable(*f, L"登录需要站点客户端");
                                    return;
                                }
                                a->m_bLoggedInButton = !a->m_bLoggedInButton;
                                if (!a->m_bLoggedInButton)
                                {
                                    std::lock_guard<std::mutex> lock(a->m_lock);
                                    a->m_session.session_id.clear();
                                }
                                f->ShowLoginState(a->m_bLoggedInButton != 0);
                            });

    frame.SetCommandHandler(ID_CHECK_VERSION,
                            [f] { TellNotAvailable(*f, L"检查新版本需要站点客户端"); });
}

} // namespace folivo
