/*
 * Builds site clients over the session and lock that the application state hands out for workers,
 * and runs a request with one behind the wait window. The settings object keeps no copies: each
 * getter asks the application state anew.
 */
#include "folivo/shell/commands/SiteClientHost.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/SplashDlg.h"

namespace folivo
{

CSiteClient SiteClientFor(CFolivoAppState& app)
{
    const CFolivoAppState::WorkerParts parts = app.ForWorkers();
    return CSiteClient(app, parts.shared.m_session, parts.lock, SiteAddress());
}

bool RequestBehindWaitWindow(wxWindow* owner, CFolivoAppState& app,
                             const std::function<void(CSiteClient& client)>& request)
{
    return RunBehindWaitWindow(owner,
                               [&app, &request](const std::atomic<bool>& cancel)
                               {
                                   CSiteClient client = SiteClientFor(app);
                                   // Set before the request starts, so that a cancel reaches its
                                   // very first call. The flag belongs to the wait window's run.
                                   client.SetCancelFlag(&cancel);
                                   request(client);
                               });
}

bool CAppSiteSettings::AutoLogin()
{
    return m_app.AutoLogin();
}

bool CAppSiteSettings::HideAdverts()
{
    return m_app.HideAdverts();
}

std::wstring CAppSiteSettings::LoginEmail()
{
    return m_app.LoginEmail();
}

std::wstring CAppSiteSettings::LoginPassword()
{
    return m_app.ReadPassword();
}

} // namespace folivo
