// CLoginDlg: logging in to the site with an e-mail address and a password.
// OK (or Enter) trims both, refuses empty ones, sends the login request and,
// once the site answered with a session id, fills the site session and
// stores the login settings; a failed login closes the site's HTTP session,
// says so (with the site's reason when it gave one) and keeps the dialog open with the input as typed. Cancel changes
// nothing.
//
// Whoever opens the dialog and goes on after OK runs the main window's
// login command (ID_LOGIN_LOGOUT), which then shows the user as logged in.
//
// Thread rules: UI thread only; the request runs on a thread of its own
// behind the wait window, whose 取消 stops it and keeps the dialog open.
#pragma once

#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <string>

class wxCheckBox;
class wxTextCtrl;

namespace folivo
{

class CFolivoAppState;

// What the dialog uses of the site client.
struct LoginSite
{
    // The login request: the session id, or "" or "ok" when the login failed.
    // It runs off the UI thread, behind the wait window; `cancel` is set when
    // the user presses the wait window's 取消, and the request then stops.
    // `refusal` receives the site's reason when the site refused the login.
    std::function<std::wstring(const std::wstring& email, const std::wstring& password,
                               const std::atomic<bool>& cancel, std::wstring& refusal)>
        requestLogin;
    // Closes the process-wide HTTP session.
    std::function<void()> closeSession;
};

// Trims white space from both ends of both texts; false when the password,
// or else the e-mail, is empty afterwards.
bool TrimLoginInput(std::wstring& email, std::wstring& password);
// A login request's result names a session only when it is neither "" nor "ok".
bool LoginSucceeded(const std::wstring& result);
// After a successful login: the session id and user id (one change of the
// session), then auto_login and rem_passwd, and, only with `remember`, the
// e-mail and the protected password.
void StoreLogin(CFolivoAppState& app, const std::wstring& sessionId, const std::wstring& email,
                const std::wstring& password, bool autoLogin, bool remember);

class CLoginDlg : public wxDialog
{
public:
    CLoginDlg(wxWindow* parent, CFolivoAppState& app, LoginSite site);

    wxTextCtrl* EmailEdit() { return m_email; }
    wxTextCtrl* PasswordEdit() { return m_password; }
    wxCheckBox* AutoLoginBox() { return m_autoLogin; }
    wxCheckBox* RememberBox() { return m_remember; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnLogin(wxCommandEvent& event);

    CFolivoAppState& m_app;
    LoginSite m_site;
    wxTextCtrl* m_email = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_autoLogin = nullptr;
    wxCheckBox* m_remember = nullptr;
};

// Runs the login dialog modally: wxID_OK after a successful login (the site
// session then holds the new session id), wxID_CANCEL otherwise.
int RunLoginDialog(wxWindow* parent, CFolivoAppState& app, const LoginSite& site);
// The same with the program's site client.
int RunLoginDialog(wxWindow* parent, CFolivoAppState& app);

} // namespace folivo
