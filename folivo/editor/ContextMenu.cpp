// The editor's context menu.
#include "folivo/editor/ContextMenu.h"

#include "folivo/editor/EditCommands.h"
#include "platform/ui/CommandIds.h"

namespace editor
{

// Walks kContextMenu in order: an entry with command id 0 becomes a separator and its label is
// ignored, the others become items whose id goes through WxCommandId.
void AppendContextMenu(wxMenu& menu)
{
    for (const ContextMenuItem& item : kContextMenu)
    {
        if (item.commandId == 0)
            menu.AppendSeparator();
        else
            menu.Append(plat::ui::WxCommandId(item.commandId), wxString::FromUTF8(item.label));
    }
}

} // namespace editor
