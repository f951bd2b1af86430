// Paragraph properties by number: masked updates, and the copy of a style
// that carries only the paragraph properties the style sets.
#include "Scrivel/docBuf.h"

#include "appUtil/appLog.h"

#include <new>

// Compares and copies paragraph properties one number at a time, and builds on that to copy styles
// and to place them in a style sheet. Two lookups turn a property number into the address of a
// plain number or a border, while the list override, the shading and the tab stops have branches
// of their own. One comparison serves both the difference and the masked update, so the update
// writes and reports only what differs once colours and list overrides are mapped. Copying a style
// runs that update under the style's own mask. In the style sheet a style's number is its index.
static int sameTabStops(const TabStopList* a, const TabStopList* b)
{
    if (a->tslTabStops.size() != b->tslTabStops.size())
        return 0;
    // Stops are compared by position, so the same stops in another order count as different.
    for (size_t i = 0; i < a->tslTabStops.size(); i++)
    {
        const TabStop& x = a->tslTabStops[i];
        const TabStop& y = b->tslTabStops[i];
        if (x.tsTwips != y.tsTwips || x.tsAlignment != y.tsAlignment || x.tsLeader != y.tsLeader ||
            x.tsFromList != y.tsFromList)
            return 0;
    }
    return 1;
}

// The plain number fields, by property number; NULL for the others.
static int* paraIntField(ParaProperties* pp, int prop)
{
    // Returning the address lets this one switch serve comparing, reading and writing alike.
    switch (prop)
    {
    case PPprop_ALIGNMENT:
        return &pp->ppAlignment;
    case PPprop_IN_TABLE:
        return &pp->ppInTable;
    case PPprop_TABLE_DEPTH:
        return &pp->ppTableDepth;
    case PPprop_LEFT_INDENT:
        return &pp->ppLeftIndentTwips;
    case PPprop_FIRST_INDENT:
        return &pp->ppFirstIndentTwips;
    case PPprop_RIGHT_INDENT:
        return &pp->ppRightIndentTwips;
    case PPprop_SPACE_BEFORE:
        return &pp->ppSpaceBeforeTwips;
    case PPprop_SPACE_AFTER:
        return &pp->ppSpaceAfterTwips;
    case PPprop_LINE_SPACING:
        return &pp->ppLineSpacingTwips;
    case PPprop_LINE_SPACING_MULTIPLE:
        return &pp->ppLineSpacingIsMultiple;
    case PPprop_KEEP_ON_PAGE:
        return &pp->ppKeepOnPage;
    case PPprop_KEEP_WITH_NEXT:
        return &pp->ppKeepWithNext;
    case PPprop_WIDOW_CONTROL:
        return &pp->ppWidowControl;
    case PPprop_BREAK_BEFORE:
        return &pp->ppBreakBefore;
    case PPprop_HYPHENATE:
        return &pp->ppHyphenate;
    case PPprop_OUTLINE_LEVEL:
        return &pp->ppOutlineLevel;
    // The callers test for the list override before they come here, since its number may need
    // mapping; reached through this case it would be compared or copied unmapped.
    case PPprop_LIST_OVERRIDE:
        return &pp->ppListOverride;
    case PPprop_LIST_LEVEL:
        return &pp->ppListLevel;
    case PPprop_INDENTS_GIVEN:
        return &pp->ppIndentsGiven;
    case PPprop_STYLE:
        return &pp->ppStyle;
    default:
        return nullptr;
    }
}

static BorderProperties* paraBorder(ParaProperties* pp, int prop)
{
    switch (prop)
    {
    case PPprop_TOP_BORDER:
        return &pp->ppTopBorder;
    case PPprop_LEFT_BORDER:
        return &pp->ppLeftBorder;
    case PPprop_RIGHT_BORDER:
        return &pp->ppRightBorder;
    case PPprop_BOTTOM_BORDER:
        return &pp->ppBottomBorder;
    case PPprop_BETWEEN_BORDER:
        return &pp->ppBetweenBorder;
    case PPprop_BAR_BORDER:
        return &pp->ppBarBorder;
    default:
        return nullptr;
    }
}

// Zero, negative numbers and calls without a map pass through unchanged. Otherwise the number is
// the index itself, so the map must reach at least that far: with listOverrideMap[3] = 7, override
// 3 becomes 7.
static int mappedListOverride(int ls, const int* listOverrideMap)
{
    return ls > 0 && listOverrideMap ? listOverrideMap[ls] : ls;
}

// Whether the target's property holds what the source's gives it.
static int sameProperty(const ParaProperties* to, const ParaProperties* from, int prop,
                        const int* colorMap, const int* listOverrideMap)
{
    // The lookups take non-const pointers because the update writes through them; here the
    // addresses are only read.
    ParaProperties* wt = const_cast<ParaProperties*>(to);
    ParaProperties* wf = const_cast<ParaProperties*>(from);
    if (prop == PPprop_LIST_OVERRIDE)
        return to->ppListOverride == mappedListOverride(from->ppListOverride, listOverrideMap);
    if (int* x = paraIntField(wt, prop))
        return *x == *paraIntField(wf, prop);
    if (BorderProperties* x = paraBorder(wt, prop))
        return !docBorderPropertiesDiffer(x, paraBorder(wf, prop), colorMap);
    if (prop == PPprop_SHADING)
    {
        // The test is a trial update on a copy: if it reports no change, the shadings are the
        // same, and the real target stays as it is.
        ShadingProperties sp = to->ppShading;
        PropertyMask all, changed;
        propMaskClear(&all);
        propMaskClear(&changed);
        for (int i = SPprop_BACK_COLOR; i <= SPprop_PATTERN; i++)
            propMaskAdd(&all, i);
        docShadingUpdate(&changed, &sp, &all, &from->ppShading, colorMap);
        return propMaskIsEmpty(&changed);
    }
    // Any number that the branches above do not know ends up here as tab stops. A new property
    // therefore needs a case in one of the lookups, or a branch both here and in
    // docUpdParaProperties.
    return sameTabStops(&to->ppTabStopList, &from->ppTabStopList);
}

