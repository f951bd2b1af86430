// CResultsBar: the search results, a read-only text in a pane at the bottom
// of the main frame.
//
// Thread rules: the UI thread only.
#pragma once

#include <wx/panel.h>

#include "folivo/engine/EditorServices.h"

class wxAuiManager;
class wxTextCtrl;

class CResultsBar : public wxPanel, public IResultsBar
{
public:
    // `aui` (optional) is the frame's pane manager the bar docks in.
    CResultsBar(wxWindow* parent, wxAuiManager* aui);

    void Show() override;
    void AppendLine(const std::wstring& line) override;
    void Clear() override;
    std::wstring Text() const;

private:
    wxAuiManager* m_aui;
    wxTextCtrl* m_text;
};
