// Drawing shapes: making, freeing and reading a shape's properties.
#include "Scrivel/docShape.h"

#include "appUtil/appLog.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace
{
// The names are held in the rows (nothing to relocate when the program starts).
const char shapeTypeNames[SHPtyPICPROP + 1][30] = {
    "FREEFORM_OR_NON_AUTOSHAPE",
    "RECTANGLE",
    "ROUND_RECTANGLE",
    "ELLIPSE",
    "DIAMOND",
    "ISOSCELES_TRIANGLE",
    "RIGHT_TRIANGLE",
    "PARALLELOGRAM",
    "TRAPEZOID",
    "HEXAGON",
    "OCTAGON",
    "PLUS_SIGN",
    "STAR",
    "ARROW",
    "THICK_ARROW",
    "HOME_PLATE",
    "CUBE",
    "BALLOON",
    "SEAL",
    "ARC",
    "LINE",
    "PLAQUE",
    "CAN",
    "DONUT",
    "TEXT_SIMPLE",
    "TEXT_OCTAGON",
    "TEXT_HEXAGON",
    "TEXT_CURVE",
    "TEXT_WAVE",
    "TEXT_RING",
    "TEXT_ON_CURVE",
    "TEXT_ON_RING",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "CALLOUT_1",
    "CALLOUT_2",
    "CALLOUT_3",
    "ACCENT_CALLOUT_1",
    "ACCENT_CALLOUT_2",
    "ACCENT_CALLOUT_3",
    "BORDER_CALLOUT_1",
    "BORDER_CALLOUT_2",
    "BORDER_CALLOUT_3",
    "ACCENT_BORDER_CALLOUT_1",
    "ACCENT_BORDER_CALLOUT_2",
    "ACCENT_BORDER_CALLOUT_3",
    "RIBBON",
    "RIBBON2",
    "CHEVRON",
    "PENTAGON",
    "NO_SMOKING",
    "SEAL8",
    "SEAL16",
    "SEAL32",
    "WEDGE_RECT_CALLOUT",
    "WEDGE_RRECT_CALLOUT",
    "WEDGE_ELLIPSE_CALLOUT",
    "WAVE",
    "FOLDED_CORNER",
    "LEFT_ARROW",
    "DOWN_ARROW",
    "UP_ARROW",
    "LEFT_RIGHT_ARROW",
    "UP_DOWN_ARROW",
    "IRREGULARSEAL1",
    "IRREGULARSEAL2",
    "LIGHTNING_BOLT",
    "HEART",
    "PICTURE_FRAME",
    "QUAD_ARROW",
    "LEFT_ARROW_CALLOUT",
    "RIGHT_ARROW_CALLOUT",
    "UP_ARROW_CALLOUT",
    "DOWN_ARROW_CALLOUT",
    "LEFT_RIGHT_ARROW_CALLOUT",
    "UP_DOWN_ARROW_CALLOUT",
    "QUAD_ARROW_CALLOUT",
    "BEVEL",
    "LEFT_BRACKET",
    "RIGHT_BRACKET",
    "LEFT_BRACE",
    "RIGHT_BRACE",
    "LEFT_UP_ARROW",
    "BENT_UP_ARROW",
    "BENT_ARROW",
    "SEAL24",
    "STRIPED_RIGHT_ARROW",
    "NOTCHED_RIGHT_ARROW",
    "BLOCK_ARC",
    "SMILEY_FACE",
    "VERTICAL_SCROLL",
    "HORIZONTAL_SCROLL",
    "CIRCULAR_ARROW",
    "NOTCHED_CIRCULAR_ARROW",
    "U_TURN_ARROW",
    "CURVED_RIGHT_ARROW",
    "CURVED_LEFT_ARROW",
    "CURVED_UP_ARROW",
    "CURVED_DOWN_ARROW",
    "CLOUD_CALLOUT",
    "ELLIPSE_RIBBON",
    "ELLIPSE_RIBBON_2",
    "FLOW_CHART_PROCESS",
    "FLOW_CHART_DECISION",
    "FLOW_CHART_INPUT_OUTPUT",
    "FLOW_CHART_PREDEFINED_PROCESS",
    "FLOW_CHART_INTERNAL_STORAGE",
    "FLOW_CHART_DOCUMENT",
    "FLOW_CHART_MULTIDOCUMENT",
    "FLOW_CHART_TERMINATOR",
    "FLOW_CHART_PREPARATION",
    "FLOW_CHART_MANUAL_INPUT",
    "FLOW_CHART_MANUAL_OPERATION",
    "FLOW_CHART_CONNECTOR",
    "FLOW_CHART_PUNCHED_CARD",
    "FLOW_CHART_PUNCHED_TAPE",
    "FLOW_CHART_SUMMING_JUNCTION",
    "FLOW_CHART_OR",
    "FLOW_CHART_COLLATE",
    "FLOW_CHART_SORT",
    "FLOW_CHART_EXTRACT",
    "FLOW_CHART_MERGE",
    "FLOW_CHART_OFFLINE_STORAGE",
    "FLOW_CHART_ONLINE_STORAGE",
    "FLOW_CHART_MAGNETIC_TAPE",
    "FLOW_CHART_MAGNETIC_DISK",
    "FLOW_CHART_MAGNETIC_DRUM",
    "FLOW_CHART_DISPLAY",
    "FLOW_CHART_DELAY",
    "TEXT_PLAIN_TEXT",
    "TEXT_STOP",
    "TEXT_TRIANGLE",
    "TEXT_TRIANGLE_INVERTED",
    "TEXT_CHEVRON",
    "TEXT_CHEVRON_INVERTED",
    "TEXT_RING_INSIDE",
    "TEXT_RING_OUTSIDE",
    "TEXT_ARCH_UP_CURVE",
    "TEXT_ARCH_DOWN_CURVE",
    "TEXT_CIRCLE_CURVE",
    "TEXT_BUTTON_CURVE",
    "TEXT_ARCH_UP_POUR",
    "TEXT_ARCH_DOWN_POUR",
    "TEXT_CIRCLE_POUR",
    "TEXT_BUTTON_POUR",
    "TEXT_CURVE_UP",
    "TEXT_CURVE_DOWN",
    "TEXT_CASCADE_UP",
    "TEXT_CASCADE_DOWN",
    "TEXT_WAVE1",
    "TEXT_WAVE2",
    "TEXT_WAVE3",
    "TEXT_WAVE4",
    "TEXT_INFLATE",
    "TEXT_DEFLATE",
    "TEXT_INFLATE_BOTTOM",
    "TEXT_DEFLATE_BOTTOM",
    "TEXT_INFLATE_TOP",
    "TEXT_DEFLATE_TOP",
    "TEXT_DEFLATE_INFLATE",
    "TEXT_DEFLATE_INFLATE_DEFLATE",
    "TEXT_FADE_RIGHT",
    "TEXT_FADE_LEFT",
    "TEXT_FADE_UP",
    "TEXT_FADE_DOWN",
    "TEXT_SLANT_UP",
    "TEXT_SLANT_DOWN",
    "TEXT_CAN_UP",
    "TEXT_CAN_DOWN",
    "FLOW_CHART_ALTERNATE_PROCESS",
    "FLOW_CHART_OFF_PAGE_CONNECTOR",
    "CALLOUT_90",
    "ACCENT_CALLOUT_90",
    "BORDER_CALLOUT_90",
    "ACCENT_BORDER_CALLOUT_90",
    "LEFT_RIGHT_UP_ARROW",
    "SUN",
    "MOON",
    "BRACKET_PAIR",
    "BRACE_PAIR",
    "SEAL4",
    "DOUBLE_WAVE",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "HOST_CONTROL",
    "TEXT_BOX",
    "UNKNOWN",
    "GROUP",
    "PICPROP"
};

// The name is looked up again on each call and the row number found is the slot read. A name that
// no row holds gives 0 without a log entry, so a misspelt name reads like a flag that is off.
int32_t propertyOf(const DocShape* ds, const char* name)
{
    int n = docRtfLookupShapeProperty(name);
    return n < 0 ? 0 : ds->dsProperties[n];
}
} // namespace

