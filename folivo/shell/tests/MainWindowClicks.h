// The main window's views and toolbar commands chosen as a user chooses
// them, with real X input: the navigation bar's tabs at its foot and the
// buttons on its pages, and the main toolbar's buttons.
#pragma once

#include "folivo/shell/MainFrm.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"
#include "testsupport/XInput.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>

namespace mainclick
{

// The button of tab `tab` at the navigation bar's foot.
inline wxButton* TabButton(folivo::CMainFrame& frame, int tab)
{
    folivo::CNavOutlookBar* nav = frame.NavigationBar();
    for (wxWindow* child : nav->GetChildren())
        if (auto* button = wxDynamicCast(child, wxButton); button && button->GetLabel() == nav->GetTabTitle(tab))
            return button;
    return nullptr;
}

// Clicks tab `tab` and waits until it is the active one.
inline bool ClickTab(folivo::CMainFrame& frame, int tab)
{
    wxButton* button = TabButton(frame, tab);
    if (!button || !xinput::WaitShown(button) || !xinput::Click(xinput::Centre(button)))
        return false;
    const bool active = xinput::WaitUntil([&] { return frame.NavigationBar()->GetActiveTab() == tab; });
    xinput::Deliver();
    return active;
}

// Shows a view as a user does: the editor (ID_VIEW_EDITOR) by the catalogue's
// tab; the upload or download list (ID_VIEW_UPLOADS, ID_VIEW_DOWNLOADS) by
// its button on the book management tab.
inline bool ShowView(folivo::CMainFrame& frame, int command)
{
    if (command == ID_VIEW_EDITOR)
        return ClickTab(frame, 0);
    if (!ClickTab(frame, 1))
        return false;
    for (wxButton* button : frame.NavigationBar()->PageButtons(1))
        if (plat::ui::CommandIdOf(button->GetId()) == command)
            return xinput::WaitShown(button) && xinput::Click(xinput::Centre(button));
    return false;
}

// Clicks the main toolbar's button of `command`.
inline bool ClickTool(folivo::CMainFrame& frame, int command)
{
    wxAuiToolBar* bar = frame.MainToolBar();
    if (!bar || !xinput::WaitShown(bar))
        return false;
    const wxRect r = bar->GetToolRect(plat::ui::WxCommandId(command));
    if (r.IsEmpty())
        return false;
    return xinput::Click(bar->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
}

} // namespace mainclick
