// Page editing keys, find and replace, the catalogue's delete and expand
// commands, and the editor's own commands, which the editor frame carries out.
#include "folivo/shell/commands/Commands.h"

#include "folivo/editor/SourceView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/wizard/PageSets.h"
#include "folivo/shell/wizard/WizardCommands.h"
#include "platform/ui/CommandIds.h"

namespace folivo
{

void InstallEditCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    CBookEngine* engine = &frame.EngineHost().Engine();

    // The edit keys go to the active view as its edit operations.
    const struct
    {
        int command;
        wchar_t key;
    } keys[] = {{ID_PAGE_UNDO, L'Z'},  {ID_PAGE_REDO, L'Y'},       {ID_PAGE_CUT, L'X'},
                {ID_PAGE_COPY, L'C'},  {ID_PAGE_PASTE, L'V'},      {ID_EDIT_SELECT_ALL, L'A'},
                {ID_EDIT_UNDO, L'Z'},  {ID_EDIT_CUT, L'X'},        {ID_EDIT_COPY, L'C'},
                {ID_EDIT_PASTE, L'V'}};
    for (const auto& k : keys)
    {
        const wchar_t key = k.key;
        frame.SetCommandHandler(k.command, [engine, key] { engine->SendCtrlKey(key); });
    }

    frame.SetCommandHandler(
        ID_FIND_REPLACE,
        [f, a, engine]
        {
            // The source view has a find dialog of its own.
            auto* tabs = f->FindViewOf<CTabbedViewView>();
            if (tabs && a->m_nActiveFrame == FRAME_EDITOR && a->m_nEditorMode == EDITOR_SOURCE)
            {
                tabs->Source()->OnEditFindReplace();
                return;
            }
            engine->SwitchToSelectedEntry(0);
            int mode = WIZ_SEARCH_REPLACE;
            RunMakeWizard(*f, *a, mode);
        });

    // The catalogue's Delete key: the delete command runs once the key is done.
    frame.SetCommandHandler(ID_DELETE_LAST_ENTRY,
                            [f] { f->CallAfter([f] { f->RunCommand(ID_DELETE_ENTRY); }); });
    frame.SetCommandHandler(ID_DELETE_ENTRY,
                            [engine]
                            {
                                if (engine->GetEntryCount() > 0)
                                    engine->DeleteSelectedBranch();
                            });
    frame.SetCommandHandler(ID_DELETE_ALL_ENTRIES,
                            [f, a, engine]
                            {
                                if (engine->GetEntryCount() <= 0)
                                    return;
                                if (!ShowTip(*a, f, 7, L"确定删除全部目录及内容吗？", -1, 4))
                                    return;
                                engine->Catalogue().DeleteAllEntries();
                                // Numbers start again at 1: the shown page
                                // must not go over a new entry's page.
                                engine->m_nCurrentEntryId = 0;
                            });
    // The delete button's face: its drop-down carries the delete commands.
    frame.SetCommandHandler(ID_DELETE_BUTTON, [] {});
    frame.SetCommandHandler(ID_EXPAND_CATALOGUE,
                            [f]
                            {
                                if (f->CataloguePane())
                                    f->CataloguePane()->Tree().ExpandAll();
                            });

    // The editor's commands are carried out by the editor frame; the event
    // goes to its handlers only, never back up to this frame.
    auto toEditor = [f](int command)
    {
        wxWindow* editor = f->EditorFrame();
        wxCommandEvent event(wxEVT_MENU, plat::ui::WxCommandId(command));
        event.SetEventObject(editor);
        if (!editor || !editor->ProcessWindowEventLocally(event))
            TellNotAvailable(*f, L"表格和图片命令由编辑器提供");
    };
    for (int command = kTableCommandFirst; command <= kTableCommandLast; ++command)
        frame.SetCommandHandler(command, [toEditor, command] { toEditor(command); });
    frame.SetCommandHandler(ID_INSERT_PICTURE, [toEditor] { toEditor(ID_INSERT_PICTURE); });
}

} // namespace folivo
