/*
 * Hosts the catalogue tree in a panel and passes user actions outward. Commands from the tree and
 * from the context menu both end in m_runCommand, and selection changes end in
 * m_switchToSelectedEntry. Both callbacks are optional: until the owner sets them, these actions
 * do nothing.
 */
#include "folivo/shell/DicDetailsFormView.h"

#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"

#include <wx/menu.h>

namespace folivo
{

namespace
{
// The strip below the tree that the pane keeps free.
constexpr int kBottomMargin = 62;
// The pane's minimum width in dialog units.
constexpr int kMinWidthDialogUnits = 229;

// A command added to ContextMenuCommands needs its text here too, or its menu item gets an empty
// label.
const wchar_t* MenuText(int command)
{
    switch (command)
    {
    case ID_DELETE_ALL_ENTRIES:
        return L"删除全部目录";
    case ID_DELETE_ENTRY:
        return L"删除当前目录";
    case ID_ADD_ENTRIES:
        return L"添加";
    case ID_RENAME_ENTRIES:
        return L"重命名";
    case ID_MAKE:
        return L"制作";
    case ID_EXPAND_CATALOGUE:
        return L"展开目录";
    default:
        return L"";
    }
}
} // namespace

CDicDetailsFormView::CDicDetailsFormView(wxWindow* parent, CCatalogue& catalogue)
    : wxPanel(parent, plat::ui::WxCommandId(ID_PANE_FIRST), wxDefaultPosition, wxSize(500, 500),
              wxBORDER_SIMPLE | wxTAB_TRAVERSAL),
      m_tree(catalogue)
{
    m_tree.Initialise(this);
    m_tree.m_sendCommand = [this](int command)
    {
        if (m_runCommand)
            m_runCommand(command);
    };
    m_tree.m_onUserSelected = [this] { SwitchToSelected(); };
    SetMinSize(wxSize(ConvertDialogToPixels(wxSize(kMinWidthDialogUnits, 0)).x, -1));

    wxDataViewCtrl* tree = m_tree.Tree();
    // The event's position is relative to the tree, while PopupMenu runs on the pane, so it goes
    // through screen coordinates. An event without a position uses the mouse pointer's place
    // instead.
    tree->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU,
               [this](wxDataViewEvent& event)
               {
                   wxPoint where = event.GetPosition();
                   if (where == wxDefaultPosition)
                       where = ScreenToClient(wxGetMousePosition());
                   else
                       where = ScreenToClient(m_tree.Tree()->ClientToScreen(where));
                   ShowContextMenu(CDropTreeCtrl::IdOf(event.GetItem()), where);
               });
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             PlaceTree();
             event.Skip();
         });
    // The menu pops up on this pane, so its choices arrive here as toolkit ids; CommandIdOf turns
    // back what WxCommandId did when the menu was built.
    Bind(wxEVT_MENU,
         [this](wxCommandEvent& event)
         {
             if (m_runCommand)
                 m_runCommand(plat::ui::CommandIdOf(event.GetId()));
         });
    PlaceTree();
}

void CDicDetailsFormView::PlaceTree()
{
    // The clamp matters for a very low pane: at a height of 61 the difference is -1, which the
    // toolkit reads as "keep the present height", not as a size.
    const wxSize size = GetClientSize();
    if (wxDataViewCtrl* tree = m_tree.Tree())
        tree->SetSize(0, 0, size.x, std::max(0, size.y - kBottomMargin));
}

void CDicDetailsFormView::SwitchToSelected()
{
    if (m_switchToSelectedEntry)
        m_switchToSelectedEntry();
}

void CDicDetailsFormView::SetGutterColumnHeaderTitle(unsigned columnId, const std::wstring& title)
{
    m_tree.SetGutterColumnHeaderTitle(columnId, title);
}

const std::vector<int>& CDicDetailsFormView::ContextMenuCommands()
{
    static const std::vector<int> commands = {
        ID_DELETE_ALL_ENTRIES, ID_DELETE_ENTRY, ID_ADD_ENTRIES, ID_RENAME_ENTRIES, ID_MAKE, 0,
        ID_EXPAND_CATALOGUE};
    return commands;
}

void CDicDetailsFormView::ShowContextMenu(int clickedId, const wxPoint& where)
{
    // Id 0 means the click hit no row: the selection stays and the menu still opens. The entry is
    // shown again only when RightClickItem reports a change.
    if (clickedId && m_tree.RightClickItem(clickedId))
        SwitchToSelected();
    wxMenu menu;
    for (int command : ContextMenuCommands())
    {
        if (command == 0)
            menu.AppendSeparator();
        else
            menu.Append(plat::ui::WxCommandId(command), MenuText(command));
    }
    PopupMenu(&menu, where);
}

} // namespace folivo
