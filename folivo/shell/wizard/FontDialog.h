// The font dialog of the book-settings page: face, size in pixels, bold,
// italic, underline, strike-out and colour. GTK's own font chooser has no
// colour and no underline or strike-out, which the chapter font carries.
//
// Thread rules: UI thread.
#pragma once

#include "folivo/shell/wizard/FontChoice.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxSpinCtrl;

namespace folivo
{

class CFontChoiceDialog : public wxDialog
{
public:
    explicit CFontChoiceDialog(wxWindow* parent);
    // The choice after OK.
    ChapterFontChoice Choice() const;

    wxChoice* m_face = nullptr;
    wxSpinCtrl* m_size = nullptr;
    wxCheckBox* m_bold = nullptr;
    wxCheckBox* m_italic = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxCheckBox* m_strikeOut = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
};

} // namespace folivo
