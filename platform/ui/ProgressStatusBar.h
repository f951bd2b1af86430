// A status bar whose first field can carry a progress gauge over its text.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/statusbr.h>

class wxGauge;

namespace plat::ui
{

class CProgressStatusBar : public wxStatusBar
{
public:
    CProgressStatusBar(wxWindow* parent, wxWindowID id);

    // Shows the gauge in field 0 with the range, at position 0.
    void EnableProgress(int range);
    void SetProgress(int pos);
    void DisableProgress();
    bool IsProgressShown() const;
    int GetProgressRange() const;
    int GetProgress() const;

private:
    void OnSize(wxSizeEvent& event);
    void PlaceGauge();

    wxGauge* m_gauge = nullptr;
};

} // namespace plat::ui
