// CWebSourceView.
#include "folivo/editor/WebSourceView.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include "platform/fs/Path.h"

CWebSourceView::CWebSourceView(wxWindow* parent) : wxPanel(parent)
{
    m_address = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxTE_PROCESS_ENTER);
    m_web = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_address, 0, wxEXPAND);
    sizer->Add(m_web, 1, wxEXPAND);
    SetSizer(sizer);
    m_address->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&)
                    { Navigate(m_address->GetValue().ToStdWstring()); });
}

void CWebSourceView::Navigate(const std::wstring& url)
{
    m_address->ChangeValue(wxString(url));
    std::wstring target = url;
    // A source that is a file path opens as a file address.
    if (!target.empty() && target.front() == L'/')
        target = plat::PathToFileUrl(target);
    m_web->LoadURL(target.empty() ? wxString(wxWebViewDefaultURLStr) : wxString(target));
}

std::wstring CWebSourceView::Address() const
{
    return m_address->GetValue().ToStdWstring();
}
