// A status bar whose first field can carry a progress gauge over its text.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/statusbr.h>

#include <functional>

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

    // Called after a field's text changed (set, pushed or popped), with the
    // text it now shows: windows laid over a field can make way for it.
    void SetFieldTextListener(std::function<void(int field, const wxString& text)> listener)
    {
        m_fieldText = std::move(listener);
    }

protected:
    void DoUpdateStatusText(int field) override;

private:
    void OnSize(wxSizeEvent& event);
    void PlaceGauge();

    wxGauge* m_gauge = nullptr;
    std::function<void(int, const wxString&)> m_fieldText;
};

} // namespace plat::ui
