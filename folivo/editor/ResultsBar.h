// CResultsBar: the search results, a read-only text in a pane at the bottom
// of the editor frame. The user can select and copy but not change it; Enter
// or a double-click on a line hands that line to `m_onGotoHit`.
//
// Thread rules: the UI thread only.
#pragma once

#include <functional>
#include <string>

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
    wxTextCtrl* Edit() const { return m_text; }
    // The line that holds the caret.
    std::wstring CaretLine() const;

    std::function<void(const std::wstring& line)> m_onGotoHit;

private:
    wxAuiManager* m_aui;
    wxTextCtrl* m_text;
};