// A shape made with a parent belongs to that parent and goes when docShapeFree frees the parent;
// one made without a parent must be freed by the caller. The vectors start empty by their own
// constructors, while the plain numbers have to be set one by one here.
DocShape* docShapeNewChild(DocShape* parent, int shapeType)
{
    DocShape* ds = new (std::nothrow) DocShape;
    if (!ds)
    {
        APP_LOG(shapeType);
        return nullptr;
    }
    ds->dsLeft = ds->dsTop = ds->dsRight = ds->dsBottom = 0;
    ds->dsShapeId = 0;
    ds->dsZ = 0;
    ds->dsHorizontalRef = 2;
    ds->dsVerticalRef = 2;
    ds->dsWrap = 1;
    ds->dsWrapSide = 0;
    ds->dsBelowText = ds->dsInHeader = ds->dsLockAnchor = 0;
    // The flip functions count the relative flip flags only when this is set, so it is fixed at
    // creation from whether a parent was given.
    ds->dsIsChildShape = parent != nullptr;
    ds->dsInLine = 0;
    ds->dsShapeType = shapeType;
    // Slot and table row share one number. With each slot filled from its row, a reader needs no
    // separate test for a property that the document left out.
    for (int i = 0; i < SHP_PROPERTY_COUNT; i++)
        ds->dsProperties[i] = docRtfShapePropertyWords[i].spwDefault;
    // The text pointer and the picture must be set before the shape is added to its parent: if
    // that step fails, docShapeFree goes over both.
    ds->dsText = nullptr;
    ds->dsHasPicture = 0;
    docObjectInit(&ds->dsPicture);
    if (parent)
    {
        try
        {
            // When push_back throws, the parent's list is as it was and does not hold the new
            // shape, so freeing the shape in the handler leaves no stale pointer behind.
            parent->dsChildren.push_back(ds);
        }
        catch (const std::bad_alloc&)
        {
            APP_LOG(parent->dsChildren.size());
            docShapeFree(ds);
            return nullptr;
        }
    }
    return ds;
}

