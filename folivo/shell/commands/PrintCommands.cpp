// The framework's print commands, which go to the active view: the upload
// and download lists print (with or without the print dialog) and preview
// their rows; the tabbed page view prints and previews the page of its tab.
#include "folivo/shell/commands/Commands.h"

#include "folivo/editor/TabbedPageView.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/UploadListView.h"
#include "platform/ui/Prompt.h"

namespace folivo
{

namespace
{
// The list view in the active place of the list frame, or null when another
// frame is active.
CTransferListsView* ActiveList(CMainFrame& frame, const CFolivoAppState& app)
{
    CListSplitFrame* lists = frame.ListFrame();
    if (app.m_nActiveFrame != FRAME_LIST || !lists)
        return nullptr;
    wxWindow* active = frame.ActiveViewOf(FRAME_LIST);
    if (active == lists->UploadPlace())
        return lists->UploadView();
    if (active == lists->DownloadPlace())
        return lists->DownloadView();
    return nullptr;
}
// The editor's page, printed as its preview shows it.
void PrintEditorPage(CMainFrame& frame, const CFolivoAppState& app, bool prompt)
{
    if (app.m_nActiveFrame != FRAME_EDITOR)
        return;
    auto* tabs = dynamic_cast<CTabbedViewView*>(frame.ActiveViewOf(FRAME_EDITOR));
    if (tabs && tabs->Print(prompt) == plat::ui::PrintResult::Failed)
        plat::ui::MessageBox(&frame, plat::ui::kPrintFailedText, L"Folivo");
}
} // namespace

void InstallPrintCommands(CMainFrame& frame, CFolivoAppState& app)
{
    CMainFrame* f = &frame;
    CFolivoAppState* a = &app;
    frame.SetCommandHandler(ID_FILE_PRINT,
                            [f, a]
                            {
                                if (CTransferListsView* list = ActiveList(*f, *a))
                                    list->Print(true);
                                else
                                    PrintEditorPage(*f, *a, true);
                            });
    frame.SetCommandHandler(ID_FILE_PRINT_DIRECT,
                            [f, a]
                            {
                                if (CTransferListsView* list = ActiveList(*f, *a))
                                    list->Print(false);
                                else
                                    PrintEditorPage(*f, *a, false);
                            });
    frame.SetCommandHandler(
        ID_FILE_PRINT_PREVIEW,
        [f, a]
        {
            if (CTransferListsView* list = ActiveList(*f, *a))
                list->PrintPreview();
            else if (a->m_nActiveFrame == FRAME_EDITOR)
                if (auto* tabs = dynamic_cast<CTabbedViewView*>(f->ActiveViewOf(FRAME_EDITOR)))
                    tabs->PrintPreview();
        });
}

} // namespace folivo
