// CDlgInfo: the prompt behind every switchable tip, with its do-not-remind
// box; and the tip prompts built on it.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>

class wxCheckBox;
class wxStaticText;

namespace folivo
{

class CFolivoAppState;

class CDlgInfo : public wxDialog
{
public:
    explicit CDlgInfo(wxWindow* parent);

    // The prompt is two ideographic spaces and the text; mode 4 asks Yes/No.
    void SetMessage(const std::wstring& text, int mode);
    // IDOK (1) for the first button, IDCANCEL (2) for the second or closing.
    int DoModal();

    int m_bNoRemind = 0;
    const std::wstring& Prompt() const { return m_strPrompt; }
    int Mode() const { return m_nMode; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnButton(wxCommandEvent& event);

    std::wstring m_strPrompt;
    int m_nMode = 0;
    wxStaticText* m_text = nullptr;
    wxCheckBox* m_noRemind = nullptr;
};

// Asks one tip prompt: returns IDOK or IDCANCEL and reports the
// do-not-remind box. The default shows CDlgInfo; tests put in their own.
using TipPrompter =
    std::function<int(wxWindow* parent, const std::wstring& text, int mode, int& noRemind)>;
void SetTipPrompter(TipPrompter prompter);
// Asks through the prompter in use (no tip bits are read or set).
int AskTipPrompt(wxWindow* parent, const std::wstring& text, int mode, int& noRemind);

// Shows tip `tip` unless it is switched off (then true at once). The text is
// that of `uiId` when it is not -1, else `text`. A ticked box switches the
// tip off (also when the answer was No). True when the answer was OK or Yes.
bool ShowTip(CFolivoAppState& app, wxWindow* parent, int tip, const std::wstring& text, int uiId,
             int mode);

// The save question before the project is left (tip `tip`): clears
// m_bConfirmSave; true at once when the tip is off; on Yes the save command
// goes to the main window and the result is true; on No false.
bool AskSaveProject(CFolivoAppState& app, wxWindow* mainWindow, int tip);

} // namespace folivo