// Frees the whole subtree, children before the shape itself. It does not take the shape out of its
// parent's dsChildren, so a caller that frees a child alone must also remove that entry, or the
// parent will free it a second time.
void docShapeFree(DocShape* ds)
{
    if (!ds)
        return;
    for (DocShape* child : ds->dsChildren)
        docShapeFree(child);
    docItemFree(ds->dsText);
    docObjectClean(&ds->dsPicture);
    delete ds;
}

int32_t docShapeGetProperty(const DocShape* ds, const char* name)
{
    return propertyOf(ds, name);
}

// Unpacks the bytes from the lowest up and drops the top one. For example 0x00FF8040 gives red 64,
// green 128 and blue 255. A name without a row gives black, as its value is 0.
RGBColor docShapeGetColor(const DocShape* ds, const char* name)
{
    uint32_t v = static_cast<uint32_t>(propertyOf(ds, name));
    return RGBColor{static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF),
                    static_cast<unsigned char>((v >> 16) & 0xFF)};
}

// Either flag is enough, and the two do not cancel: a child with both set still counts as flipped.
// On a shape without a parent fRelFlipH has no effect.
int docShapeIsFlippedH(const DocShape* ds)
{
    return propertyOf(ds, "fFlipH") || (ds->dsIsChildShape && propertyOf(ds, "fRelFlipH"));
}

int docShapeIsFlippedV(const DocShape* ds)
{
    return propertyOf(ds, "fFlipV") || (ds->dsIsChildShape && propertyOf(ds, "fRelFlipV"));
}

// The three values are passed on as the shape holds them, with no range check; docShapeArrowSize
// copes with lengths and widths outside 0 to 2.
ShapeArrow docShapeGetArrow(const DocShape* ds, int atEnd)
{
    if (atEnd)
        return ShapeArrow{propertyOf(ds, "lineEndArrowhead"), propertyOf(ds, "lineEndArrowWidth"),
                          propertyOf(ds, "lineEndArrowLength")};
    return ShapeArrow{propertyOf(ds, "lineStartArrowhead"), propertyOf(ds, "lineStartArrowWidth"),
                      propertyOf(ds, "lineStartArrowLength")};
}

// Length and width are chosen independently, so a short arrow may be wide: length 0 with width 2
// gives 90, 135 and 120. The stealth head is one and a half times as long as the plain one in each
// of the three known lengths.
void docShapeArrowSize(int* length, int* stealthLength, int* halfWidth, const ShapeArrow* sa)
{
    switch (sa->saArrowLength)
    {
    case 0: *length = 90; *stealthLength = 135; break;
    case 1: *length = 120; *stealthLength = 180; break;
    case 2: *length = 150; *stealthLength = 225; break;
    // A length outside the known ones is logged but still sets both outputs, so the caller never
    // goes on with unset numbers.
    default:
        APP_LOG(sa->saArrowLength);
        *length = 135;
        *stealthLength = 195;
        break;
    }
    switch (sa->saArrowWidth)
    {
    case 0: *halfWidth = 60; break;
    case 1: *halfWidth = 90; break;
    case 2: *halfWidth = 120; break;
    // An unknown width is drawn like width 1.
    default:
        APP_LOG(sa->saArrowWidth);
        *halfWidth = 90;
        break;
    }
}

