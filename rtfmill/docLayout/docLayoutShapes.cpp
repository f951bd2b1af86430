// Shapes anchored in lines: where a floating shape stands on the page, from
// the line that holds its anchor.
#include "docLayout/docLayoutShapes.h"

#include "Scrivel/docShape.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <climits>
#include <cstdint>

// The anchor kinds: 0 the text area, 1 the page, 2 the paragraph (the column
// horizontally), 3 the line (the character horizontally); 4 takes the kind
// from the shape's own position-relative property.
static int anchorKind(const DocShape* ds, int ref, const char* property)
{
    if (ref == 4)
        return docShapeGetProperty(ds, property);
    return ref;
}

void docShapeVerticalPosition(int* top, int* bottom, const DocShape* ds, const DocTreeItem* para,
                              const PagePosition* linePosition, const ParaGeometry* pg)
{
    int by = anchorKind(ds, ds->dsVerticalRef, "posrelv");
    int anchor;
    switch (by)
    {
    case 0:
        anchor = pg->pgFrameRect.rectY0;
        break;
    case 1:
        anchor = 0;
        break;
    case 3:
        anchor = linePosition->lpPageYTwips;
        break;
    default:
        if (by != 2)
            APP_LOG(by);
        anchor = para->biTopPosition.lpPage == linePosition->lpPage
                     ? para->biTopPosition.lpPageYTwips
                     : pg->pgFrameRect.rectY0;
        break;
    }
    int y0 = std::min(ds->dsTop, ds->dsBottom), y1 = std::max(ds->dsTop, ds->dsBottom);
    *top = std::max(0, anchor + y0);
    *bottom = *top + (y1 - y0);
}

void docShapePosition(Rect* rect, const DocShape* ds, const DocTreeItem* para,
                      const PagePosition* linePosition, const ParaGeometry* pg, int x)
{
    docShapeVerticalPosition(&rect->rectY0, &rect->rectY1, ds, para, linePosition, pg);
    int bx = anchorKind(ds, ds->dsHorizontalRef, "posrelh");
    int anchor = pg->pgFrameRect.rectX0;
    if (bx == 1)
        anchor = 0;
    else if (bx == 3)
        anchor = x;
    else if (bx < 0 || bx > 3)
        APP_LOG(bx);
    int x0 = std::min(ds->dsLeft, ds->dsRight), x1 = std::max(ds->dsLeft, ds->dsRight);
    rect->rectX0 = anchor + x0;
    rect->rectX1 = rect->rectX0 + (x1 - x0);
}

// The distance between two edges, kept far from overflowing.
static int span(int32_t a, int32_t b)
{
    int64_t d = static_cast<int64_t>(a) - b;
    return static_cast<int>(std::min<int64_t>(d < 0 ? -d : d, INT_MAX / 4));
}

int docShapeWidth(const DocShape* ds)
{
    return span(ds->dsRight, ds->dsLeft);
}

int docShapeHeight(const DocShape* ds)
{
    return span(ds->dsBottom, ds->dsTop);
}

void docShapeInLinePosition(Rect* rect, const DocShape* ds, const TextLine* tl, int x)
{
    rect->rectX0 = x;
    rect->rectX1 = x + docShapeWidth(ds);
    rect->rectY1 = tl->tlTopPosition.lpPageYTwips + tl->tlLineAscentTwips;
    rect->rectY0 = rect->rectY1 - docShapeHeight(ds);
}

const DocShape* docParticuleShape(const DocTreeItem* para, int part)
{
    const ParaParticule& tp = para->biParaParticules[part];
    if (tp.tpKind != DOCkindSHAPE)
        return nullptr;
    if (tp.tpObjectNumber < 0 || tp.tpObjectNumber >= static_cast<int>(para->biParaShapes.size()) ||
        !para->biParaShapes[tp.tpObjectNumber])
    {
        const DocShape* ds = nullptr;
        APP_LOG(ds);
        return nullptr;
    }
    return para->biParaShapes[tp.tpObjectNumber];
}

int docLayoutLineShapesBottom(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg)
{
    int lowest = 0;
    for (int p = tl->tlFirstParticule; p < tl->tlFirstParticule + tl->tlParticuleCount; p++)
    {
        if (para->biParaParticules[p].tpKind != DOCkindSHAPE)
            continue; // most lines hold no shape: no call for each word
        const DocShape* ds = docParticuleShape(para, p);
        // A shape the text runs through (wrapping none or through) takes no
        // room from the text: the office suite lets it reach past the page's
        // text area rather than move its paragraph to the next page.
        if (!ds || ds->dsInLine || ds->dsWrap == 3 || ds->dsWrap == 5)
            continue;
        // Only a shape that moves with its text can push the text down: one
        // anchored to the page stays where it is whatever the line does.
        int by = anchorKind(ds, ds->dsVerticalRef, "posrelv");
        if (by != 2 && by != 3)
            continue;
        int top, bottom;
        docShapeVerticalPosition(&top, &bottom, ds, para, &tl->tlTopPosition, pg);
        lowest = std::max(lowest, bottom);
    }
    return lowest;
}

int docLayoutWrapAroundShapes(ParaGeometry* narrowed, const DocTreeItem* para,
                              const PagePosition* lp, const ParaGeometry* pg)
{
    // Without the line's height yet: a line overlaps a shape when its top
    // lies above the shape's bottom and a short line would reach the top.
    const int lineReach = 240;
    int changed = 0;
    *narrowed = *pg;
    for (size_t n = 0; n < para->biParaShapes.size(); n++)
    {
        const DocShape* ds = para->biParaShapes[n];
        if (!ds || ds->dsInLine || (ds->dsWrap != 2 && ds->dsWrap != 4))
            continue;
        if (anchorKind(ds, ds->dsVerticalRef, "posrelv") == 3)
            continue; // it moves with its own line
        Rect r;
        docShapePosition(&r, ds, para, lp, pg, pg->pgTextStartTwips);
        if (r.rectY1 <= lp->lpPageYTwips || r.rectY0 >= lp->lpPageYTwips + lineReach)
            continue;
        int left = docShapeGetProperty(ds, "dxWrapDistLeft") / 635;
        int right = docShapeGetProperty(ds, "dxWrapDistRight") / 635;
        int middle = (pg->pgTextStartTwips + pg->pgRightLimitTwips) / 2;
        if ((r.rectX0 + r.rectX1) / 2 < middle)
        {
            int start = r.rectX1 + right;
            narrowed->pgTextStartTwips = std::max(narrowed->pgTextStartTwips, start);
            narrowed->pgFirstLineStartTwips = std::max(narrowed->pgFirstLineStartTwips, start);
        }
        else
            narrowed->pgRightLimitTwips = std::min(narrowed->pgRightLimitTwips, r.rectX0 - left);
        changed = 1;
    }
    // A line always keeps some room: with none beside the shapes it takes the
    // full width rather than one word per line of nothing.
    if (narrowed->pgRightLimitTwips - std::max(narrowed->pgTextStartTwips,
                                               narrowed->pgFirstLineStartTwips) < 720)
    {
        *narrowed = *pg;
        return 0;
    }
    return changed;
}
