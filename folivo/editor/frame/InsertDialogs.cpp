// The picture and link dialogs.
#include "folivo/editor/frame/InsertDialogs.h"

#include <filesystem>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "folivo/editor/frame/InsertRules.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"

// Two modal dialogs ask for an address to put into the page, one for a picture from disk or the
// web, one for a link. In both, OK runs a check on the field: a refusal shows a message and
// returns the focus with the typed text intact, while success stores the address and ends the
// dialog. Read Address() after ShowModal has returned wxID_OK; until then it is empty.
CPictureDialog::CPictureDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"插入图像", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP opens a group that the next radio button joins, so choosing one clears the other.
    m_file = new wxRadioButton(this, wxID_ANY, L"本地文件", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_web = new wxRadioButton(this, wxID_ANY, L"网址");
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(m_file, 0, wxRIGHT, 12);
    radios->Add(m_web);
    sizer->Add(radios, 0, wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    auto* browse = new wxButton(this, wxID_ANY, L"浏览...");
    row->Add(m_field, 1, wxRIGHT, 4);
    row->Add(browse);
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxFileDialog dlg(this, L"选择图像", wxEmptyString, wxEmptyString,
                         L"图像 (*.jpg;*.jpeg;*.png;*.gif;*.bmp)|*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.JPG;*.PNG;*.GIF",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dlg.ShowModal() == wxID_OK)
        {
            // A picked file also switches the source to "file", because OnOk reads the field as a
            // path or as an address depending on this button alone.
            m_file->SetValue(true);
            m_field->SetValue(dlg.GetPath());
        }
    });
    m_web->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
        // The prefix is offered only in an empty field, so switching to the address choice never
        // overwrites typed text or a chosen path.
        if (m_field->GetValue().empty())
            m_field->SetValue("http://");
    });
    // OnOk does not skip the event, so wxDialog's own OK handling does not close the dialog; that
    // is what lets a refusal keep it open.
    Bind(wxEVT_BUTTON, &CPictureDialog::OnOk, this, wxID_OK);
    m_field->SetFocus();
}

void CPictureDialog::OnOk(wxCommandEvent&)
{
    const std::wstring text = m_field->GetValue().ToStdWstring();
    std::wstring address = text;
    std::wstring refusal;
    if (m_file->GetValue())
    {
        // With the error_code overload, a failed file query returns false instead of throwing and
        // ends in the same refusal as a missing file.
        std::error_code ec;
        if (text.empty() || !std::filesystem::is_regular_file(plat::ToFsPath(text), ec))
            refusal = L"找不到这个图像文件。";
        else
            address = plat::PathToFileUrl(text);
    }
    else
        refusal = editor::CheckInsertAddress(text);
    if (!refusal.empty())
    {
        plat::ui::MessageBox(this, refusal, L"插入图像", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
        m_field->SetFocus();
        return;
    }
    m_address = address;
    EndModal(wxID_OK);
}

CLinkDialog::CLinkDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"超链接", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, L"URL:"), 0, wxLEFT | wxTOP | wxRIGHT, 8);
    m_field = new wxTextCtrl(this, wxID_ANY, "http://", wxDefaultPosition, wxSize(360, -1));
    sizer->Add(m_field, 0, wxEXPAND | wxALL, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CLinkDialog::OnOk, this, wxID_OK);
    m_field->SetFocus();
    m_field->SetInsertionPointEnd();
}

void CLinkDialog::OnOk(wxCommandEvent&)
{
    const std::wstring text = m_field->GetValue().ToStdWstring();
    const std::wstring refusal = editor::CheckInsertAddress(text);
    if (!refusal.empty())
    {
        plat::ui::MessageBox(this, refusal, L"超链接", plat::ui::MB_OK | plat::ui::MB_ICONEXCLAMATION);
        m_field->SetFocus();
        return;
    }
    m_address = text;
    EndModal(wxID_OK);
}
