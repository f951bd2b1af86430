// Masked updates and copies of borders, shading, cells and rows: the way a
// row's properties go from the reader's state to a row, and from row to row.
#include "Scrivel/docBuf.h"

#include "appUtil/appLog.h"

#include <new>

namespace
{
// Copies row, cell, border and shading properties under a mask: a property moves only when its bit
// is set in the mask, and is marked in pChanged, if one is given, only when its value differed.
// docRowPropertiesUpdate brings the cells into line first and then the row's own values, leaving
// each cell to docCellPropertiesUpdate and shading to docShadingUpdate by way of updateShading.
// The Copy functions for cells and rows are the same updates with a full mask and no record of
// changes. Colour numbers pass through mappedColor, so they can be renumbered for another
// document's colour table on the way.
int mappedColor(int color, const int* colorMap)
{
    // Colour 0 and negative numbers are never looked up, and without a map every number stays as
    // it is. With a map that holds 9 at index 3, colour 3 becomes 9; the map needs an entry for
    // each colour number in use.
    return color > 0 && colorMap ? colorMap[color] : color;
}

// Copies one value when the mask selects it; marks a change.
template <typename T>
void updateValue(PropertyMask* pChanged, T* to, const T& from, const PropertyMask* mask, int prop)
{
    if (!propMaskIsSet(mask, prop))
        return;
    // An equal value is neither written nor marked, so pChanged tells what really changed and not
    // merely what the mask asked for.
    if (*to != from)
    {
        *to = from;
        if (pChanged)
            propMaskAdd(pChanged, prop);
    }
}

void updateBorder(PropertyMask* pChanged, BorderProperties* to, const BorderProperties* from,
                  const PropertyMask* mask, int prop, const int* colorMap)
{
    if (!propMaskIsSet(mask, prop))
        return;
    if (docBorderPropertiesDiffer(to, from, colorMap))
    {
        docBorderPropertiesCopy(to, from, colorMap);
        if (pChanged)
            propMaskAdd(pChanged, prop);
    }
}

// Shading properties that a record numbers as fore, back, level, pattern.
void updateShading(PropertyMask* pChanged, ShadingProperties* to, const ShadingProperties* from,
                   const PropertyMask* mask, int foreProp, const int* colorMap)
{
    // The order here has to match the record's numbering, since own[i] is paired with foreProp +
    // i. For a cell, CLprop_SHADE_FORE_COLOR + 2 stands for SPprop_LEVEL.
    const int own[] = {SPprop_FORE_COLOR, SPprop_BACK_COLOR, SPprop_LEVEL, SPprop_PATTERN};
    PropertyMask shMask, shChanged;
    propMaskClear(&shMask);
    propMaskClear(&shChanged);
    for (int i = 0; i < 4; i++)
        if (propMaskIsSet(mask, foreProp + i))
            propMaskAdd(&shMask, own[i]);
    // The record's bits are translated to shading bits before this call and the changes are
    // translated back after it, so one shading routine serves both cells and rows.
    docShadingUpdate(&shChanged, to, &shMask, from, colorMap);
    for (int i = 0; i < 4; i++)
        if (pChanged && propMaskIsSet(&shChanged, own[i]))
            propMaskAdd(pChanged, foreProp + i);
}
} // namespace

int docBorderPropertiesDiffer(const BorderProperties* to, const BorderProperties* from,
                              const int* colorMap)
{
    // The colour is compared after mapping, because the target already holds a number of its own
    // colour table.
    return mappedColor(from->bpColor, colorMap) != to->bpColor ||
           from->bpSpacingTwips != to->bpSpacingTwips ||
           from->bpPenWideTwips != to->bpPenWideTwips || from->bpStyle != to->bpStyle ||
           from->bpArt != to->bpArt;
}

void docBorderPropertiesCopy(BorderProperties* to, const BorderProperties* from,
                             const int* colorMap)
{
    *to = *from;
    // A border that is not drawn gets colour 0, so it does not refer to an entry of the target's
    // colour table.
    to->bpColor = docBorderIsVisible(from) ? mappedColor(from->bpColor, colorMap) : 0;
}

