// CDicDetailsFormView: the catalogue pane in the navigation bar's first page.
// It holds the catalogue tree (CDropTreeCtrl), lays it out, shows the
// catalogue's context menu, and has the selected entry shown after a click or
// a keyboard move. The engine reaches it as its ICataloguePane.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/engine/ShellServices.h"
#include "folivo/shell/DropTreeCtrl.h"

#include <wx/panel.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class CCatalogue;

namespace folivo
{

class CDicDetailsFormView : public wxPanel, public ICataloguePane
{
public:
    CDicDetailsFormView(wxWindow* parent, CCatalogue& catalogue);

    CDropTreeCtrl& Tree() { return m_tree; }

    // A command for the main frame (Delete key, context menu).
    std::function<void(int command)> m_runCommand;
    // Shows the selected entry (CBookEngine::SwitchToSelectedEntry with 0).
    std::function<void()> m_switchToSelectedEntry;

    // ICataloguePane
    void SetGutterColumnHeaderTitle(unsigned columnId, const std::wstring& title) override;

    // The context menu's commands, in order (0: a separator).
    static const std::vector<int>& ContextMenuCommands();
    // Opens the context menu at `where` (pane coordinates); a right click on
    // an unselected row first makes it the only selected one.
    void ShowContextMenu(int clickedId, const wxPoint& where);

private:
    void PlaceTree();
    void SwitchToSelected();

    CDropTreeCtrl m_tree;
};

} // namespace folivo
