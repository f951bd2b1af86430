// CSearchPage.
#include "folivo/shell/wizard/SearchPage.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/wizard/PagesCommon.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace folivo
{

// A listing search ignores the common operation and shows the search text alone. For a
// replacement, operation 2 shows all fields, 0 and 1 hide the replacement text, and 3 and 4 leave
// only the combo.
SearchLayout LayoutFor(int operation, int commonOp)
{
    if (operation == kSearchList)
        return {false, true, false};
    const bool noText = commonOp == kIndentParagraphs || commonOp == kRemoveEmptyLines;
    return {true, !noText, commonOp == kPlainReplace};
}

// Text is required exactly when LayoutFor shows the search field. Keep the two conditions in step,
// or Finish could refuse over a field the user can't see. Only an empty string is refused; blanks
// pass.
std::wstring CheckSearchFinish(int operation, int commonOp, const std::wstring& searchText)
{
    const bool needsText =
        operation == kSearchList || (commonOp != kIndentParagraphs && commonOp != kRemoveEmptyLines);
    return needsText && searchText.empty() ? L"被替换/查找的文字不能为空！" : L"";
}

CSearchPage::CSearchPage(CMakeWizard& wizard, wxWindow* parent) : CWizardPage(wizard, WizardPage::Search)
{
    // The page window must exist before the controls below are created as its children.
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* ops = new wxBoxSizer(wxHORIZONTAL);
    ops->Add(new wxStaticText(this, 1105, W(L"您将要")), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    m_replace = new wxRadioButton(this, 1026, W(L"替换"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_search = new wxRadioButton(this, 10190, W(L"搜索"));
    ops->Add(m_replace, 0, wxRIGHT, 8);
    ops->Add(m_search);
    sizer->Add(ops, 0, wxALL, 8);
    m_commonLabel = new wxStaticText(this, 1382, W(L"您的替换动作是否属于以下常用操作"));
    sizer->Add(m_commonLabel, 0, wxLEFT | wxRIGHT, 8);
    // The common operations in the language file's words; their order is
    // the page processor's job kinds.
    wxArrayString items;
    for (const std::wstring& item : LangTextItems(0x0C0000BA))
        items.Add(W(item));
    m_common = new wxChoice(this, 1030, wxDefaultPosition, wxDefaultSize, items);
    // The item count comes from the language text, so a list of fewer than three items skips the
    // preselection instead of selecting an index that isn't there.
    if (m_common->GetCount() > kPlainReplace)
        m_common->SetSelection(kPlainReplace);
    sizer->Add(m_common, 0, wxALL, 8);
    m_textLabel = new wxStaticText(this, 1107, W(L"被替换/搜索的文字(old)"));
    sizer->Add(m_textLabel, 0, wxLEFT | wxRIGHT, 8);
    m_text = new wxTextCtrl(this, 1028, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
    sizer->Add(m_text, 0, wxALL | wxEXPAND, 8);
    m_replacementLabel = new wxStaticText(this, 1083, W(L"您要取代的新文字(new)"));
    sizer->Add(m_replacementLabel, 0, wxLEFT | wxRIGHT, 8);
    m_replacement = new wxTextCtrl(this, 1029, wxEmptyString, wxDefaultPosition, wxSize(360, -1));
    sizer->Add(m_replacement, 0, wxALL | wxEXPAND, 8);
    auto* scope = new wxBoxSizer(wxHORIZONTAL);
    scope->Add(new wxStaticText(this, 1106, W(L"作用范围")), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    // A second wxRB_GROUP starts a separate group; without it, choosing a scope would switch off
    // the replace or search radio.
    m_all = new wxRadioButton(this, 1027, W(L"全部"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_current = new wxRadioButton(this, 1031, W(L"当前内容"));
    scope->Add(m_all, 0, wxRIGHT, 8);
    scope->Add(m_current);
    sizer->Add(scope, 0, wxALL, 8);
    SetSizer(sizer);
    LocalizeDialog(this, 1313);

    // Listing the hits over every page, as the page starts.
    m_search->SetValue(true);
    m_all->SetValue(true);
    // A radio button sends its event when it is switched on, not when its neighbour switches it
    // off, so both need the handler.
    m_replace->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplyLayout(); });
    m_search->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplyLayout(); });
    m_common->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ApplyLayout(); });
    // Setting the radios from code sends no event, so the first layout is applied by hand.
    // Otherwise the combo and the replacement field would show although the search radio is on.
    ApplyLayout();
}

int CSearchPage::Operation() const
{
    return m_search->GetValue() ? kSearchList : kSearchReplace;
}

// Each label is shown or hidden with its field, and the closing Layout call lets the sizer close
// the gaps. Hiding a field keeps its contents, so typed text is still there when the user switches
// back.
void CSearchPage::ApplyLayout()
{
    const SearchLayout layout = LayoutFor(Operation(), m_common->GetSelection());
    m_commonLabel->Show(layout.combo);
    m_common->Show(layout.combo);
    m_textLabel->Show(layout.searchText);
    m_text->Show(layout.searchText);
    m_replacementLabel->Show(layout.replaceText);
    m_replacement->Show(layout.replaceText);
    Layout();
}

void CSearchPage::OnSetActive()
{
    // SelectPageSet gives this mode a single page, so there is nothing to go back or on to.
    m_wizard.SetButtons(WIZB_FINISH);
    m_text->SetFocus();
}

wxString CSearchPage::Title() const
{
    return W(L"搜索/替换文本");
}

// Checks the input, stores the request in the application object and then posts the message that
// starts the run. A refusal returns before anything is stored, so an earlier request stays as it
// was.
bool CSearchPage::OnWizardFinish()
{
    const int operation = Operation();
    const int common = m_common->GetSelection();
    const std::wstring text = S(m_text->GetValue());
    const std::wstring refusal = CheckSearchFinish(operation, common, text);
    if (!refusal.empty())
    {
        ShowRefusal(this, refusal, m_text);
        return false;
    }
    // The message below is posted without values, so the request must be complete before it goes
    // out. Hidden fields are copied too: a listing search still stores the replacement text and
    // the combo index, and option1 tells the two operations apart.
    SearchRequest& request = m_wizard.Context().app.m_searchRequest;
    request.findText = text;
    request.replaceText = S(m_replacement->GetValue());
    request.option1 = operation;
    request.option2 = common;
    request.scope = m_current->GetValue() ? 1 : 0;
    // The main frame runs it once the wizard has closed.
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(m_wizard.GetParent())))
        frame->Messages().Post(RunSearchMsg{});
    return true;
}

CWizardPage* CreateSearchPage(CMakeWizard& wizard, wxWindow* parent)
{
    // The page is a child window of the parent, and wxWidgets deletes it together with that
    // parent.
    return new CSearchPage(wizard, parent);
}

} // namespace folivo
