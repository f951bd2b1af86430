// What the editor's window tests share: the page a test drives, the wait
// until the X input sent so far has reached it, and a click after which the
// page is ready for keys.
#pragma once

#include "folivo/editor/HtmlEditorView.h"
#include "platform/codepage/CodePage.h"
#include "testsupport/XInput.h"

#include <string>

#include <wx/webview.h>

// The toolkit's own word on the keyboard focus, declared alone as XInput.h
// does Xlib's.
extern "C" int gtk_widget_has_focus(struct _GtkWidget* widget);

namespace editortest
{

// The editor page the test drives (set while the test's page lives).
inline CHtmlEditor* g_page = nullptr;

// Waits until the X input sent so far is handled and the page has taken it
// in: a script's answer comes after the input the view passed on before it.
inline void Settle()
{
    xinput::Deliver();
    if (g_page)
    {
        g_page->Run("1");
        g_page->Run("1");
    }
    xinput::Deliver();
}

// A click at `at` into `page`, then a wait until the page is ready for keys:
// the click's release has reached the page (WebKit passes mouse and keys on
// in queues of their own, so a key could overtake a release still queued),
// the view holds the toolkit's keyboard focus, the page has the focus, and
// `caretReady` (a script answering '1') holds. Empty when so, else what was
// missing.
inline std::string ClickReadyForKeys(CHtmlEditor& page, wxPoint at, const std::string& caretReady)
{
    page.Run("window.folivoTestUps = 0; if (!window.folivoTestUpSeen) { window.folivoTestUpSeen = true;"
             "document.addEventListener('mouseup', function () { ++window.folivoTestUps; }, true); } 1");
    if (!xinput::Click(at))
        return "the click was not sent";
    std::string missing;
    const bool ready = xinput::WaitUntil(
        [&]
        {
            auto* native = static_cast<struct _GtkWidget*>(page.WebView()->GetNativeBackend());
            if (!native || !gtk_widget_has_focus(native))
                return missing = "the view never held the keyboard focus", false;
            const std::string state = plat::WideToUtf8(page.Run(
                "(window.folivoTestUps > 0 ? 'u' : '') + (document.hasFocus() ? 'f' : '') + ((" + caretReady +
                ") == '1' ? 'c' : '')"));
            if (state.find('u') == std::string::npos)
                return missing = "the page never took the click's release", false;
            if (state.find('f') == std::string::npos)
                return missing = "the page never had the focus", false;
            if (state.find('c') == std::string::npos)
                return missing = "the caret never came where the click put it", false;
            return true;
        },
        30000);
    return ready ? std::string() : missing;
}

} // namespace editortest
