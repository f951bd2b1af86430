// The table menu's commands over a whole page text: the element holding the
// selection is tagged by the editor with a temporary attribute, the command
// runs over the parsed page, and the page text comes back changed (with the
// cell that should take the caret tagged) or not at all.
//
// Thread rules: pure functions over the caller's texts, any thread.
#pragma once

#include <optional>
#include <string>

#include "folivo/editor/tables/TableModel.h"
#include "folivo/engine/CommandIds.h"

namespace editor::tables
{

// The attribute the editor puts on the element holding the selection, and
// the one the program puts where the caret should go after a reload.
extern const wchar_t kSelectionMark[];
extern const wchar_t kCaretMark[];

// The element tagged with `mark` (the first one), with the tag taken off.
Element TakeMarkedElement(plat::html::Document& doc, const std::wstring& mark);

// Runs one structure command (32953 to 32960) at the cell holding the
// selection. False when the page did not change (misuse is reported).
bool RunTableCommand(Element selected, int command, const Reporter& report);

// The same over a page text tagged with kSelectionMark: the changed page text
// (the current cell, when it is still there, tagged with kCaretMark), or
// nothing when the command changed nothing.
std::optional<std::wstring> RunTableCommandOnPage(const std::wstring& pageHtml, int command,
                                                  const Reporter& report);

} // namespace editor::tables
