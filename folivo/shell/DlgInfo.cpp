/*
 * Asks tip questions through one replaceable prompter, g_prompter, whose default shows a CDlgInfo.
 * ShowTip and AskSaveProject look at the tip's state first, prompt only while the tip is on, and
 * keep the answer when the box was ticked, so later calls return it without asking. For CDlgInfo
 * itself, SetMessage has to come before DoModal, because the text and button labels are put in
 * place when the dialog initialises.
 */
#include "folivo/shell/DlgInfo.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/TextWrap.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace folivo
{

namespace
{
constexpr int kPromptWidth = 380;
}

CDlgInfo::CDlgInfo(wxWindow* parent)
    : wxDialog(parent, IDD_INFO, L"信息提示", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_text = new wxStaticText(this, wxID_ANY, L"信息提醒", wxDefaultPosition,
                              wxSize(kPromptWidth, -1));
    top->Add(m_text, 1, wxALL | wxEXPAND, 12);
    m_noRemind = new wxCheckBox(this, IDC_INFO_NO_REMIND,
                                L"我知道了，不要老是提醒我（您以后可到视图->Option,重设提醒）");
    top->Add(m_noRemind, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, L"确定"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, L"取消"));
    top->Add(buttons, 0, wxALL | wxEXPAND, 12);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);

    Bind(wxEVT_INIT_DIALOG, &CDlgInfo::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CDlgInfo::OnButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgInfo::OnButton, this, wxID_CANCEL);
}

void CDlgInfo::SetMessage(const std::wstring& text, int mode)
{
    m_strPrompt = L"\u3000\u3000" + text;
    m_nMode = mode;
}

void CDlgInfo::OnInitDialog(wxInitDialogEvent& event)
{
    // Localizing comes first, so that the prompt and the mode 4 labels set below have the last
    // word on their controls.
    LocalizeDialog(this, IDD_INFO);
    // Chinese has no blanks to break at: wrap it ourselves, so that the
    // whole prompt shows above the buttons.
    m_text->SetLabel(plat::ui::WrapText(m_strPrompt, kPromptWidth,
                                        [this](const std::wstring& piece)
                                        { return m_text->GetTextExtent(piece).x; }));
    m_text->SetMinSize(wxSize(kPromptWidth, -1));
    // Drops the size cached for the old label; Fit below then measures the wrapped prompt.
    m_text->InvalidateBestSize();
    if (m_nMode == 4)
    {
        FindWindow(wxID_OK)->SetLabel(L"是");
        FindWindow(wxID_CANCEL)->SetLabel(L"否");
    }
    m_noRemind->SetValue(m_bNoRemind != 0);
    GetSizer()->Fit(this);
    CentreOnParent();
    event.Skip();
}

void CDlgInfo::OnButton(wxCommandEvent& event)
{
    m_bNoRemind = m_noRemind->GetValue() ? 1 : 0;
    EndModal(event.GetId());
}

int CDlgInfo::DoModal()
{
    const int result = plat::ui::ShowModal(*this);
    // Read again because the modal loop can end without passing through OnButton; the controls
    // still exist here.
    m_bNoRemind = m_noRemind->GetValue() ? 1 : 0;
    // Any result other than wxID_OK counts as a refusal.
    return result == wxID_OK ? plat::ui::IDOK : plat::ui::IDCANCEL;
}

namespace
{
int AskWithDlgInfo(wxWindow* parent, const std::wstring& text, int mode, int& noRemind)
{
    CDlgInfo dlg(parent);
    dlg.SetMessage(text, mode);
    const int answer = dlg.DoModal();
    noRemind = dlg.m_bNoRemind;
    return answer;
}

TipPrompter g_prompter = AskWithDlgInfo;
} // namespace

void SetTipPrompter(TipPrompter prompter)
{
    // An empty function restores the default, since calling an empty std::function throws.
    g_prompter = prompter ? std::move(prompter) : TipPrompter(AskWithDlgInfo);
}

int AskTipPrompt(wxWindow* parent, const std::wstring& text, int mode, int& noRemind)
{
    // Cleared first, so a prompter that never touches it reports an unticked box.
    noRemind = 0;
    return g_prompter(parent, text, mode, noRemind);
}

bool ShowTip(CFolivoAppState& app, wxWindow* parent, int tip, const std::wstring& text, int uiId,
             int mode)
{
    // A switched-off tip repeats its kept answer, which can be No.
    if (app.IsTipOff(tip))
        return app.OffTipAnswer(tip);
    std::wstring prompt = text;
    // Any id but -1 replaces `text` altogether; if that id has no text, the stock phrase is shown,
    // not `text`.
    if (uiId != -1)
    {
        prompt = UiText(static_cast<uint32_t>(uiId));
        if (prompt.empty())
            prompt = L"没有信息提示您，嘻嘻 ;) ";
    }
    int noRemind = 0;
    const int answer = g_prompter(parent, prompt, mode, noRemind);
    // A No with the box ticked is kept as false, and later calls return false without a prompt.
    if (noRemind)
    {
        app.SetTipOff(tip);
        app.KeepTipAnswer(tip, answer == plat::ui::IDOK);
    }
    return answer == plat::ui::IDOK;
}

bool AskSaveProject(CFolivoAppState& app, wxWindow* mainWindow, int tip)
{
    // Cleared on every path, whatever the answer.
    app.m_bConfirmSave = false;
    bool save = app.OffTipAnswer(tip);
    if (!app.IsTipOff(tip))
    {
        int noRemind = 0;
        save = g_prompter(mainWindow, UiText(0x0C000008), 4, noRemind) == plat::ui::IDOK;
        if (noRemind)
        {
            app.SetTipOff(tip);
            app.KeepTipAnswer(tip, save);
        }
    }
    if (!save)
        return false;
    if (mainWindow)
    {
        // ProcessEvent runs the save handler before it returns, so the caller goes on only
        // afterwards. The result tells the answer, not the outcome of the save; without a main
        // window no command is sent and it is still true.
        wxCommandEvent save(wxEVT_MENU, plat::ui::WxCommandId(ID_PROJECT_SAVE));
        save.SetEventObject(mainWindow);
        mainWindow->GetEventHandler()->ProcessEvent(save);
    }
    return true;
}

} // namespace folivo
