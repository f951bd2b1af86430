#include "folivo/shell/wizard/MakeWizard.h"
#include "platform/ui/DialogPlace.h"

#include "folivo/shell/Localize.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/wizard/WizardPages.h"
#include "folivo/shell/BrowserOpen.h"
#include "platform/ui/Prompt.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace folivo
{

CWizardPage::CWizardPage(CMakeWizard& wizard, WizardPage kind)
    : m_wizard(wizard), m_kind(kind)
{
}

void ShowRefusal(wxWindow* parent, const std::wstring& message, wxWindow* control)
{
    plat::ui::MessageBox(parent, message, L"Folivo", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
    if (control)
        control->SetFocus();
}

CMakeWizard::CMakeWizard(wxWindow* parent, WizardContext context, int* mode)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("制作书籍向导"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_context(context)
{
    const bool shareTipOff = m_context.app.IsTipOff(kShareNoticeTip);
    const bool pending = m_context.app.HasPendingFiles();
    m_set = SelectPageSet(*mode, m_context.app.m_book.m_nBookKind, pending, shareTipOff);
    *mode = m_set.mode;

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_title = new wxStaticText(this, wxID_ANY, wxEmptyString);
    wxFont bold = m_title->GetFont();
    bold.MakeBold();
    m_title->SetFont(bold);
    top->Add(m_title, 0, wxALL, 8);
    m_book = new wxSimplebook(this, wxID_ANY);
    for (WizardPage kind : m_set.pages)
    {
        CWizardPage* page = CreateWizardPage(*this, m_book, kind);
        m_pages.push_back(page);
        m_book->AddPage(page, page->Title());
    }
    top->Add(m_book, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new wxButton(this, wxID_HELP, wxString::FromUTF8("帮助"));
    m_back = new wxButton(this, wxID_BACKWARD, wxString::FromUTF8("< 上一步"));
    m_next = new wxButton(this, wxID_FORWARD, wxString::FromUTF8("下一步 >"));
    m_finish = new wxButton(this, wxID_APPLY, wxString::FromUTF8("完成"));
    m_cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8("取消"));
    buttons->Add(help, 0, wxRIGHT, 16);
    buttons->AddStretchSpacer();
    for (wxButton* b : {m_back, m_next, m_finish, m_cancel})
        buttons->Add(b, 0, wxLEFT, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizer(top);
    m_back->Bind(wxEVT_BUTTON, &CMakeWizard::OnBack, this);
    m_next->Bind(wxEVT_BUTTON, &CMakeWizard::OnNext, this);
    m_finish->Bind(wxEVT_BUTTON, &CMakeWizard::OnFinish, this);
    help->Bind(wxEVT_BUTTON, &CMakeWizard::OnHelp, this);
    // F1 asks for help where the focus is: a page may answer it itself (the
    // web source page does); otherwise it reaches the wizard, which opens the
    // help page as 帮助 does.
    Bind(wxEVT_CHAR_HOOK, &CMakeWizard::OnCharHook, this);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { OpenHelpPage(); });
    SetMinSize(wxSize(640, 520));
    Fit();
    CentreOnParent();
    // Again when it is shown: its size may have changed with its first page.
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        if (e.IsShown())
            plat::ui::PlaceDialog(*this);
        e.Skip();
    });
    if (!m_pages.empty())
        SetActivePage(0);
}

int CMakeWizard::IndexOf(WizardPage kind) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->Kind() == kind)
            return static_cast<int>(i);
    return -1;
}

CWizardPage* CMakeWizard::Page(WizardPage kind)
{
    const int index = IndexOf(kind);
    return index < 0 ? nullptr : m_pages[index];
}

void CMakeWizard::SetButtons(int flags)
{
    const bool back = flags == WIZB_BACK_NEXT || flags == WIZB_BACK_FINISH;
    const bool finish = flags == WIZB_FINISH || flags == WIZB_BACK_FINISH;
    // A button that goes out of reach while it has the focus (下一步 giving
    // way to 完成 after a click on it) would take the focus with it, and the
    // wizard's keys (F1, Escape) would reach nothing: the focus moves to the
    // button shown in its place.
    wxWindow* focus = wxWindow::FindFocus();
    const bool focusLeaves = (focus == m_next && finish) || (focus == m_finish && !finish) ||
                             (focus == m_back && !(back && m_active > 0));
    m_back->Enable(back && m_active > 0);
    m_next->Show(!finish);
    m_finish->Show(finish);
    wxButton* forward = finish ? m_finish : m_next;
    forward->SetDefault();
    Layout();
    if (focusLeaves)
        forward->SetFocus();
}

void CMakeWizard::SetActivePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    m_active = index;
    m_book->ChangeSelection(index);
    SetWizardPageTitle(m_pages[index]->TitleId());
    m_pages[index]->OnSetActive();
}

void CMakeWizard::SetWizardPageTitle(int uiId)
{
    const std::wstring builtIn = ActivePage()->Title().ToStdWstring();
    m_title->SetLabel(uiId ? WizardPageTitle(uiId, builtIn) : builtIn);
}

wxString CMakeWizard::PageTitle() const
{
    return m_title->GetLabel();
}

void CMakeWizard::OnBack(wxCommandEvent&)
{
    const int target = ActivePage()->OnWizardBack();
    if (target == -1)
        return;
    SetActivePage(target == -2 ? m_active - 1 : target);
}

void CMakeWizard::OnNext(wxCommandEvent&)
{
    const int target = ActivePage()->OnWizardNext();
    if (target == -1)
        return;
    SetActivePage(target == -2 ? m_active + 1 : target);
}

void CMakeWizard::OnFinish(wxCommandEvent&)
{
    if (ActivePage()->OnWizardFinish())
        EndModal(wxID_OK);
}

void CMakeWizard::OnHelp(wxCommandEvent&)
{
    OpenHelpPage();
}

void CMakeWizard::OpenHelpPage()
{
    OpenInDesktopBrowser(SiteAddress() + L"/help/index.html", this);
}

void CMakeWizard::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_F1 || event.HasAnyModifiers() || m_pages.empty())
    {
        event.Skip();
        return;
    }
    // The focused control of the page shown asks first; with the focus on
    // the wizard's own buttons, the page itself.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* asker = focus && ActivePage()->IsDescendant(focus) ? focus : ActivePage();
    wxHelpEvent help(wxEVT_HELP, asker->GetId(), wxGetMousePosition(), wxHelpEvent::Origin_Keyboard);
    help.SetEventObject(asker);
    asker->GetEventHandler()->ProcessEvent(help);
}

} // namespace folivo
