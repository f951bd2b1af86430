// CMakeWizard: the one wizard through which a book is started, given its
// kind and details, filled from the web, local files or the clipboard, made,
// tidied and configured. A dialog of our own (a simple book of pages with
// Back, Next, Finish and Cancel), because the pages jump between each other
// and set the buttons themselves. Which pages it shows comes from
// SelectPageSet; each page keeps its rules in plain code and is a thin view.
//
// Thread rules: UI thread.
#pragma once

#include "folivo/shell/wizard/PageSets.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <vector>

class wxButton;
class wxSimplebook;
class wxStaticText;
class CBookEngine;

namespace folivo
{

class CFolivoAppState;
class CMakeWizard;

struct WizardContext
{
    CFolivoAppState& app;
    CBookEngine& engine;
};

class CWizardPage : public wxPanel
{
public:
    CWizardPage(CMakeWizard& wizard, WizardPage kind);

    WizardPage Kind() const { return m_kind; }
    CMakeWizard& Wizard() { return m_wizard; }

    // Called when the page is shown.
    virtual void OnSetActive() {}
    // The page to go to on Next: -1 stays, -2 the following page, else an index.
    virtual int OnWizardNext() { return -2; }
    virtual int OnWizardBack() { return -2; }
    // False keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }
    // The caption the wizard shows above the page.
    virtual wxString Title() const = 0;
    // The dialog id whose language text titles the page (0: the built-in
    // title alone).
    virtual int TitleId() const { return 0; }

protected:
    CMakeWizard& m_wizard;
    WizardPage m_kind;
};

class CMakeWizard : public wxDialog
{
public:
    // `mode` is read, and may be rewritten to 0 or 2 (see PageSet::mode).
    CMakeWizard(wxWindow* parent, WizardContext context, int* mode);

    WizardContext& Context() { return m_context; }
    const PageSet& Set() const { return m_set; }
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int Marker() const { return m_set.marker; }
    int ActiveIndex() const { return m_active; }
    CWizardPage* ActivePage() { return m_pages[m_active]; }
    // The index of a page of the set, or -1.
    int IndexOf(WizardPage kind) const;
    CWizardPage* Page(WizardPage kind);

    void SetButtons(int flags);
    void SetActivePage(int index);
    // The title above the active page: the language text of `uiId`, or the
    // page's built-in title.
    void SetWizardPageTitle(int uiId);
    wxString PageTitle() const;
    // The wizard's own buttons, for a test driving it.
    wxButton* BackButton() { return m_back; }
    wxButton* NextButton() { return m_next; }
    wxButton* FinishButton() { return m_finish; }
    wxButton* CancelButton() { return m_cancel; }

private:
    void OnBack(wxCommandEvent&);
    void OnNext(wxCommandEvent&);
    void OnFinish(wxCommandEvent&);
    void OnHelp(wxCommandEvent&);
    void OnCharHook(wxKeyEvent& event);
    // The help page of the site, in the desktop's browser.
    void OpenHelpPage();
    CWizardPage* MakePage(WizardPage kind);

    WizardContext m_context;
    PageSet m_set;
    std::vector<CWizardPage*> m_pages;
    int m_active = 0;
    wxSimplebook* m_book = nullptr;
    wxStaticText* m_title = nullptr;
    wxButton* m_back = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_finish = nullptr;
    wxButton* m_cancel = nullptr;
};

// Shows a refusal: a message box over `parent`, the focus to `control`.
void ShowRefusal(wxWindow* parent, const std::wstring& message, wxWindow* control = nullptr);

} // namespace folivo
