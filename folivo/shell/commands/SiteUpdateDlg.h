// CUpdateDlg: the update check window (版本更新检测). Once shown it asks the
// site for its update description and says whether the program is current,
// another version exists (with the site's release notes and a link to the
// site's update help), or the site could not be reached. It downloads and
// installs nothing: the user updates through the package.
//
// Thread rules: UI thread only; the request runs when the window is first
// shown, on a thread of its own behind the wait window (取消 closes the window).
#pragma once

#include "folivo/site/SiteClient.h"
#include "folivo/site/UpdateCheck.h"

#include <wx/dialog.h>

class wxHyperlinkCtrl;
class wxStaticText;
class wxTextCtrl;

namespace folivo
{

constexpr int IDC_UPDATE_TEXT = 10120;
constexpr int IDC_UPDATE_LINK = 10000;

class CUpdateDlg : public wxDialog
{
public:
    CUpdateDlg(wxWindow* parent, CSiteClient site, std::wstring programVersion,
               LangTextFn langText);

    // The program's version until the description arrived, then the site's.
    const std::wstring& ShownVersion() const { return m_check.m_strShownVersion; }
    const CUpdateCheck& Check() const { return m_check; }
    // Whether the description request has run (once, when first shown).
    bool Checked() const { return m_checked; }

private:
    void RunCheck();

    CSiteClient m_site;
    std::wstring m_programVersion;
    LangTextFn m_langText;
    CUpdateCheck m_check;
    bool m_checked = false;
    wxTextCtrl* m_text = nullptr;
    wxHyperlinkCtrl* m_link = nullptr;
};

} // namespace folivo
