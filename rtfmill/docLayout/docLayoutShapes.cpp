// Shapes anchored in lines: where a floating shape stands on the page, from
// the line that holds its anchor.
#include "docLayout/docLayoutShapes.h"

#include "Scrivel/docShape.h"
#include "appUtil/appLog.h"
#include "appUtil/utilClampTwips.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

// The anchor kinds: 0 the text area, 1 the page, 2 the paragraph (the column
// horizontally), 3 the line (the character horizontally); 4 takes the kind
// from the shape's own position-relative property.
static int anchorKind(const DocShape* ds, int ref, const char* property)
{
    if (ref == 4)
        return docShapeGetProperty(ds, property);
    return ref;
}

// Where a paragraph starts in the column of a line of it: a paragraph that
// begins with a column or page break starts again where its text does.
static int paragraphTopIn(const DocTreeItem* para, const PagePosition* linePosition)
{
    const PagePosition& top = para->biTopPosition;
    if (top.lpPage == linePosition->lpPage && top.lpColumn == linePosition->lpColumn)
        return top.lpPageYTwips;
    for (const TextLine& tl : para->biParaLines)
        if (tl.tlTopPosition.lpPage == linePosition->lpPage &&
            tl.tlTopPosition.lpColumn == linePosition->lpColumn)
            return std::min(tl.tlTopPosition.lpPageYTwips, linePosition->lpPageYTwips);
    return linePosition->lpPageYTwips;
}

int docShapeFarOut(double twips)
{
    return utilClampTwips(twips);
}

// The distance between two edges.
static int span(int32_t a, int32_t b)
{
    int64_t d = static_cast<int64_t>(a) - b;
    return docShapeFarOut(d < 0 ? -d : d);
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
        anchor = paragraphTopIn(para, linePosition);
        break;
    }
    int64_t y0 = std::min(ds->dsTop, ds->dsBottom), y1 = std::max(ds->dsTop, ds->dsBottom);
    int64_t height = y1 - y0;
    int64_t y = std::max<int64_t>(0, anchor + y0);
    if (by == 2 || by == 3)
    {
        // One that moves with its text stays on the sheet: near the page's
        // foot it rises until its bottom meets the sheet's edge.
        const DocTreeItem* sect = docItemSection(const_cast<DocTreeItem*>(para));
        int sheetBottom = sect ? sect->biSectProperties->spGeometry.dgPageHighTwips : 0;
        if (sheetBottom > 0 && y + height > sheetBottom)
            y = std::max<int64_t>(0, sheetBottom - height);
    }
    *top = docShapeFarOut(y);
    *bottom = docShapeFarOut(y + height);
}