// No maps are given, so list override numbers are compared as they stand; both sides should come
// from the same document.
void docParaPropertyDifference(PropertyMask* pDiff, const ParaProperties* a,
                               const ParaProperties* b)
{
    propMaskClear(pDiff);
    for (int prop = 0; prop < PPprop_COUNT; prop++)
        if (!sameProperty(a, b, prop, nullptr, nullptr))
            propMaskAdd(pDiff, prop);
}

// Properties outside the update mask are left alone. If the tab stops cannot be copied it returns
// -1, with the properties before them already written and pChanged not set.
int docUpdParaProperties(PropertyMask* pChanged, ParaProperties* to, const ParaProperties* from,
                         const PropertyMask* update, const int* colorMap,
                         const int* listOverrideMap)
{
    PropertyMask changed;
    propMaskClear(&changed);
    for (int prop = 0; prop < PPprop_COUNT; prop++)
    {
        // The comparison uses the same maps as the copy. If the source has override 3, the map
        // turns it into 7 and the target already holds 7, nothing is written or reported.
        if (!propMaskIsSet(update, prop) || sameProperty(to, from, prop, colorMap, listOverrideMap))
            continue;
        if (prop == PPprop_LIST_OVERRIDE)
            to->ppListOverride = mappedListOverride(from->ppListOverride, listOverrideMap);
        else if (int* x = paraIntField(to, prop))
            *x = *paraIntField(const_cast<ParaProperties*>(from), prop);
        else if (BorderProperties* x = paraBorder(to, prop))
            docBorderPropertiesCopy(x, paraBorder(const_cast<ParaProperties*>(from), prop),
                                    colorMap);
        else if (prop == PPprop_SHADING)
        {
            // Level and pattern first: they decide which colours count.
            PropertyMask all;
            propMaskClear(&all);
            for (int i = SPprop_BACK_COLOR; i <= SPprop_PATTERN; i++)
                propMaskAdd(&all, i);
            docShadingUpdate(nullptr, &to->ppShading, &all, &from->ppShading, colorMap);
        }
        else
        {
            // The copy wants a place for its own answer, which is not needed here: sameProperty
            // has already found a difference.
            int differs = 0;
            if (tabStopListCopy(&differs, &to->ppTabStopList, &from->ppTabStopList, 0))
            {
                APP_LOG(prop);
                return -1;
            }
        }
        propMaskAdd(&changed, prop);
    }
    // The changes are gathered in a local mask and handed over last, so pChanged may even be the
    // same mask as update.
    if (pChanged)
        *pChanged = changed;
    return 0;
}

// The copy is built in a local style and moved over at the end, so on failure the target keeps its
// old contents.
int documentStyleCopy(DocumentStyle* to, const DocumentStyle* from)
{
    try
    {
        DocumentStyle ds;
        docStyleInit(&ds);
        ds.dsStyleNumber = from->dsStyleNumber;
        ds.dsLevel = from->dsLevel;
        ds.dsBasedOn = from->dsBasedOn;
        ds.dsNext = from->dsNext;
        ds.dsLink = from->dsLink;
        ds.dsAdditive = from->dsAdditive;
        ds.dsAutoUpdate = from->dsAutoUpdate;
        ds.dsHidden = from->dsHidden;
        ds.dsLocked = from->dsLocked;
        ds.dsSemiHidden = from->dsSemiHidden;
        ds.dsPersonal = from->dsPersonal;
        ds.dsTextAttribute = from->dsTextAttribute;
        ds.dsTextMask = from->dsTextMask;
        ds.dsParaMask = from->dsParaMask;
        // Paragraph properties that the style's mask does not name keep the values from
        // docStyleInit, even if the source holds something else in them.
        if (docUpdParaProperties(nullptr, &ds.dsParaProperties, &from->dsParaProperties,
                                 &from->dsParaMask, nullptr, nullptr))
            return -1;
        ds.dsName = from->dsName;
        *to = std::move(ds);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(from->dsName.size());
        return -1;
    }
    return 0;
}

// The pointer returned goes into the vector, so a later insert that makes it grow can leave it
// dangling. With five styles, -1 appends number 5, whereas 8 grows the vector to nine rows and
// leaves 5 to 7 as initialised placeholders.
DocumentStyle* styleSheetInsert(std::vector<DocumentStyle>* styles, int number)
{
    const int count = static_cast<int>(styles->size());
    if (number == -1)
        number = count;
    if (number < 0)
    {
        APP_LOG(number);
        return nullptr;
    }
    try
    {
        if (number >= count)
        {
            DocumentStyle empty;
            docStyleInit(&empty);
            styles->resize(static_cast<size_t>(number) + 1, empty);
        }
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(count);
        return nullptr;
    }
    DocumentStyle* ds = &(*styles)[static_cast<size_t>(number)];
    // A number of 0 or more marks a row already in use. That is only logged: the older style is
    // then wiped and its row reused.
    if (ds->dsStyleNumber >= 0)
    {
        APP_LOG(number);
        APP_LOG(ds->dsStyleNumber);
    }
    docStyleInit(ds);
    // Set after the reset, so that docStyleInit cannot overwrite it.
    ds->dsStyleNumber = number;
    return ds;
}
