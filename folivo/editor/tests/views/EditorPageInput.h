// What the editor's window tests share: the page a test drives and the wait
// until the X input sent so far has reached it.
#pragma once

#include "folivo/editor/HtmlEditorView.h"
#include "testsupport/XInput.h"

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

} // namespace editortest
