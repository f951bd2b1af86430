// The site client as the program uses it: over the application's site
// session and lock, at the program's site address, with the settings of
// information.ini. The login dialog, the share dialogs, the status-bar advert,
// the transfer thread and the update check make theirs here.
//
// Thread rules: SiteClientFor and the settings object may be used on any
// thread; the client's requests block the calling thread.
#pragma once

#include "folivo/site/SiteClient.h"

#include <functional>

class wxWindow;

namespace folivo
{

class CFolivoAppState;

// A site client over `app` at the program's site address.
CSiteClient SiteClientFor(CFolivoAppState& app);

// Runs `request` with such a client on a thread of its own behind the wait
// window over `owner` (disabled meanwhile), so that a slow or silent site
// never holds the window; the wait window's 取消 stops the request at once.
// False when the user cancelled. UI thread only.
bool RequestBehindWaitWindow(wxWindow* owner, CFolivoAppState& app,
                             const std::function<void(CSiteClient& client)>& request);

// The start-up task's settings, read from the application's information.ini
// (the password through its protection).
class CAppSiteSettings : public ISiteSettings
{
public:
    explicit CAppSiteSettings(CFolivoAppState& app) : m_app(app) {}
    bool AutoLogin() override;
    bool HideAdverts() override;
    std::wstring LoginEmail() override;
    std::wstring LoginPassword() override;

private:
    CFolivoAppState& m_app;
};

} // namespace folivo
