#include "folivo/shell/commands/SiteUpdateDlg.h"

#include "folivo/shell/Localize.h"
#include "folivo/shell/SplashDlg.h"
#include "platform/ui/CommandIds.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace folivo
{

CUpdateDlg::CUpdateDlg(wxWindow* parent, CSiteClient site, std::wstring programVersion,
                       LangTextFn langText)
    : wxDialog(parent, wxID_ANY, L"版本更新检测", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_site(std::move(site)), m_programVersion(std::move(programVersion)),
      m_langText(std::move(langText))
{
    m_check.m_strShownVersion = m_programVersion;

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, plat::ui::WxCommandId(IDC_UPDATE_TEXT), wxEmptyString,
                            wxDefaultPosition, wxSize(420, 160),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxBORDER_NONE);
    column->Add(m_text, 1, wxEXPAND | wxALL, 12);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 12);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, plat::ui::WxCommandId(1090), L"感谢您使用版本升级"), 0,
             wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer();
    // The site's help page on updates; shown once another version is offered.
    m_link = new wxHyperlinkCtrl(this, plat::ui::WxCommandId(IDC_UPDATE_LINK), L"为何升级失败？",
                                 UpdateHelpUrl(m_site.SiteAddress()));
    m_link->SetToolTip("why update fail");
    m_link->Hide();
    row->Add(m_link, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    row->Add(new wxButton(this, wxID_CANCEL, L"取消"), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 12);
    SetSizer(column);
    LocalizeDialog(this, 137);
    Fit();
    CentreOnParent();

    // Only a window that is shown asks the site; the request runs after the
    // window has painted.
    Bind(wxEVT_SHOW,
         [this](wxShowEvent& event)
         {
             event.Skip();
             if (event.IsShown() && !m_checked)
                 CallAfter([this] { RunCheck(); });
         });
    // The link opens only our own site's page, in the user's browser.
    m_link->Bind(wxEVT_HYPERLINK,
                 [this](wxHyperlinkEvent&)
                 { wxLaunchDefaultBrowser(UpdateHelpUrl(m_site.SiteAddress())); });
}

void CUpdateDlg::RunCheck()
{
    if (m_checked)
        return;
    m_checked = true;
    // The site may be slow or never answer: the check runs behind the wait
    // window, whose 取消 ends it and the dialog with it.
    CUpdateCheck check = m_check;
    const bool finished = RunBehindWaitWindow(
        this,
        [&](const std::atomic<bool>& cancel)
        {
            CSiteClient site = m_site;
            site.SetCancelFlag(&cancel);
            check = CheckForUpdate(site, m_programVersion, m_langText);
        });
    if (!finished)
    {
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
        return;
    }
    m_check = check;
    m_text->ChangeValue(m_check.message);
    m_link->Show(m_check.state == UPDATE_OFFER);
    Layout();
}

} // namespace folivo
