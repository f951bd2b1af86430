// The pop-up notice: a small window near the screen's corner with a title
// text and a link that sends its command to the main frame. It closes itself
// after three seconds, and the next one opens where the last one was closed.
//
// Thread rules: UI thread only.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <functional>
#include <string>

namespace folivo
{

class CPopupNotice : public wxFrame
{
public:
    // `onClosed` receives the position the notice had when it closed;
    // `onLink` runs when the link is clicked (the notice then closes).
    CPopupNotice(wxWindow* owner, const std::wstring& title, const std::wstring& linkText,
                 std::function<void()> onLink, std::function<void(wxPoint)> onClosed);

    // (-1, -1) opens it at the default place, the screen's lower right.
    void ShowAt(wxPoint where);

private:
    void OnCloseWindow(wxCloseEvent& event);

    wxTimer m_closeTimer;
    std::function<void()> m_onLink;
    std::function<void(wxPoint)> m_onClosed;
};

} // namespace folivo
