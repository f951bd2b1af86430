// The editor frame's command ids (format bar, table menu, address bar) and
// what the simple ones run in the page. The table is plain data so that every
// id is checked in one place, without a window.
//
// Thread rules: constant data, any thread.
#pragma once

#include <string>

namespace editor
{

enum FrameCommandId : int
{
    ID_FONT_NAME = 32822,
    ID_FONT_SIZE = 32801,
    ID_BOLD = 32845,
    ID_ITALIC = 32846,
    ID_UNDERLINE = 32847,
    ID_TEXT_COLOUR = 32945,
    ID_BACK_COLOUR = 42864,
    ID_BLOCK_FORMAT = 32946,
    ID_ORDERED_LIST = 660,
    ID_UNORDERED_LIST = 32831,
    ID_OUTDENT = 32832,
    ID_ALIGN_LEFT = 32848,
    ID_ALIGN_CENTRE = 32849,
    ID_ALIGN_RIGHT = 32850,
    ID_INSERT_PICTURE = 3379,
    ID_HYPERLINK = 32858,
    ID_INSERT_RULE = 42866,
    ID_COPY_PAGE_TO_BOOK = 32824,
    ID_ADDRESS_COMBO = 59412,
    // The table menu, in menu order.
    ID_TABLE_INSERT = 32952,
    ID_TABLE_MERGE = 32953,
    ID_TABLE_COLUMN_LEFT = 32954,
    ID_TABLE_COLUMN_RIGHT = 32955,
    ID_TABLE_ROW_ABOVE = 32956,
    ID_TABLE_ROW_BELOW = 32957,
    ID_TABLE_DELETE_COLUMN = 32958,
    ID_TABLE_DELETE_ROW = 32959,
    ID_TABLE_SPLIT = 32960,
    ID_TABLE_CELL_PROPERTIES = 32961,
    ID_TABLE_PROPERTIES = 32962,
};

constexpr int kTableCommandFirst = ID_TABLE_INSERT;
constexpr int kTableCommandLast = ID_TABLE_PROPERTIES;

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
