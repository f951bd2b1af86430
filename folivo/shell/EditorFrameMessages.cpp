// Joins the editor frame to the main frame.
#include "folivo/shell/EditorFrameMessages.h"

#include <string>

#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/MsgTarget.h"

void JoinEditorFrame(plat::ui::CMsgTarget& messages, CSplitFrame& frame, folivo::CFolivoAppState& app)
{
    // The callback keeps this pointer and reads the find text anew at each call, so the app state
    // must outlive the frame's use of it.
    folivo::CFolivoAppState* a = &app;
    frame.m_searchText = [a] { return a->m_searchRequest.findText; };
    // Captured by value, so the callback holds no reference to the message target itself.
    const plat::ui::CMsgHandle handle = messages.Handle();
    frame.m_onCopyPage = [handle](const std::wstring& address)
    { handle.Post(InsertTextMsg{.address = address}); };
}
