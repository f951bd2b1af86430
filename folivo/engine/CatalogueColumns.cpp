/*
 * Answers the tree view's drawing and layout questions from a fixed column table and one bit mask.
 * SetVisibleColumns replaces the mask, and IsShown and ColumnWidth read it, so widths follow the
 * last set given.
 */
#include "folivo/engine/CatalogueColumns.h"

namespace
{
// Ids beyond the mask's width cannot be marked shown.
bool Fits(unsigned id)
{
    return id + 1 < 32;
}
} // namespace

int GetItemDrawState(bool selected, bool treeHasFocus, bool dropTarget)
{
    // The drop target wins over selection, so a selected row under the drag gets 3.
    if (dropTarget)
        return 3;
    if (!selected)
        return 0;
    return treeHasFocus ? 1 : 2;
}

const std::vector<GutterColumn>& CCatalogueColumns::Table()
{
    static const std::vector<GutterColumn> table = {
        {kColumnHidden, L"", 0},
        {kColumnTitle, L"书名", 1},
        {kColumnTree, L"URL", 0},
    };
    return table;
}

const GutterColumn* CCatalogueColumns::FindGutterColumn(unsigned id)
{
    for (const GutterColumn& column : Table())
        if (column.id == id)
            return &column;
    return nullptr;
}

bool CCatalogueColumns::SetVisibleColumns(const std::vector<unsigned>& ids, bool posColumnShowing)
{
    unsigned old = m_shownMask;
    // Bit 13 enters only the compared copy, not the kept mask. Id 1 sets bit 2, so {1} gives mask
    // 4.
    if (posColumnShowing)
        old |= 1u << 13;
    unsigned mask = 0;
    for (unsigned id : ids)
        if (Fits(id))
            mask |= 1u << (id + 1);
    m_shownMask = mask;
    return mask != old;
}

bool CCatalogueColumns::IsShown(unsigned id) const
{
    return Fits(id) && (m_shownMask & (1u << (id + 1))) != 0;
}

int CCatalogueColumns::ColumnWidth(unsigned id, int titleWidth, int currentWidth) const
{
    if (!FindGutterColumn(id))
        return -1;
    // 0xFFFF is in the table but does not fit the mask, so it gets 0 here.
    if (!IsShown(id))
        return 0;
    return id == kColumnTitle ? titleWidth : currentWidth;
}
