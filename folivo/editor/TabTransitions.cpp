// The tab change table.
#include "folivo/editor/TabTransitions.h"

namespace editor
{

// Returning the untouched default means no move and no change of bars. The web tab needs no
// editor, so it passes the second check without one.
TabChange DecideTabChange(int previous, int next, bool hasEditor)
{
    TabChange change;
    if (previous == next || next < kModeWysiwyg || next > kModeWeb)
        return change;
    if (next != kModeWeb && !hasEditor)
        return change;
    change.setBars = true;
    change.showFormatBars = next == kModeWysiwyg;
    change.showAddressBar = next == kModeWeb;
    if (next == kModeWeb)
    {
        change.action = TabAction::ShowSelectedSource;
        return change;
    }
    // The web tab as target is already handled, so leaving it always loads; otherwise the target
    // alone decides.
    if (previous == kModeWeb)
        change.action = TabAction::LoadSelectedPage;
    else if (next == kModeSource)
        change.action = TabAction::EditorToSource;
    else
        change.action = TabAction::SourceToEditor;
    return change;
}

} // namespace editor
