// The cell and table property dialogs: texts the user edits, written back
// by the caller only on OK.
//
// Thread rules: the UI thread only.
#pragma once

#include <wx/dialog.h>

#include "folivo/editor/tables/TableProperties.h"

class wxTextCtrl;
class wxChoice;

// Width, height and background colour of a cell.
class CCellPropDlg : public wxDialog
{
public:
    CCellPropDlg(wxWindow* parent, const editor::tables::CellProps& props);
    // The edited values (valid after OK).
    const editor::tables::CellProps& Props() const { return m_props; }

    enum
    {
        ID_BACKGROUND = 1044,
        ID_WIDTH = 1045,
        ID_HEIGHT = 1046,
    };

private:
    void OnOk(wxCommandEvent& event);

    editor::tables::CellProps m_props;
    wxTextCtrl* m_width = nullptr;
    wxTextCtrl* m_height = nullptr;
    wxTextCtrl* m_background = nullptr;
};

// Border, colours, spacing, padding, rules, width and height of a table.
// It has only an OK button: closing the window cancels.
class CTableProperties : public wxDialog
{
public:
    CTableProperties(wxWindow* parent, const editor::tables::TableProps& props);
    const editor::tables::TableProps& Props() const { return m_props; }

    enum
    {
        ID_BORDER = 1002,
        ID_BORDER_COLOR = 1003,
        ID_CELL_PADDING = 1004,
        ID_CELL_SPACING = 1005,
        ID_BACKGROUND = 1006,
        ID_HEIGHT = 1007,
        ID_WIDTH = 1012,
        ID_RULES = 1389,
    };

private:
    void OnOk(wxCommandEvent& event);

    editor::tables::TableProps m_props;
    wxTextCtrl* m_border = nullptr;
    wxTextCtrl* m_borderColor = nullptr;
    wxTextCtrl* m_background = nullptr;
    wxTextCtrl* m_cellPadding = nullptr;
    wxTextCtrl* m_cellSpacing = nullptr;
    wxTextCtrl* m_width = nullptr;
    wxTextCtrl* m_height = nullptr;
    wxChoice* m_rules = nullptr;
};
