/*
 * Asks for mail and password, sends them to the site and, on success, stores the session in the
 * application state. The dialog reaches the site through the two callbacks of LoginSite, which the
 * last RunLoginDialog fills with the real site client. OnLogin makes the whole attempt: it trims
 * the input, waits for the request, then either stores the login and ends the dialog, or closes
 * the session and leaves the dialog open for another try.
 */
#include "folivo/shell/LoginDialog.h"
#include "folivo/shell/SplashDlg.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/commands/SiteClientHost.h"
#include "folivo/site/SiteClient.h"
#include "platform/ui/Prompt.h"
#include "platform/text/TextParts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <mutex>

namespace folivo
{

namespace
{
// The control ids are also lookup keys: LocalizeDialog adds 156 to each, so the mail label 1108
// takes the text of UI id 1264. Renumbering a control changes the text it gets.
constexpr int IDD_LOGIN = 156;
constexpr int IDC_LOGIN_REGISTER = 1049;
constexpr int IDC_LOGIN_FORGOT = 1048;
constexpr int IDC_LOGIN_EMAIL = 10162;
constexpr int IDC_LOGIN_PASSWORD = 1050;
constexpr int IDC_LOGIN_EMAIL_LABEL = 1108;
constexpr int IDC_LOGIN_PASSWORD_LABEL = 1109;
constexpr int IDC_LOGIN_AUTO = 1111;
constexpr int IDC_LOGIN_REMEMBER = 1112;
constexpr uint32_t kLangEnterLogin = 0x0C0000C5;
constexpr uint32_t kLangLoginFailed = 0x0C0000C6;

// UiText already falls back on the built-in texts; builtIn covers an id for which that too is
// empty.
std::wstring TextOr(uint32_t id, const wchar_t* builtIn)
{
    const std::wstring text = UiText(id);
    return text.empty() ? builtIn : text;
}
} // namespace

// Both strings are trimmed in place even when the result is false; OnLogin then looks at the
// trimmed password to choose the field for the focus.
bool TrimLoginInput(std::wstring& email, std::wstring& password)
{
    password = plat::Trim(password);
    email = plat::Trim(email);
    return !password.empty() && !email.empty();
}

// A successful login yields the session id, which StoreLogin keeps. An empty result and a bare
// "ok" count as failure.
bool LoginSucceeded(const std::wstring& result)
{
    return !result.empty() && result != L"ok";
}

void StoreLogin(CFolivoAppState& app, const std::wstring& sessionId, const std::wstring& email,
                const std::wstring& password, bool autoLogin, bool remember)
{
    // Session id and mail are set within one WithShared call, so that they change together.
    app.WithShared(
        [&](CFolivoAppState::Shared& shared)
        {
            shared.m_session.session_id = sessionId;
            shared.m_session.user_id = email;
        });
    app.SetSwitch(SettingKeys::auto_login, autoLogin);
    app.SetSwitch(SettingKeys::rem_passwd, remember);
    // The two switches are written at each login, the mail and password only with remember set.
    if (remember)
    {
        app.SetLoginEmail(email);
        app.WritePassword(password);
    }
}

CLoginDlg::CLoginDlg(wxWindow* parent, CFolivoAppState& app, LoginSite site)
    : wxDialog(parent, IDD_LOGIN, L"登录"), m_app(app), m_site(std::move(site))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, IDC_LOGIN_EMAIL_LABEL, L"登录email"), 0,
              wxALIGN_CENTER_VERTICAL);
    m_email = new wxTextCtrl(this, IDC_LOGIN_EMAIL, L"", wxDefaultPosition, wxSize(220, -1));
    grid->Add(m_email, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, IDC_LOGIN_PASSWORD_LABEL, L"密码"), 0,
              wxALIGN_CENTER_VERTICAL);
    m_password = new wxTextCtrl(this, IDC_LOGIN_PASSWORD, L"", wxDefaultPosition,
                                wxSize(220, -1), wxTE_PASSWORD);
    grid->Add(m_password, 1, wxEXPAND);
    top->Add(grid, 0, wxALL | wxEXPAND, 12);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    m_autoLogin = new wxCheckBox(this, IDC_LOGIN_AUTO, L"自动登录");
    m_remember = new wxCheckBox(this, IDC_LOGIN_REMEMBER, L"记住密码");
    boxes->Add(m_autoLogin, 0, wxRIGHT, 16);
    boxes->Add(m_remember);
    top->Add(boxes, 0, wxLEFT | wxRIGHT, 12);

    auto* links = new wxBoxSizer(wxHORIZONTAL);
    auto* registerLink = new wxHyperlinkCtrl(this, IDC_LOGIN_REGISTER, L"免费注册",
                                             SiteAddress() + L"/ebook/agreement.jsp");
    registerLink->SetToolTip(L"registe");
    auto* forgotLink = new wxHyperlinkCtrl(this, IDC_LOGIN_FORGOT, L"忘记密码",
                                           SiteAddress() + L"/ebook/forgotpasswd.jsp");
    forgotLink->SetToolTip(L"forgot password");
    links->Add(registerLink, 0, wxRIGHT, 16);
    links->Add(forgotLink);
    top->Add(links, 0, wxALL, 12);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, L"确定");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"返回"));
    top->Add(buttons, 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);

    Bind(wxEVT_INIT_DIALOG, &CLoginDlg::OnInitDialog, this);
    // OnLogin does not skip the event, so wxDialog's own OK handling does not close the dialog;
    // EndModal does that after a successful login.
    Bind(wxEVT_BUTTON, &CLoginDlg::OnLogin, this, wxID_OK);
    // Enter in either edit is OK.
    m_email->SetWindowStyleFlag(m_email->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
    m_password->SetWindowStyleFlag(m_password->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
    for (wxTextCtrl* edit : {m_email, m_password})
        edit->Bind(wxEVT_TEXT_ENTER,
                   [this](wxCommandEvent&)
                   {
                       // OnLogin ignores the event's content, so a made-up click will do.
                       wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                       OnLogin(click);
                   });
}

void CLoginDlg::OnInitDialog(wxInitDialogEvent& event)
{
    LocalizeDialog(this, IDD_LOGIN);
    m_autoLogin->SetValue(m_app.AutoLogin());
    const bool remember = m_app.RememberPassword();
    m_remember->SetValue(remember);
    if (remember)
    {
        m_email->ChangeValue(m_app.LoginEmail());
        m_password->ChangeValue(m_app.ReadPassword());
    }
    m_email->SetFocus();
    CentreOnParent();
    event.Skip();
}

void CLoginDlg::OnLogin(wxCommandEvent&)
{
    std::wstring email = m_email->GetValue().ToStdWstring();
    std::wstring password = m_password->GetValue().ToStdWstring();
    if (!TrimLoginInput(email, password))
    {
        // After the message an empty password takes the focus first, even when the mail is empty
        // too.
        plat::ui::MessageBox(this, TextOr(kLangEnterLogin, L"请输入正确用户名，密码"), L"Folivo");
        (password.empty() ? m_password : m_email)->SetFocus();
        return;
    }
    // The site may be slow or never answer: the request runs behind the wait
    // window, whose 取消 stops it and leaves the dialog as it was.
    std::wstring result, refusal;
    // The job writes result and refusal through references to these locals, so it must be over
    // before OnLogin returns. Without a requestLogin callback result stays empty, which counts as
    // a failed login.
    const bool finished = RunBehindWaitWindow(
        this,
        [&](const std::atomic<bool>& cancel)
        {
            if (m_site.requestLogin)
                result = m_site.requestLogin(email, password, cancel, refusal);
        });
    // The keyboard comes back to this dialog, whatever the desktop made of
    // the wait window going away.
    Raise();
    // A cancelled wait shows no message and stores nothing, whatever result holds by then.
    if (!finished)
    {
        if (m_site.closeSession)
            m_site.closeSession();
        m_password->SetFocus();
        return;
    }
    if (!LoginSucceeded(result))
    {
        if (m_site.closeSession)
            m_site.closeSession();
        plat::ui::MessageBox(this, TextOr(kLangLoginFailed, L"登录失败！") + SiteReasonText(refusal),
                             L"Folivo");
        return;
    }
    // The trimmed values are stored, and before EndModal, so a caller that gets wxID_OK finds the
    // session in place.
    StoreLogin(m_app, result, email, password, m_autoLogin->GetValue(), m_remember->GetValue());
    EndModal(wxID_OK);
}

int RunLoginDialog(wxWindow* parent, CFolivoAppState& app, const LoginSite& site)
{
    CLoginDlg dlg(parent, app, site);
    // An end of the dialog other than by a successful login is reported as Cancel.
    return plat::ui::ShowModal(dlg) == wxID_OK ? wxID_OK : wxID_CANCEL;
}

} // namespace folivo

namespace folivo
{

int RunLoginDialog(wxWindow* parent, CFolivoAppState& app)
{
    LoginSite site;
    // The callback holds app by reference; the modal dialog that uses it ends before this function
    // returns.
    site.requestLogin = [&app](const std::wstring& email, const std::wstring& password,
                               const std::atomic<bool>& cancel, std::wstring& refusal)
    {
        CSiteClient client = SiteClientFor(app);
        // The flag must be set before the request starts, so that a cancel in the wait window can
        // reach it.
        client.SetCancelFlag(&cancel);
        return client.RequestLogin(email, password, &refusal);
    };
    site.closeSession = [] { CSiteClient::CloseSession(); };
    return RunLoginDialog(parent, app, site);
}

} // namespace folivo
