#include "folivo/shell/AboutBox.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace folivo
{

void ShowAboutBox(wxWindow* parent)
{
    wxDialog dlg(parent, plat::ui::WxCommandId(IDD_ABOUTBOX), L"关于Folivo");
    auto* col = new wxBoxSizer(wxVERTICAL);
    // The language file cannot change this line: it always shows the version line.
    col->Add(new wxStaticText(&dlg, IDC_ABOUT_VERSION, L"Folivo V" + std::wstring(kFolivoVersion)), 0, wxALL, 12);
    col->Add(new wxStaticText(&dlg, IDC_ABOUT_LINE2, L"Folivo 电子书制作工具"), 0, wxLEFT | wxRIGHT,
             12);
    col->Add(new wxHyperlinkCtrl(&dlg, IDC_ABOUT_LINK, SiteAddress(), SiteAddress()), 0, wxALL, 12);
    col->Add(new wxButton(&dlg, wxID_OK, L"确定"), 0, wxALL | wxALIGN_RIGHT, 12);
    dlg.SetSizerAndFit(col);
    LocalizeDialog(&dlg, IDD_ABOUTBOX);
    dlg.GetSizer()->Fit(&dlg);
    dlg.CentreOnParent();
    plat::ui::ShowModal(dlg);
}

} // namespace folivo
