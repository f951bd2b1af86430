// The main frame's handlers of the editor frame's messages.
#include "folivo/shell/EditorFrameMessages.h"

#include <string>

#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/editor/tables/EditorTables.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/MsgTarget.h"

void InstallEditorFrameMessages(plat::ui::CMsgTarget& messages, CSplitFrame& frame, CBookEngine& engine,
                                folivo::CFolivoAppState& app)
{
    CSplitFrame* split = &frame;
    CBookEngine* e = &engine;
    folivo::CFolivoAppState* a = &app;
    split->m_searchText = [a] { return a->m_searchRequest.findText; };
    const plat::ui::CMsgHandle handle = messages.Handle();
    plat::ui::CMsgTarget* target = &messages;
    split->m_onCopyPage = [handle, target](const std::wstring& address) {
        handle.PostTask([target, address] {
            target->Dispatch(WM_INSERT_TEXT, reinterpret_cast<uintptr_t>(&address), 0);
        });
    };
    messages.OnMsg(WM_RUN_SEARCH, [e, a](uintptr_t, intptr_t) -> intptr_t {
        const folivo::SearchRequest& r = a->m_searchRequest;
        // Searching for nothing lists nothing; the search page refuses it.
        if (r.option1 == 1 && r.findText.empty())
            return 0;
        return e->SearchPages(r.findText, r.replaceText, r.option1, r.scope, r.option2);
    });
    messages.OnMsg(WM_INSERT_TEXT, [e, split](uintptr_t text, intptr_t) -> intptr_t {
        if (!text)
            return 0;
        const std::wstring address = *reinterpret_cast<const std::wstring*>(text);
        CHtmlEditor* editor = split->Tabs() ? split->Tabs()->Editor() : nullptr;
        if (address.empty() || !editor)
            return 0;
        std::wstring result;
        e->RunPageJob(address, L"", L"", 5, &result, 0);
        e->ClosePageProcessor();
        if (result.empty())
            return 0;
        return editor::tables::InsertHtmlAtCaret(*editor, result) ? 1 : 0;
    });
}
