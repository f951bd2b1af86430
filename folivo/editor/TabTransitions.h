// What a change of the editor's tab does, as a table: which page moves where
// and which bars of the editor frame show. The tabbed view carries it out.
//
// Thread rules: pure functions, any thread.
#pragma once

namespace editor
{

// Editor modes, one per tab.
enum EditorMode : int
{
    kModeWysiwyg = 0,
    kModeSource = 1,
    kModeWeb = 2,
};

enum class TabAction
{
    None,               // same tab, or no page to move: only the mode is kept
    ShowSelectedSource, // web tab: the selected entry's source address is shown
    LoadSelectedPage,   // from the web tab: the selected entry's page is loaded
    EditorToSource,     // the editor's HTML goes into the source view
    SourceToEditor,     // the source text goes back into the editor
};

struct TabChange
{
    TabAction action = TabAction::None;
    // Whether the editor frame's bars change with this tab, and how.
    bool setBars = false;
    bool showFormatBars = false; // ruler and format bar
    bool showAddressBar = false;
};

// The change from `previous` to `next`; `hasEditor` tells whether the HTML
// editor exists (without it only the mode changes).
TabChange DecideTabChange(int previous, int next, bool hasEditor);

} // namespace editor
