// The editing command table.
#include "folivo/editor/EditCommands.h"

#include <cassert>

namespace editor
{

namespace
{

// Looks up what an editing command number stands for. FindEditCommand scans this table from the
// top and returns a copy of the first row with the id, so ids must stay distinct. Block-format ids
// such as 203 have no row here; BlockFormatFor turns them into an index into the caller's list.
const EditCommand kCommands[] = {
    {kCmdCopy, CommandKind::PageCommand, "copy"},
    {kCmdCut, CommandKind::PageCommand, "cut"},
    {kCmdFontName, CommandKind::PageCommand, "fontName"},
    {kCmdPaste, CommandKind::PageCommand, "paste"},
    {kCmdSelectAll, CommandKind::PageCommand, "selectAll"},
    {kCmdUndo, CommandKind::PageCommand, "undo"},
    {kCmdBrowseMode, CommandKind::ModeSwitch, ""},
    {kCmdEditMode, CommandKind::ModeSwitch, ""},
    {kCmdViewSource, CommandKind::ModeSwitch, ""},
    {kCmdInsertRule, CommandKind::PageCommand, "insertHorizontalRule"},
    {kCmdBlockFormat, CommandKind::PageCommand, "formatBlock"},
    {kCmdAutoUrlDetect, CommandKind::AlwaysOn, ""},
    {kCmdKeepSelection, CommandKind::AlwaysOn, ""},
    {kCmdFontSizePx, CommandKind::ProgramValue, ""},
};

} // namespace

EditCommand FindEditCommand(int id)
{
    for (const EditCommand& c : kCommands)
        if (c.id == id)
            return c;
    // A handler must never fail on a stray number; a debug build points at
    // the caller that sent it.
    assert(!"editing command id outside the list");
    return {id, CommandKind::Unknown, ""};
}

std::wstring BlockFormatFor(int id, const std::wstring* names, size_t count)
{
    if (id < kBlockFormatFirst || id > kBlockFormatLast)
        return {};
    // The range check above keeps this subtraction from going negative before the cast. Id 203
    // gives index 3, which a list of three names answers with an empty string.
    const size_t index = static_cast<size_t>(id - kBlockFormatFirst);
    if (!names || index >= count)
        return {};
    return names[index];
}

} // namespace editor