void docShadingUpdate(PropertyMask* pChanged, ShadingProperties* to, const PropertyMask* mask,
                      const ShadingProperties* from, const int* colorMap)
{
    // Level and pattern go first: the two colours below are chosen by the level and pattern the
    // target has after this step, which are its own old ones when the mask leaves them out.
    updateValue(pChanged, &to->spLevel, from->spLevel, mask, SPprop_LEVEL);
    updateValue(pChanged, &to->spPattern, from->spPattern, mask, SPprop_PATTERN);
    // A solid fill of the whole foreground hides the background.
    int back = to->spPattern == 0 && to->spLevel == 10000 ? 0
                                                           : mappedColor(from->spBackColor, colorMap);
    updateValue(pChanged, &to->spBackColor, back, mask, SPprop_BACK_COLOR);
    // The other end of the scale: at level 0 without a pattern none of the foreground shows, so
    // its colour becomes 0. At level 5000 both colours are kept and mapped.
    int fore = to->spPattern == 0 && to->spLevel == 0 ? 0
                                                       : mappedColor(from->spForeColor, colorMap);
    updateValue(pChanged, &to->spForeColor, fore, mask, SPprop_FORE_COLOR);
}

void docCellPropertiesUpdate(PropertyMask* pChanged, CellProperties* to, const PropertyMask* mask,
                             const CellProperties* from, const int* colorMap)
{
    updateValue(pChanged, &to->cpRightBoundaryTwips, from->cpRightBoundaryTwips, mask,
                CLprop_RIGHT_BOUNDARY);
    updateBorder(pChanged, &to->cpTopBorder, &from->cpTopBorder, mask, CLprop_TOP_BORDER,
                 colorMap);
    updateBorder(pChanged, &to->cpBottomBorder, &from->cpBottomBorder, mask,
                 CLprop_BOTTOM_BORDER, colorMap);
    updateBorder(pChanged, &to->cpLeftBorder, &from->cpLeftBorder, mask, CLprop_LEFT_BORDER,
                 colorMap);
    updateBorder(pChanged, &to->cpRightBorder, &from->cpRightBorder, mask, CLprop_RIGHT_BORDER,
                 colorMap);
    updateShading(pChanged, &to->cpShading, &from->cpShading, mask, CLprop_SHADE_FORE_COLOR,
                  colorMap);
    updateValue(pChanged, &to->cpPreferredWidth, from->cpPreferredWidth, mask,
                CLprop_PREFERRED_WIDTH);
    updateValue(pChanged, &to->cpPreferredWidthUnit, from->cpPreferredWidthUnit, mask,
                CLprop_PREFERRED_WIDTH_UNIT);
    updateValue(pChanged, &to->cpFirstInMergedRow, from->cpFirstInMergedRow, mask,
                CLprop_HOR_MERGE_FIRST);
    updateValue(pChanged, &to->cpMergedWithLeft, from->cpMergedWithLeft, mask,
                CLprop_HOR_MERGED);
    updateValue(pChanged, &to->cpFirstInMergedColumn, from->cpFirstInMergedColumn, mask,
                CLprop_VERT_MERGE_FIRST);
    updateValue(pChanged, &to->cpMergedWithAbove, from->cpMergedWithAbove, mask,
                CLprop_VERT_MERGED);
    updateValue(pChanged, &to->cpValign, from->cpValign, mask, CLprop_VALIGN);
    updateValue(pChanged, &to->cpTextFlow, from->cpTextFlow, mask, CLprop_TEXT_FLOW);
    updateValue(pChanged, &to->cpLeftPadding, from->cpLeftPadding, mask, CLprop_LEFT_PADDING);
    updateValue(pChanged, &to->cpBottomPadding, from->cpBottomPadding, mask,
                CLprop_BOTTOM_PADDING);
    updateValue(pChanged, &to->cpTopPadding, from->cpTopPadding, mask, CLprop_TOP_PADDING);
    updateValue(pChanged, &to->cpRightPadding, from->cpRightPadding, mask, CLprop_RIGHT_PADDING);
    updateValue(pChanged, &to->cpLeftPaddingUnit, from->cpLeftPaddingUnit, mask,
                CLprop_LEFT_PADDING_UNIT);
    updateValue(pChanged, &to->cpBottomPaddingUnit, from->cpBottomPaddingUnit, mask,
                CLprop_BOTTOM_PADDING_UNIT);
    updateValue(pChanged, &to->cpTopPaddingUnit, from->cpTopPaddingUnit, mask,
                CLprop_TOP_PADDING_UNIT);
    updateValue(pChanged, &to->cpRightPaddingUnit, from->cpRightPaddingUnit, mask,
                CLprop_RIGHT_PADDING_UNIT);
}

