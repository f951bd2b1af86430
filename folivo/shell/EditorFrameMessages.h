// The main frame's side of the editor frame: WM_RUN_SEARCH (the stored
// search request run over the book's pages, its hits listed in the editor
// frame's results pane) and WM_INSERT_TEXT (a page's text brought in at the
// editor's caret; wParam a std::wstring* valid while handled). The copy-page
// button posts a copy of its address, so a second click cannot change the
// one still waiting.
#pragma once

namespace plat::ui
{
class CMsgTarget;
}
namespace folivo
{
class CFolivoAppState;
}
class CBookEngine;
class CSplitFrame;

void InstallEditorFrameMessages(plat::ui::CMsgTarget& messages, CSplitFrame& frame, CBookEngine& engine,
                                folivo::CFolivoAppState& app);
