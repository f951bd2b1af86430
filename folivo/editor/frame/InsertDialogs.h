// The picture and link dialogs of the format bar: the page engine has none
// of its own. The picture comes from a file (chosen with a file dialog) or an
// address; the link is an address. OK refuses an address that would run
// script, with a message, and keeps the dialog open.
//
// Thread rules: the UI thread only.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxRadioButton;
class wxTextCtrl;

class CPictureDialog : public wxDialog
{
public:
    explicit CPictureDialog(wxWindow* parent);
    // The picture's address for the page (a file becomes a file: address).
    std::wstring Address() const { return m_address; }
    wxTextCtrl* Field() const { return m_field; }
    wxRadioButton* FromFile() const { return m_file; }
    wxRadioButton* FromAddress() const { return m_web; }

private:
    void OnOk(wxCommandEvent& event);

    wxRadioButton* m_file;
    wxRadioButton* m_web;
    wxTextCtrl* m_field;
    std::wstring m_address;
};

class CLinkDialog : public wxDialog
{
public:
    explicit CLinkDialog(wxWindow* parent);
    std::wstring Address() const { return m_address; }
    wxTextCtrl* Field() const { return m_field; }

private:
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_field;
    std::wstring m_address;
};
