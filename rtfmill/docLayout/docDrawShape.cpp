// Drawing shapes: groups drawn child by child in their rectangles, shapes
// through the back end with the text of their text boxes, and the fill and
// line colours the back end sets for them.
#include "docLayout/docDraw.h"
#include "docLayout/docLayoutShapes.h"

#include "Scrivel/docShape.h"
#include "appUtil/appLog.h"

#include <algorithm>

void docShapeRectPixels(Rect* pixels, const DrawingContext* dc, const Rect* twips, int page)
{
    const DrawingData* dd = dc->dcDrawingData;
    double mag = dd ? dd->ddMagnification : 0;
    double step = dd ? static_cast<double>(page) * dd->ddPageStepPixels : 0;
    pixels->rectX0 = static_cast<int>(twips->rectX0 * mag);
    pixels->rectX1 = static_cast<int>(twips->rectX1 * mag);
    pixels->rectY0 = static_cast<int>(step + twips->rectY0 * mag);
    pixels->rectY1 = static_cast<int>(step + twips->rectY1 * mag);
}

// With a clip rectangle: whether the shape lies wholly above or below it.
static bool shapeOutsideClip(const DrawingContext* dc, const Rect* twips, int page)
{
    if (!dc->dcClipRect)
        return false;
    Rect pixels, r;
    rectNormalize(&r, twips);
    docShapeRectPixels(&pixels, dc, &r, page);
    int y0 = std::min(dc->dcClipRect->rectY0, dc->dcClipRect->rectY1);
    int y1 = std::max(dc->dcClipRect->rectY0, dc->dcClipRect->rectY1);
    return pixels.rectY1 < y0 || pixels.rectY0 > y1;
}

// The rectangle of a group's child: its place in the group's own coordinates
// mapped onto the group's rectangle. A rectangle whose left lies right of its
// right (or top below bottom) mirrors the child's place.
static void childRect(Rect* out, const Rect* group, const DocShape* parent, const DocShape* child)
{
    double gx0 = docShapeGetProperty(parent, "groupLeft");
    double gy0 = docShapeGetProperty(parent, "groupTop");
    double gw = docShapeGetProperty(parent, "groupRight") - gx0;
    double gh = docShapeGetProperty(parent, "groupBottom") - gy0;
    double sx = gw != 0 ? (group->rectX1 - group->rectX0) / gw : 0;
    double sy = gh != 0 ? (group->rectY1 - group->rectY0) / gh : 0;
    out->rectX0 =
        docShapeFarOut(group->rectX0 + (docShapeGetProperty(child, "relLeft") - gx0) * sx);
    out->rectX1 =
        docShapeFarOut(group->rectX0 + (docShapeGetProperty(child, "relRight") - gx0) * sx);
    out->rectY0 = docShapeFarOut(group->rectY0 + (docShapeGetProperty(child, "relTop") - gy0) * sy);
    out->rectY1 =
        docShapeFarOut(group->rectY0 + (docShapeGetProperty(child, "relBottom") - gy0) * sy);
}

int docDrawShapeItem(const Rect* rect, int page, const DocShape* ds, DrawingContext* dc,
                     void* through)
{
    if (ds->dsShapeType == SHPtyGROUP)
    {
        // A flipped group mirrors the places of its children: their
        // rectangles come reversed, and the back end draws them mirrored.
        Rect group = *rect;
        if (docShapeGetProperty(ds, "fFlipH"))
            std::swap(group.rectX0, group.rectX1);
        if (docShapeGetProperty(ds, "fFlipV"))
            std::swap(group.rectY0, group.rectY1);
        int res = 0;
        for (size_t i = 0; i < ds->dsChildren.size(); i++)
        {
            Rect r;
            childRect(&r, &group, ds, ds->dsChildren[i]);
            if (docDrawShapeItem(&r, page, ds->dsChildren[i], dc, through))
            {
                int child = static_cast<int>(i);
                APP_LOG(child);
                res = -1;
            }
        }
        return res;
    }
    if (shapeOutsideClip(dc, rect, page))
        return 0;
    // The shape's own flips and rotation are the back end's to apply
    // (docShapeAffine); the rectangle tells those of the groups around it.
    if (!dc->dcDrawShape || dc->dcDrawShape(rect, page, ds, dc, through))
    {
        APP_LOG_FAIL();
        return -1;
    }
    // The back end changed the font and the colour.
    dc->dcCurrentFontValid = 0;
    dc->dcCurrentColorValid = 0;
    if (ds->dsText && !ds->dsText->biChildren.empty())
    {
        Rect box, inner;
        rectNormalize(&box, rect);
        docShapeTextRect(&inner, ds, &box);
        if (docLayoutShapeText(ds->dsText, &inner, page, dc->dcDocument, dc->dcDrawingData))
        {
            APP_LOG_FAIL();
            return -1;
        }
        if (docDrawItem(ds->dsText, through, dc))
        {
            APP_LOG_FAIL();
            return -1;
        }
    }
    return 0;
}

int docDrawShapeSetFill(int* drawn, const DocShape* ds, DrawingContext* dc, void* through)
{
    *drawn = 0;
    if (!docShapeGetProperty(ds, "fFilled") || docShapeGetProperty(ds, "fillOpacity") == 0)
        return 0;
    int fillType = docShapeGetProperty(ds, "fillType");
    // Solid, and the shadings, which are drawn solid.
    if (fillType != 0 && (fillType < 4 || fillType > 7))
    {
        APP_LOG(fillType);
        return -1;
    }
    RGBColor c = docShapeGetColor(ds, "fillColor");
    docDrawSetColorRgb(dc, through, c.r, c.g, c.b);
    *drawn = 1;
    return 0;
}

int docDrawShapeSetLine(int* drawn, const DocShape* ds, DrawingContext* dc, void* through)
{
    *drawn = 0;
    if (!docShapeGetProperty(ds, "fLine"))
        return 0;
    int lineType = docShapeGetProperty(ds, "lineType");
    if (lineType != 0)
    {
        APP_LOG(lineType);
        return -1;
    }
    RGBColor c = docShapeGetColor(ds, "lineColor");
    docDrawSetColorRgb(dc, through, c.r, c.g, c.b);
    *drawn = 1;
    return 0;
}