void docCellPropertiesCopy(CellProperties* to, const CellProperties* from, const int* colorMap)
{
    PropertyMask all;
    propMaskClear(&all);
    // The count is one more than the last cell property's number, so every property up to
    // CLprop_RIGHT_PADDING_UNIT is selected. A property numbered after that one would need a new
    // bound here and in docRowPropertiesUpdate.
    propMaskFill(&all, CLprop_RIGHT_PADDING_UNIT + 1);
    docCellPropertiesUpdate(nullptr, to, &all, from, colorMap);
}

int docRowPropertiesInsertCell(RowProperties* rp, int index, const CellProperties* cp,
                               const int* colorMap)
{
    int count = static_cast<int>(rp->rpCells.size());
    // An index out of range means the end of the row; docRowPropertiesUpdate passes -1 to append.
    if (index < 0 || index > count)
        index = count;
    // The cell is built apart before the insertion, which may move the row's cells in memory, so
    // cp is no longer needed by then.
    CellProperties fresh;
    docCellPropertiesInit(&fresh);
    docCellPropertiesCopy(&fresh, cp, colorMap);
    try
    {
        rp->rpCells.insert(rp->rpCells.begin() + index, fresh);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(count);
        return -1;
    }
    return 0;
}

int docRowPropertiesUpdate(PropertyMask* pChanged, RowProperties* to, const PropertyMask* mask,
                           const RowProperties* from, const int* colorMap)
{
    if (propMaskIsSet(mask, RPprop_CELLS))
    {
        size_t fromCount = from->rpCells.size();
        int changed = 0;
        // Surplus cells are cut first, so the loop below finds a source cell for each index. With
        // 5 cells here and 3 in the source, the last 2 go and the other 3 are updated in place.
        if (to->rpCells.size() > fromCount)
        {
            to->rpCells.resize(fromCount);
            changed = 1;
        }
        PropertyMask cellMask, cellChanged;
        propMaskClear(&cellMask);
        propMaskFill(&cellMask, CLprop_RIGHT_PADDING_UNIT + 1);
        for (size_t i = 0; i < to->rpCells.size(); i++)
        {
            propMaskClear(&cellChanged);
            docCellPropertiesUpdate(&cellChanged, &to->rpCells[i], &cellMask, &from->rpCells[i],
                                    colorMap);
            if (!propMaskIsEmpty(&cellChanged))
                changed = 1;
        }
        // Appends what is missing; the row's current size is also the index of the next source
        // cell. From 2 cells to 4, this adds source cells 2 and 3.
        while (to->rpCells.size() < fromCount)
        {
            if (docRowPropertiesInsertCell(to, -1, &from->rpCells[to->rpCells.size()], colorMap))
            {
                // On failure the cells added so far stay, and the row's other properties are not
                // reached.
                APP_LOG(to->rpCells.size());
                return -1;
            }
            changed = 1;
        }
        // However many cells were cut, altered or added, the row reports them with the one mark
        // RPprop_CELLS.
        if (changed && pChanged)
            propMaskAdd(pChanged, RPprop_CELLS);
    }
    updateValue(pChanged, &to->rpHalfGapWidthTwips, from->rpHalfGapWidthTwips, mask,
                RPprop_HALF_GAP);
    updateValue(pChanged, &to->rpLeftIndentTwips, from->rpLeftIndentTwips, mask,
                RPprop_LEFT_INDENT);
    updateValue(pChanged, &to->rpHeightTwips, from->rpHeightTwips, mask, RPprop_HEIGHT);
    // Listed in the order of the property numbers from RPprop_TOP_BORDER on, as the loop adds its
    // index to that number: rpLeftBorder at index 2 goes with RPprop_TOP_BORDER + 2.
    BorderProperties RowProperties::* const borders[] = {
        &RowProperties::rpTopBorder,   &RowProperties::rpBottomBorder,
        &RowProperties::rpLeftBorder,  &RowProperties::rpRightBorder,
        &RowProperties::rpHorizontalBorder, &RowProperties::rpVerticalBorder};
    for (int i = 0; i < 6; i++)
    {
        BorderProperties RowProperties::*b = borders[i];
        updateBorder(pChanged, &(to->*b), &(from->*b), mask, RPprop_TOP_BORDER + i, colorMap);
    }
    updateShading(pChanged, &to->rpShading, &from->rpShading, mask, RPprop_SHADE_FORE_COLOR,
                  colorMap);
    updateValue(pChanged, &to->rpAlignment, from->rpAlignment, mask, RPprop_ALIGNMENT);
    updateValue(pChanged, &to->rpIsTableHeader, from->rpIsTableHeader, mask,
                RPprop_IS_TABLE_HEADER);
    updateValue(pChanged, &to->rpKeepOnPage, from->rpKeepOnPage, mask, RPprop_KEEP_ON_PAGE);
    updateValue(pChanged, &to->rpKeepWithNext, from->rpKeepWithNext, mask,
                RPprop_KEEP_WITH_NEXT);
    updateValue(pChanged, &to->rpAutofit, from->rpAutofit, mask, RPprop_AUTOFIT);
    updateValue(pChanged, &to->rpPreferredWidth, from->rpPreferredWidth, mask,
                RPprop_PREFERRED_WIDTH);
    updateValue(pChanged, &to->rpPreferredWidthUnit, from->rpPreferredWidthUnit, mask,
                RPprop_PREFERRED_WIDTH_UNIT);
    // The same pairing for twenty whole numbers counted from RPprop_LEFT_CELL_SPACING:
    // rpLeftCellPadding at index 4 is governed by that number plus 4. Moving an entry would tie a
    // value to another property's mask bit.
    int RowProperties::* const values[] = {
        &RowProperties::rpLeftCellSpacing,      &RowProperties::rpRightCellSpacing,
        &RowProperties::rpTopCellSpacing,       &RowProperties::rpBottomCellSpacing,
        &RowProperties::rpLeftCellPadding,      &RowProperties::rpRightCellPadding,
        &RowProperties::rpTopCellPadding,       &RowProperties::rpBottomCellPadding,
        &RowProperties::rpLeftCellSpacingUnit,  &RowProperties::rpRightCellSpacingUnit,
        &RowProperties::rpTopCellSpacingUnit,   &RowProperties::rpBottomCellSpacingUnit,
        &RowProperties::rpLeftCellPaddingUnit,  &RowProperties::rpRightCellPaddingUnit,
        &RowProperties::rpTopCellPaddingUnit,   &RowProperties::rpBottomCellPaddingUnit,
        &RowProperties::rpWidthBefore,          &RowProperties::rpWidthAfter,
        &RowProperties::rpWidthBeforeUnit,      &RowProperties::rpWidthAfterUnit};
    for (int i = 0; i < 20; i++)
    {
        int RowProperties::*v = values[i];
        updateValue(pChanged, &(to->*v), from->*v, mask, RPprop_LEFT_CELL_SPACING + i);
    }
    return 0;
}

int docRowPropertiesCopy(RowProperties* to, const RowProperties* from, const int* colorMap)
{
    PropertyMask all;
    propMaskClear(&all);
    propMaskFill(&all, RPprop_COUNT);
    // Without pChanged the update can fail only where adding a cell fails; the row is then left
    // partly copied.
    if (docRowPropertiesUpdate(nullptr, to, &all, from, colorMap))
        return -1;
    // Not a property of its own: whether the row's paragraphs are in a table.
    to->rpIsTableRow = from->rpIsTableRow;
    return 0;
}
