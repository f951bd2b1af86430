/*
 * Shows message boxes and modal dialogs, or hands them to an installed answerer. MessageBox turns
 * the MB_ style into wx flags and the wx return code back into an ID value, while ShowModal
 * returns the dialog's code unchanged.
 */
#include "platform/ui/Prompt.h"

#include "platform/ui/DialogPlace.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace plat::ui
{

namespace
{
PromptAnswerer g_promptAnswerer;
ModalAnswerer g_modalAnswerer;
} // namespace

void SetPromptAnswerer(PromptAnswerer answerer)
{
    g_promptAnswerer = std::move(answerer);
}

void SetModalAnswerer(ModalAnswerer answerer)
{
    g_modalAnswerer = std::move(answerer);
}

int MessageBox(wxWindow* parent, const std::wstring& text, const std::wstring& caption,
               unsigned style)
{
    // The answer goes back untranslated, so an answerer returns IDOK or IDYES here, not a wxID_
    // code.
    if (g_promptAnswerer)
        return g_promptAnswerer(PromptRecord{text, caption, style});

    long wxStyle = 0;
    // The low four bits choose the buttons and the next four the icon: MB_YESNO | MB_ICONQUESTION
    // is 0x24, split into 0x4 and 0x20. An unlisted button value gives a plain OK box.
    switch (style & 0xF)
    {
    case MB_OKCANCEL:
        wxStyle = wxOK | wxCANCEL;
        break;
    case MB_YESNO:
        wxStyle = wxYES_NO;
        break;
    default:
        wxStyle = wxOK;
        break;
    }
    switch (style & 0xF0)
    {
    case MB_ICONSTOP:
        wxStyle |= wxICON_ERROR;
        break;
    case MB_ICONQUESTION:
        wxStyle |= wxICON_QUESTION;
        break;
    case MB_ICONEXCLAMATION:
        wxStyle |= wxICON_WARNING;
        break;
    case MB_ICONINFORMATION:
        wxStyle |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    wxMessageDialog dlg(parent, wxString(text), wxString(caption), wxStyle);
    // The program speaks Chinese whatever the desktop's language.
    dlg.SetYesNoCancelLabels(L"是", L"否", L"取消");
    dlg.SetOKCancelLabels(L"确定", L"取消");
    switch (dlg.ShowModal())
    {
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    case wxID_OK:
        return IDOK;
    // Whatever else wx returns counts as a cancel.
    default:
        return IDCANCEL;
    }
}

int ShowModal(wxDialog& dlg)
{
    if (g_modalAnswerer)
    {
        // Let the dialog fill its controls as it does when it opens.
        dlg.InitDialog();
        return g_modalAnswerer(dlg);
    }
    PlaceDialog(dlg);
    return dlg.ShowModal();
}

} // namespace plat::ui
