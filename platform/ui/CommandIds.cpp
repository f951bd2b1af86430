/*
 * Lets command ids outside wx's range travel as made-up wx ids: both maps are filled together, so
 * an event's id leads back to its command.
 */
#include "platform/ui/CommandIds.h"

#include <map>

#include <wx/window.h>

namespace plat::ui
{

namespace
{
std::map<int, int> g_toWx;
std::map<int, int> g_fromWx;
} // namespace

int WxCommandId(int commandId)
{
    // Negative ids take the made-up path too.
    if (commandId >= 0 && commandId < 0x7FFF)
        return commandId;
    auto it = g_toWx.find(commandId);
    if (it != g_toWx.end())
        return it->second;
    const int wxId = wxWindow::NewControlId();
    g_toWx[commandId] = wxId;
    g_fromWx[wxId] = commandId;
    return wxId;
}

int CommandIdOf(int wxId)
{
    auto it = g_fromWx.find(wxId);
    return it == g_fromWx.end() ? wxId : it->second;
}

} // namespace plat::ui
