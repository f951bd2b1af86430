// The editor frame's command ids (format bar, table menu, address bar) and
// what the simple ones run in the page. The table is plain data so that every
// id is checked in one place, without a window.
//
// Thread rules: constant data, any thread.
#pragma once

#include "folivo/engine/CommandIds.h"

#include <string>

namespace editor
{

// One format-bar command that runs a page command.
struct FrameCommand
{
    int id;
    const char* pageName; // document.execCommand name
    const wchar_t* label; // tool tip / menu text
};

// The command of `id` among the simple page commands (bold, lists,
// alignment, rule, colours), or null.
const FrameCommand* FindFrameCommand(int id);

// The table menu: (id, text) in order.
struct TableMenuItem
{
    int id;
    const wchar_t* label;
};
extern const TableMenuItem kTableMenu[11];

// The text of a font-size field as a number: its leading decimal digits (0
// when it does not start with one). Sizes are applied only from 4 to 99.
int ParseFontSizeText(const std::wstring& text);
inline bool FontSizeApplies(int size)
{
    return size >= 4 && size <= 99;
}

} // namespace editor