void docShapeAffine(AffineTransform* at, const DocShape* ds)
{
    // The angle is in degrees as a 16.16 fraction, hence the division by 65536 on top of the usual
    // 180. A quarter turn is stored as 90 * 65536 = 5898240 and comes out as pi / 2.
    int32_t rotation = propertyOf(ds, "rotation");
    if (rotation != 0)
        affineRotation(at, rotation * M_PI / (180.0 * 65536.0));
    else
        affineIdentity(at);
    AffineTransform flip;
    // The operand order matters, because a single mirror and a rotation do not commute: swapping
    // them would turn the flipped shape the opposite way. Here at is an operand and the result at
    // once, so affineCompose has to allow that.
    if (docShapeIsFlippedH(ds))
    {
        affineScale(&flip, -1.0, 1.0);
        affineCompose(at, at, &flip);
    }
    // With both flips set, the two mirrors together amount to a half turn.
    if (docShapeIsFlippedV(ds))
    {
        affineScale(&flip, 1.0, -1.0);
        affineCompose(at, at, &flip);
    }
}

// The result points either into the static table or to scratch, so the caller must not free it and
// must keep scratch alive while using it. Type 300 lies past the table and becomes "SHPty300".
const char* docShapeTypeString(int shapeType, char* scratch, int size)
{
    // The range tests come first because they guard the index in the last test, which sends rows
    // with an empty name to the numbered form.
    if (shapeType >= 0 && shapeType <= SHPtyPICPROP && shapeTypeNames[shapeType][0])
        return shapeTypeNames[shapeType];
    snprintf(scratch, static_cast<size_t>(size), "SHPty%d", shapeType);
    return scratch;
}

// The texts of a shape and of its children.
static void docShapeTextRoots(std::vector<DocTreeItem*>* roots, const DocShape* ds)
{
    // A shape's own text goes in ahead of those of its children, at any depth of grouping. Only
    // pointers are added; the shapes keep owning the trees.
    if (ds->dsText)
        roots->push_back(ds->dsText);
    for (const DocShape* child : ds->dsChildren)
        if (child)
            docShapeTextRoots(roots, child);
}

// Walks one tree and adds the texts of the shapes anchored in it, those of deeper items first. It
// does not descend into the texts it adds; the last loop of docCollectDocumentTrees does that.
static void docTreeShapeTexts(std::vector<DocTreeItem*>* roots, const DocTreeItem* bi)
{
    for (const DocTreeItem* child : bi->biChildren)
        docTreeShapeTexts(roots, child);
    for (const DocShape* ds : bi->biParaShapes)
        if (ds)
            docShapeTextRoots(roots, ds);
}

// The list is the result and also the queue of trees still to scan: the last loop reads its size
// anew on each pass, so a text box inside a text box is found too. It goes by index because an
// append may move the vector's storage. Start with an empty list, since entries already there are
// scanned as well. The document still owns each tree, and a throw leaves the list partly filled.
void docCollectDocumentTrees(std::vector<DocTreeItem*>* roots, DocBuffer* bd)
{
    roots->push_back(&bd->bdItem);
    // Headers and footers hang off the sections, which are the direct children of the body's root,
    // so one level is enough here.
    for (DocTreeItem* sectBi : bd->bdItem.biChildren)
        for (ExternalItem& ei : sectBi->biSectExternalItems)
            if (ei.eiItem)
                roots->push_back(ei.eiItem);
    for (DocNote& dn : bd->bdNotes)
        if (dn.dnExternalItem.eiItem)
            roots->push_back(dn.dnExternalItem.eiItem);
    for (ExternalItem& ei : bd->bdSeparators)
        if (ei.eiItem)
            roots->push_back(ei.eiItem);
    // Shape texts hang off paragraphs of any tree, shape texts included.
    for (size_t i = 0; i < roots->size(); i++)
        docTreeShapeTexts(roots, (*roots)[i]);
}
