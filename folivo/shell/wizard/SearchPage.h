// CSearchPage: the make wizard's search-and-replace page (its mode 4). It
// stores the request in the application object and has the main frame run
// it over the book's pages; a listing search shows its hits in the editor
// frame's results pane.
//
// Thread rules: UI thread.
#pragma once

#include "folivo/shell/wizard/MakeWizard.h"

#include <string>

class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace folivo
{

// Operations of the page and its common operations (the combo's items).
enum SearchOperation
{
    kSearchReplace = 0,
    kSearchList = 1,
};
enum SearchCommonOp
{
    kRemoveAdBefore = 0,
    kRemoveAdAfter = 1,
    kPlainReplace = 2,
    kIndentParagraphs = 3,
    kRemoveEmptyLines = 4,
};

struct SearchLayout
{
    bool combo;       // the common operations and their label
    bool searchText;  // the search text and its label
    bool replaceText; // the replacement text and its label
};
// Which fields show for an operation and a common operation.
SearchLayout LayoutFor(int operation, int commonOp);
// The refusal text for Finish, or "": the search text may be empty only for
// the two common operations that need none, and never for a search.
std::wstring CheckSearchFinish(int operation, int commonOp, const std::wstring& searchText);

class CSearchPage : public CWizardPage
{
public:
    CSearchPage(CMakeWizard& wizard, wxWindow* parent);
    void OnSetActive() override;
    bool OnWizardFinish() override;
    wxString Title() const override;
    int TitleId() const override { return 1313; }

    wxRadioButton* m_replace = nullptr;
    wxRadioButton* m_search = nullptr;
    wxChoice* m_common = nullptr;
    wxTextCtrl* m_text = nullptr;
    wxTextCtrl* m_replacement = nullptr;
    wxRadioButton* m_all = nullptr;
    wxRadioButton* m_current = nullptr;

private:
    void ApplyLayout();
    int Operation() const;

    wxStaticText* m_commonLabel = nullptr;
    wxStaticText* m_textLabel = nullptr;
    wxStaticText* m_replacementLabel = nullptr;
};

CWizardPage* CreateSearchPage(CMakeWizard& wizard, wxWindow* parent);

} // namespace folivo
