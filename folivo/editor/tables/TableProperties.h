// The values the cell and table property dialogs show and write back: the
// attributes of the cell or table and the width and height of its inline
// style, as texts written as the user typed them.
//
// Thread rules: works on one document of the caller's thread.
#pragma once

#include <string>

#include "platform/html/HtmlDocument.h"

namespace editor::tables
{

using plat::html::Element;

// A property of an inline style text ("width: 120px; color: red"), by name
// without regard to case; "" when missing.
std::wstring GetStyleProperty(const std::wstring& css, const std::wstring& name);
// The style text with the property set to `value`, or removed when `value`
// is empty.
std::wstring SetStyleProperty(const std::wstring& css, const std::wstring& name,
                              const std::wstring& value);

// A width or height as shown: every "px" removed. As written: "px" added to
// a number without "%".
std::wstring LengthForDialog(const std::wstring& cssValue);
std::wstring LengthForStyle(const std::wstring& typed);

struct CellProps
{
    std::wstring width;
    std::wstring height;
    std::wstring background;
};

CellProps ReadCellProps(Element cell);
void WriteCellProps(Element cell, const CellProps& props);

// The table's rules choices, in the order of the dialog's list.
enum TableRules : int
{
    kRulesAll = 0,
    kRulesRows = 1,
    kRulesCols = 2,
    kRulesNone = 3,
};

struct TableProps
{
    int rules = kRulesAll;
    std::wstring background;
    std::wstring borderColor; // upper case
    std::wstring border;      // "0" when none
    std::wstring cellSpacing; // "2" when none
    std::wstring cellPadding; // "1" when none
    std::wstring width;
    std::wstring height;
};

// The rules attribute as a choice: "all" 0, "rows" 1, "cols" 2, "none" 3
// (any case); 0 for anything else.
int RulesChoice(const std::wstring& value);

TableProps ReadTableProps(Element table);
void WriteTableProps(Element table, const TableProps& props);

} // namespace editor::tables
