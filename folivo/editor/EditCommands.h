// The editing commands of the editor by number, and what each runs in the
// page (a document.execCommand name) or in the program (5005, the font size in
// pixels). The view runs them through its page bridge; the table is here so
// that every number is checked in one place.
//
// Thread rules: constant data, any thread.
#pragma once

#include "folivo/engine/CommandIds.h"
#include "folivo/engine/EditorServices.h"

#include <string>

namespace editor
{

enum EditCommandId : int
{
    kCmdCopy = 15,
    kCmdCut = 16,
    kCmdFontName = 18,
    kCmdPaste = 26,
    kCmdSelectAll = 31,
    kCmdUndo = 43,
    kCmdBrowseMode = 2126,
    kCmdEditMode = 2127,
    kCmdViewSource = 2139,
    kCmdInsertRule = 2150,
    kCmdBlockFormat = 2234,
    kCmdAutoUrlDetect = 2400,
    kCmdKeepSelection = 2410,
    kCmdFontSizePx = 5005,
};

// Command status flags: supported, enabled, latched.
enum : int
{
    kCmdSupported = 1,
    kCmdEnabled = 2,
    kCmdLatched = 4,
};

// The editor's settle timer (its notification codes: EditorServices.h).
enum : int
{
    kSettleTimerId = 5006,
    kSettleMs = 100,
};

// The editor's context menu: (command id, label) in menu order, 0 for a
// separator. Its commands go up to the editor's frame.
struct ContextMenuItem
{
    int commandId;
    const char* label; // UTF-8
};
constexpr ContextMenuItem kContextMenu[] = {
    {ID_EDIT_SELECT_ALL, "全选"}, {ID_PAGE_COPY, "复制"},          {ID_PAGE_PASTE, "粘贴"},
    {ID_PAGE_CUT, "剪切"},        {0, ""},                        {ID_TABLE_INSERT, "插入表格"},
    {ID_INSERT_PICTURE, "插入图片"}, {0, ""},                     {ID_FIND_REPLACE, "查找及替换"},
};

// The block-format commands: id 200 + index into the format bar's list.
constexpr int kBlockFormatFirst = 200;
constexpr int kBlockFormatLast = 300;

enum class CommandKind
{
    Unknown,    // not a command of the editor: ignored
    PageCommand,  // document.execCommand(name) / queryCommandValue(name)
    ProgramValue, // answered by the program itself (5005)
    ModeSwitch,   // 2126, 2127, 2139: answered from the view's mode
    AlwaysOn,     // 2400, 2410: what the page already does; nothing to run
};

struct EditCommand
{
    int id;
    CommandKind kind;
    const char* pageName; // the execCommand name, or ""
};

// The command of `id`; an id outside the list gives kind Unknown (and trips
// a debug assertion: no caller of ours passes one).
EditCommand FindEditCommand(int id);

// The block format (index id - 200) of a block-format command id, or "" when
// the id is outside 200..300 or beyond the list.
std::wstring BlockFormatFor(int id, const std::wstring* names, size_t count);

} // namespace editor
