// Message boxes and modal dialogs that tests can answer.
//
// Every message box and every modal dialog of the shell goes through
// MessageBox and ShowModal. Normally they show the window; a test installs an
// answerer, which receives the prompt (or the built but unshown dialog, whose
// controls it may set) and returns the answer instead.
//
// Thread rules: UI thread only.
#pragma once

#include <functional>
#include <string>

class wxDialog;
class wxWindow;

namespace plat::ui
{

// Answers of a message box.
enum
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Buttons and icons of a message box.
enum : unsigned
{
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

struct PromptRecord
{
    std::wstring text;
    std::wstring caption;
    unsigned style = MB_OK;
};

int MessageBox(wxWindow* parent, const std::wstring& text, const std::wstring& caption,
               unsigned style = MB_OK);

// Runs the dialog modally and returns its wx return code (wxID_OK, ...).
int ShowModal(wxDialog& dlg);

using PromptAnswerer = std::function<int(const PromptRecord&)>;
using ModalAnswerer = std::function<int(wxDialog&)>;

// An empty function restores the real windows.
void SetPromptAnswerer(PromptAnswerer answerer);
void SetModalAnswerer(ModalAnswerer answerer);

} // namespace plat::ui
