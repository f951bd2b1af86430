// The editor's context menu as a wx menu: the items of kContextMenu
// (EditCommands.h) in order, with their command ids. The editor and the
// source view show it, each taking its commands its own way.
//
// Thread rules: the UI thread only.
#pragma once

#include <wx/menu.h>

namespace editor
{

// Fills `menu` with the context menu's items and separators.
void AppendContextMenu(wxMenu& menu);

} // namespace editor
