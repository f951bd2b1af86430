// The program's command ids and window ids in wx.
//
// wx accepts window, menu and tool ids only below 0x7FFF (or from its own range of
// made-up ids), while the program's commands run up to 59999. Every command id
// at or above 0x7FFF gets one made-up wx id for the life of the process;
// smaller ids stand for themselves. Convert on the way in (building menus and
// toolbars, binding) and on the way out (an event's id).
//
// Thread rules: UI thread only.
#pragma once

namespace plat::ui
{

int WxCommandId(int commandId);
// The program's command id of a wx id (the id itself when it was not made up).
int CommandIdOf(int wxId);

} // namespace plat::ui