void docShapePosition(Rect* rect, const DocShape* ds, const DocTreeItem* para,
                      const PagePosition* linePosition, const ParaGeometry* pg, int x)
{
    docShapeVerticalPosition(&rect->rectY0, &rect->rectY1, ds, para, linePosition, pg);
    int bx = anchorKind(ds, ds->dsHorizontalRef, "posrelh");
    int anchor = pg->pgFrameRect.rectX0;
    if (bx == 0)
        anchor = pg->pgMarginX0Twips; // in a section of columns, not the column's
    else if (bx == 1)
        anchor = 0;
    else if (bx == 3)
        anchor = x;
    else if (bx < 0 || bx > 3)
        APP_LOG(bx);
    rect->rectX0 = docShapeFarOut(static_cast<double>(anchor) + std::min(ds->dsLeft, ds->dsRight));
    rect->rectX1 = docShapeFarOut(static_cast<double>(anchor) + std::max(ds->dsLeft, ds->dsRight));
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
        // Only a shape the text goes on below (wrapping top and bottom)
        // takes room from the text: the office suite lets one the text runs
        // through or beside reach past the page's text area rather than move
        // its paragraph to the next page.
        if (!ds || ds->dsInLine || ds->dsWrap != 1)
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

namespace
{

// A shape the text keeps clear of, with its wrap distances around it.
struct Obstacle
{
    Rect rect;
    int wrap; // 1 top and bottom; 2 or 4 beside it
    int side; // 0 both sides, 1 the left only, 2 the right only, 3 the wider one
    // Tight wrapping around a wrap polygon: its corners on the page, and the
    // wrap distances at its sides (the rectangle includes them).
    std::vector<ShapePoint> outline;
    int distLeft = 0, distRight = 0;
};

// The office suite leaves a side of a shape narrower than this empty.
const int kNarrowestSide = 1134;
// Without the line's height yet: a line overlaps a shape when its top lies
// above the shape's bottom and a short line would reach the top.
const int kLineReach = 240;

bool keepsTextClear(const DocShape* ds)
{
    return ds && !ds->dsInLine && (ds->dsWrap == 1 || ds->dsWrap == 2 || ds->dsWrap == 4);
}

void addObstacle(std::vector<Obstacle>* obstacles, const DocShape* ds, const Rect& at)
{
    Obstacle o;
    o.rect = at;
    o.wrap = ds->dsWrap;
    o.side = ds->dsWrapSide;
    // The corners of the wrap polygon are in 21600ths of the rectangle. The
    // office suite wraps a picture to it, a drawn shape to its own outline.
    if (ds->dsWrap == 4 && ds->dsShapeType == SHPtyPICTURE_FRAME && ds->dsWrapPolygon.size() >= 3)
        for (const ShapePoint& sp : ds->dsWrapPolygon)
            o.outline.push_back(ShapePoint{
                static_cast<int32_t>(at.rectX0 + static_cast<int64_t>(sp.x) *
                                                     (at.rectX1 - at.rectX0) / 21600),
                static_cast<int32_t>(at.rectY0 + static_cast<int64_t>(sp.y) *
                                                     (at.rectY1 - at.rectY0) / 21600)});
    o.distLeft = docShapeGetProperty(ds, "dxWrapDistLeft") / 635;
    o.distRight = docShapeGetProperty(ds, "dxWrapDistRight") / 635;
    o.rect.rectX0 -= o.distLeft;
    o.rect.rectX1 += o.distRight;
    o.rect.rectY0 -= docShapeGetProperty(ds, "dyWrapDistTop") / 635;
    o.rect.rectY1 += docShapeGetProperty(ds, "dyWrapDistBottom") / 635;
    obstacles->push_back(o);
}

// The paragraph before bi in the order of the text, or NULL.
const DocTreeItem* previousParagraph(const DocTreeItem* bi)
{
    while (true)
    {
        while (bi->biParent && bi->biNumberInParent == 0)
            bi = bi->biParent;
        if (!bi->biParent)
            return nullptr;
        bi = bi->biParent->biChildren[bi->biNumberInParent - 1];
        while (bi->biLevel != DOClevPARA && !bi->biChildren.empty())
            bi = bi->biChildren.back();
        if (bi->biLevel == DOClevPARA)
            return bi;
    }
}

// The paragraph after bi in the order of the text, or NULL.
const DocTreeItem* nextParagraph(const DocTreeItem* bi)
{
    while (true)
    {
        while (bi->biParent &&
               bi->biNumberInParent + 1 >= static_cast<int>(bi->biParent->biChildren.size()))
            bi = bi->biParent;
        if (!bi->biParent)
            return nullptr;
        bi = bi->biParent->biChildren[bi->biNumberInParent + 1];
        while (bi->biLevel != DOClevPARA && !bi->biChildren.empty())
            bi = bi->biChildren.front();
        if (bi->biLevel == DOClevPARA)
            return bi;
    }
}

// A shape placed from the page or its margin stands where it says whatever
// line anchors it: beside lines of the paragraphs above its own too.
bool placedOnPage(const DocShape* ds)
{
    int by = anchorKind(ds, ds->dsVerticalRef, "posrelv");
    return keepsTextClear(ds) && (by == 0 || by == 1);
}

// The shapes of the lines of a paragraph in a column of a page that
// keep text clear and, when onPageOnly, stand where the page puts them.
void addShapesOfLines(std::vector<Obstacle>* obstacles, const DocTreeItem* para,
                      const PagePosition* lp, const ParaGeometry* pg, bool onPageOnly)
{
    for (const TextLine& tl : para->biParaLines)
    {
        if (tl.tlTopPosition.lpPage != lp->lpPage || tl.tlTopPosition.lpColumn != lp->lpColumn)
            continue;
        for (int p = tl.tlFirstParticule; p < tl.tlFirstParticule + tl.tlParticuleCount; p++)
        {
            if (para->biParaParticules[p].tpKind != DOCkindSHAPE)
                continue;
            const DocShape* ds = docParticuleShape(para, p);
            if (!keepsTextClear(ds) || (onPageOnly && !placedOnPage(ds)))
                continue;
            Rect r;
            docShapePosition(&r, ds, para, &tl.tlTopPosition, pg,
                             para->biParaParticules[p].tpLayoutData);
            addObstacle(obstacles, ds, r);
        }
    }
}

// The shapes that keep the text of a line at lp clear: those of its own
// paragraph, those anchored in earlier lines of the same column, which
// stand where their lines put them whatever paragraph follows, and those
// placed from the page in later paragraphs laid on the page already (when
// the page is laid again for them).
void collectObstacles(std::vector<Obstacle>* obstacles, const DocTreeItem* para, int part,
                      const PagePosition* lp, const ParaGeometry* pg)
{
    // A shape of the paragraph stands on the page and in the column of the
    // line that anchors it: one laid out already, or this one (or a later).
    int n = para->biParaShapes.empty() ? 0 : static_cast<int>(para->biParaParticules.size());
    for (int q = 0; q < n; q++)
    {
        if (para->biParaParticules[q].tpKind != DOCkindSHAPE)
            continue;
        const DocShape* ds = docParticuleShape(para, q);
        if (!keepsTextClear(ds) || anchorKind(ds, ds->dsVerticalRef, "posrelv") == 3)
            continue; // one that moves with its own line stands beside no other
        PagePosition anchorAt = *lp;
        int x = pg->pgTextStartTwips;
        if (q < part)
        {
            for (const TextLine& tl : para->biParaLines)
                if (tl.tlFirstParticule <= q && q < tl.tlFirstParticule + tl.tlParticuleCount)
                {
                    anchorAt = tl.tlTopPosition;
                    x = para->biParaParticules[q].tpLayoutData;
                    break;
                }
            if (anchorAt.lpPage != lp->lpPage || anchorAt.lpColumn != lp->lpColumn)
                continue;
        }
        Rect r;
        docShapePosition(&r, ds, para, &anchorAt, pg, x);
        addObstacle(obstacles, ds, r);
    }
    // Text in table cells and in headers or notes keeps to its own frame.
    if (para->biInExternalItem != DOCinBODY || para->biParaProperties.ppInTable)
        return;
    for (const DocTreeItem* prev = previousParagraph(para); prev; prev = previousParagraph(prev))
    {
        if (prev->biParaLines.empty())
            continue;
        if (prev->biParaLines.back().tlTopPosition.lpPage < lp->lpPage)
            break;
        if (prev->biParaShapes.empty() || prev->biParaProperties.ppInTable)
            continue;
        addShapesOfLines(obstacles, prev, lp, pg, false);
    }
    for (const DocTreeItem* next = nextParagraph(para); next; next = nextParagraph(next))
    {
        if (next->biParaLines.empty() || next->biParaLines.front().tlTopPosition.lpPage > lp->lpPage)
            break;
        if (next->biParaShapes.empty() || next->biParaProperties.ppInTable)
            continue;
        addShapesOfLines(obstacles, next, lp, pg, true);
    }
}

// A shape as a line at y meets it: around a wrap polygon, only as wide as
// the polygon is where the line runs (none where it misses the polygon).
Obstacle atLine(const Obstacle& o, int y)
{
    if (o.outline.empty())
        return o;
    Obstacle b = o;
    b.outline.clear();
    const int y0 = y, y1 = y + kLineReach;
    int x0 = INT_MAX, x1 = INT_MIN;
    for (size_t i = 0; i + 1 < o.outline.size(); i++)
    {
        ShapePoint a = o.outline[i], c = o.outline[i + 1];
        if (a.y > c.y)
            std::swap(a, c);
        if (c.y < y0 || a.y > y1)
            continue;
        // The part of the edge within the line's height.
        auto xAt = [&](int yy) {
            return c.y == a.y ? a.x
                              : static_cast<int>(a.x + static_cast<int64_t>(c.x - a.x) *
                                                           (yy - a.y) / (c.y - a.y));
        };
        int from = xAt(std::max(a.y, y0)), to = xAt(std::min(c.y, y1));
        if (c.y == a.y)
            to = c.x;
        x0 = std::min({x0, from, to});
        x1 = std::max({x1, from, to});
    }
    if (x0 > x1)
    {
        b.rect.rectY0 = b.rect.rectY1 = y - 1; // beside no line here
        return b;
    }
    b.rect.rectX0 = x0 - o.distLeft;
    b.rect.rectX1 = x1 + o.distRight;
    return b;
}

bool besideLine(const Obstacle& o, int y, const ParaGeometry* pg)
{
    return o.rect.rectY1 > y && o.rect.rectY0 < y + kLineReach &&
           o.rect.rectX1 > pg->pgTextStartTwips && o.rect.rectX0 < pg->pgRightLimitTwips;
}

// Which sides of the shape the line's text takes: 1 left, 2 right, 3 both,
// 0 none (the line goes below the shape).
int sidesTaken(const Obstacle& o, const ParaGeometry* pg)
{
    int leftRoom = o.rect.rectX0 - std::max(pg->pgTextStartTwips, pg->pgFirstLineStartTwips);
    int rightRoom = pg->pgRightLimitTwips - o.rect.rectX1;
    int left = leftRoom >= kNarrowestSide, right = rightRoom >= kNarrowestSide;
    if (o.wrap == 1)
        return 0;
    switch (o.side)
    {
    case 1:
        return left ? 1 : 0;
    case 2:
        return right ? 2 : 0;
    case 3:
        if (!left && !right)
            return 0;
        return leftRoom >= rightRoom ? 1 : 2;
    default:
        return left * 1 + right * 2;
    }
}

} // namespace

int docLayoutWrapAroundShapes(ParaGeometry* narrowed, const DocTreeItem* para, int part,
                              PagePosition* lp, const ParaGeometry* pg)
{
    *narrowed = *pg;
    std::vector<Obstacle> obstacles;
    collectObstacles(&obstacles, para, part, lp, pg);
    if (obstacles.empty())
        return 0;
    // A line goes below every shape that leaves it no side; below one it
    // may meet the next.
    int changed = 0;
    for (bool moved = true; moved;)
    {
        moved = false;
        for (const Obstacle& shape : obstacles)
            if (Obstacle o = atLine(shape, lp->lpPageYTwips);
                besideLine(o, lp->lpPageYTwips, pg) && sidesTaken(o, pg) == 0)
            {
                lp->lpPageYTwips = o.rect.rectY1;
                lp->lpAtTopOfColumn = 0;
                moved = true;
                changed = 1;
            }
    }
    for (const Obstacle& shape : obstacles)
    {
        Obstacle o = atLine(shape, lp->lpPageYTwips);
        if (!besideLine(o, lp->lpPageYTwips, pg))
            continue;
        int sides = sidesTaken(o, narrowed);
        if (sides == 3 && narrowed->pgHoleX1Twips > narrowed->pgHoleX0Twips)
            sides = o.rect.rectX0 - narrowed->pgTextStartTwips >=
                            narrowed->pgRightLimitTwips - o.rect.rectX1
                        ? 1
                        : 2; // one hole to a line: the wider side of a second shape
        if (sides == 3)
        {
            narrowed->pgHoleX0Twips = o.rect.rectX0;
            narrowed->pgHoleX1Twips = o.rect.rectX1;
        }
        else if (sides == 2)
        {
            narrowed->pgTextStartTwips = std::max(narrowed->pgTextStartTwips, o.rect.rectX1);
            narrowed->pgFirstLineStartTwips =
                std::max(narrowed->pgFirstLineStartTwips, o.rect.rectX1);
        }
        else if (sides == 1)
            narrowed->pgRightLimitTwips = std::min(narrowed->pgRightLimitTwips, o.rect.rectX0);
        changed = 1;
    }
    // A hole that the narrowing left outside the line is none.
    if (narrowed->pgHoleX0Twips <= narrowed->pgTextStartTwips ||
        narrowed->pgHoleX1Twips >= narrowed->pgRightLimitTwips)
        narrowed->pgHoleX0Twips = narrowed->pgHoleX1Twips = 0;
    return changed;
}

namespace
{

// The child of the section that holds bi, or -1.
int childOfSection(const DocTreeItem* bi, const DocTreeItem* sectBi)
{
    for (; bi && bi->biParent; bi = bi->biParent)
        if (bi->biParent == sectBi)
            return bi->biNumberInParent;
    return -1;
}

// The first child of sectBi to lay out again for the lines before para in
// the column of lp that stand beside the shape o: -1 for none.
int firstChildBeside(const Obstacle& o, const DocTreeItem* para, const DocTreeItem* sectBi,
                     const PagePosition* lp, const ParaGeometry* pg)
{
    int from = -1;
    for (const DocTreeItem* prev = previousParagraph(para); prev; prev = previousParagraph(prev))
    {
        if (prev->biParaLines.empty() ||
            docLayoutEarlierColumn(&prev->biParaLines.back().tlTopPosition, lp))
            break;
        int child = childOfSection(prev, sectBi);
        if (child < 0)
            break;
        if (prev->biParaProperties.ppInTable)
            continue; // text in table cells keeps to its cell
        for (const TextLine& tl : prev->biParaLines)
            if (tl.tlTopPosition.lpPage == lp->lpPage && tl.tlTopPosition.lpColumn == lp->lpColumn &&
                besideLine(atLine(o, tl.tlTopPosition.lpPageYTwips), tl.tlTopPosition.lpPageYTwips,
                           pg))
                from = child;
    }
    return from;
}

// The paragraphs of a child of a section that is no table row, in order.
void paragraphsOf(std::vector<DocTreeItem*>* out, DocTreeItem* bi)
{
    if (bi->biLevel == DOClevPARA)
        out->push_back(bi);
    else if (bi->biLevel != DOClevROW || !bi->biRowProperties->rpIsTableRow)
        for (DocTreeItem* child : bi->biChildren)
            paragraphsOf(out, child);
}

} // namespace

int docLayoutPageShapeRestart(DocTreeItem* sectBi, int i, DocBuffer* bd,
                              std::vector<const DocShape*>* seen)
{
    std::vector<DocTreeItem*> paras;
    paragraphsOf(&paras, sectBi->biChildren[i]);
    int from = -1;
    for (DocTreeItem* anchor : paras)
    {
        if (anchor->biParaShapes.empty())
            continue;
        for (const TextLine& line : anchor->biParaLines)
        {
            const PagePosition* lp = &line.tlTopPosition;
            for (int p = line.tlFirstParticule; p < line.tlFirstParticule + line.tlParticuleCount;
                 p++)
            {
                if (anchor->biParaParticules[p].tpKind != DOCkindSHAPE)
                    continue;
                const DocShape* ds = docParticuleShape(anchor, p);
                if (!placedOnPage(ds) || std::find(seen->begin(), seen->end(), ds) != seen->end())
                    continue;
                seen->push_back(ds);
                PageFrame bf;
                pageFrameInit(&bf);
                docPageFrameForItem(&bf, anchor, bd, lp->lpPage, lp->lpColumn);
                ParaGeometry pg;
                docLayoutParaGeometry(&pg, &bf, -1, -1, anchor);
                std::vector<Obstacle> obstacles;
                Rect r;
                docShapePosition(&r, ds, anchor, lp, &pg, anchor->biParaParticules[p].tpLayoutData);
                addObstacle(&obstacles, ds, r);
                int child = firstChildBeside(obstacles[0], anchor, sectBi, lp, &pg);
                if (child >= 0)
                    from = from < 0 ? child : std::min(from, child);
            }
        }
    }
    return from;
}

void docShapeTextRect(Rect* inner, const DocShape* ds, const Rect* box)
{
    const int emuPerTwip = 635;
    *inner = *box;
    inner->rectX0 += docShapeGetProperty(ds, "dxTextLeft") / emuPerTwip;
    inner->rectX1 -= docShapeGetProperty(ds, "dxTextRight") / emuPerTwip;
    inner->rectY0 += docShapeGetProperty(ds, "dyTextTop") / emuPerTwip;
    inner->rectY1 -= docShapeGetProperty(ds, "dyTextBottom") / emuPerTwip;
    if (inner->rectX1 < inner->rectX0)
        inner->rectX0 = inner->rectX1 = (box->rectX0 + box->rectX1) / 2;
    if (inner->rectY1 < inner->rectY0)
        inner->rectY0 = inner->rectY1 = (box->rectY0 + box->rectY1) / 2;
}
