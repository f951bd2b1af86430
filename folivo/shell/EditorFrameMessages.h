// Joins the editor frame to the main frame: the hit text the results pane
// selects is the stored search request's, and the copy-page button posts
// InsertTextMsg with a copy of its address, so a second click cannot change
// the one still waiting.
// The main frame's own handlers run WM_RUN_SEARCH and WM_INSERT_TEXT.
#pragma once

namespace plat::ui
{
class CMsgTarget;
}
namespace folivo
{
class CFolivoAppState;
}
class CSplitFrame;

void JoinEditorFrame(plat::ui::CMsgTarget& messages, CSplitFrame& frame, folivo::CFolivoAppState& app);
