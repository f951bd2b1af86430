// Switching between the site view, the editor and the transfer lists, the
// toolbar switch and the pop-up notice.
#include "folivo/shell/commands/Commands.h"

#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/UiThread.h"

namespace folivo
{

// The handlers capture the frame's address, so the frame must live as long as they can be called.
void InstallViewCommands(CMainFrame& frame, CFolivoAppState&)
{
    CMainFrame* f = &frame;
    frame.SetCommandHandler(ID_VIEW_TOOLBAR,
                            [f]
                            {
                                // GetPane returns a reference to the managed pane; a copy would
                                // change nothing. Show only sets the pane's flag, and the layout
                                // follows with Update.
                                wxAuiPaneInfo& pane = f->Aui().GetPane("MainToolbar");
                                pane.Show(!pane.IsShown());
                                f->Aui().Update();
                            });
    frame.SetCommandHandler(ID_VIEW_UPLOADS,
                            [f]
                            {
                                // The view is switched first, then the list frame is told which
                                // list to show: 1 here, 2 for downloads.
                                f->ActivateView(viewname::kUploads, 0);
                                f->ListFrame()->Messages().Dispatch(ShowTransferListMsg{.which = 1});
                            });
    frame.SetCommandHandler(ID_VIEW_DOWNLOADS,
                            [f]
                            {
                                f->ActivateView(viewname::kDownloads, 0);
                                f->ListFrame()->Messages().Dispatch(ShowTransferListMsg{.which = 2});
                            });
    frame.SetCommandHandler(ID_VIEW_WEB, [f] { f->ActivateView(viewname::kWeb, 0); });
    // Both editor commands open the same view and differ only in the second argument.
    frame.SetCommandHandler(ID_VIEW_EDITOR,
                            [f] { f->ActivateView(ViewName<CTabbedViewView>::kName, 0); });
    frame.SetCommandHandler(ID_VIEW_EDITOR2,
                            [f] { f->ActivateView(ViewName<CTabbedViewView>::kName, 1); });
    // Each jump reuses a view command and then picks a navigation tab: ID_GOTO_DOWNLOADS runs
    // ID_VIEW_DOWNLOADS, which shows list 2, and then sets tab 1.
    const struct
    {
        int command, view, tab;
    } jumps[] = {{ID_GOTO_UPLOADS, ID_VIEW_UPLOADS, 1},
                 {ID_GOTO_DOWNLOADS, ID_VIEW_DOWNLOADS, 1},
                 {ID_LATEST_RECOMMENDED, ID_VIEW_WEB, 2}};
    for (const auto& j : jumps)
    {
        // Copied by value, because the table is gone when the handler runs.
        const int view = j.view, tab = j.tab;
        frame.SetCommandHandler(j.command,
                                [f, view, tab]
                                {
                                    f->RunCommand(view);
                                    f->NavigationBar()->SetActiveTab(tab);
                                });
    }
    frame.SetCommandHandler(ID_SHOW_POPUP, [f] { f->ShowPopupNotice(); });
    frame.SetCommandHandler(ID_POPUP_LINK,
                            [f]
                            {
                                if (f->IsIconized())
                                    f->Iconize(false);
                                f->Raise();
                                // Posted, so the jump runs in a later turn of the UI loop, after
                                // this handler has returned.
                                plat::ui::PostToUi([f] { f->RunCommand(ID_GOTO_DOWNLOADS); });
                            });
}

} // namespace folivo
