// Multi-line edits that scroll together: when one of them scrolls (scroll
// bar, wheel, keys, the caret), the others show the same line at the top (a
// line of Chinese is taller than a line of digits, so pixels would drift
// apart) and the same horizontal position. The tidy-up page keeps its
// numbers, names and sources side by side this way. Built on the scroll
// adjustments of GTK's text views.
//
// Thread rules: UI thread.
#pragma once

#include <vector>

class wxTextCtrl;

namespace folivo
{

class CSyncScroll
{
public:
    explicit CSyncScroll(std::vector<wxTextCtrl*> edits);
    ~CSyncScroll();
    CSyncScroll(const CSyncScroll&) = delete;
    CSyncScroll& operator=(const CSyncScroll&) = delete;

    // An edit's scroll position in pixels (vertical or horizontal).
    static double Position(wxTextCtrl* edit, bool vertical);
    // The number of the line at the top of an edit's view (0 first).
    static int TopLine(wxTextCtrl* edit);

private:
    struct Link;
    static void OnChanged(void* adjustment, void* link);
    void Follow(const Link& from);

    std::vector<Link*> m_links;
    bool m_busy = false;
};

} // namespace folivo
