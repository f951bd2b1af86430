// The editor frame's command table.
#include "folivo/editor/frame/FrameCommands.h"

#include <algorithm>
#include <cwctype>

namespace editor
{

namespace
{

// Maps command ids to the page command names and labels they stand for, lists the table menu in
// display order, and reads the number typed into the font-size field. A lookup returns a pointer
// into static data, so the caller must not free it and may keep it.
const FrameCommand kCommands[] = {
    {ID_BOLD, "bold", L"粗体"},
    {ID_ITALIC, "italic", L"斜体"},
    {ID_UNDERLINE, "underline", L"下划线"},
    {ID_ALIGN_LEFT, "justifyLeft", L"左对齐"},
    {ID_ALIGN_CENTRE, "justifyCenter", L"中间对齐"},
    {ID_ALIGN_RIGHT, "justifyRight", L"右对齐"},
    {ID_ORDERED_LIST, "insertOrderedList", L"数字标号"},
    {ID_UNORDERED_LIST, "insertUnorderedList", L"列表符"},
    {ID_OUTDENT, "outdent", L"减少缩进"},
    {ID_INSERT_RULE, "insertHorizontalRule", L"插入分隔线"},
    {ID_TEXT_COLOUR, "foreColor", L"字颜色"},
    {ID_BACK_COLOUR, "hiliteColor", L"文字背景颜色"},
};

} // namespace

const TableMenuItem kTableMenu[11] = {
    {ID_TABLE_INSERT, L"插入表格"},        {ID_TABLE_MERGE, L"合并表格"},
    {ID_TABLE_COLUMN_LEFT, L"插入左边列"}, {ID_TABLE_COLUMN_RIGHT, L"插入右边列"},
    {ID_TABLE_ROW_ABOVE, L"插入上面行"},   {ID_TABLE_ROW_BELOW, L"插入下面行"},
    {ID_TABLE_DELETE_COLUMN, L"删除列"},   {ID_TABLE_DELETE_ROW, L"删除行"},
    {ID_TABLE_SPLIT, L"分割为两列"},       {ID_TABLE_CELL_PROPERTIES, L"单元格属性"},
    {ID_TABLE_PROPERTIES, L"表格属性"},
};

const FrameCommand* FindFrameCommand(int id)
{
    for (const FrameCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

int ParseFontSizeText(const std::wstring& text)
{
    // Leading white space is skipped and reading stops at the first non-digit: " 12px" gives 12,
    // while "px12" and "-5" give 0.
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        value = value * 10 + (text[i] - L'0');
        if (value > 100000)
            break; // far outside any size; stop before it can overflow
    }
    // The early break leaves a value above the limit, so it is clamped: "123456" returns 100000,
    // which FontSizeApplies rejects.
    return static_cast<int>(std::min(value, 100000L));
}

} // namespace editor
