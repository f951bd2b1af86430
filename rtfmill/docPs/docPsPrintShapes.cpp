// Drawing shapes: the shape's grid scaled to its rectangle, rotated and
// flipped as the shape says, its path from the ScrivelShapeToPs procedure
// set (or drawn here), its fill and line, arrow heads, and the picture of a
// picture frame.
#include "docPs/docPsPrint.h"

#include "Scrivel/docShape.h"
#include "appFrame/appWinMetaPs.h"
#include "appUtil/appLog.h"
#include "bitmap/bmeps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// One outline on a small integer grid, with y running down from the top left corner.
// docPsWriteShapeProcedures turns each row into a PostScript procedure centred on the grid's
// middle, and pathShape reads the same points again to aim arrow heads. A point may lie outside
// the grid: the tip of SP_WEDGE_RECT_CALLOUT is at y 5 in a grid 4 high, so it hangs a quarter of
// the height below the shape's rectangle.
struct ShapePath
{
    // SP_FLOW_CHART_OFF_PAGE_CONNECTOR has 32 characters and fills the array exactly with its
    // null; a longer name needs a longer array.
    char spName[33]; // in the row: the table needs no relocating at start
    // The extent that startTransform stretches to the shape's rectangle. Half of it is taken from
    // each point, so odd extents give halves: a grid 1 wide runs from -0.5 to 0.5.
    short spWide, spHigh;
    // A closed path ends in closepath and may be filled. An open one is never filled, and only an
    // open one gets arrow heads.
    short spClosed;
    // Must equal the number of points written in the row. The rest of the array is zero, so a
    // count too high would add lines to the grid's corner, and one too low would drop corners.
    short spCount;
    int spPoints[32][2];
};

// The paths of the procedure set, in the order they are written.
const ShapePath shapePaths[] = {
    {"SP_33", 1, 1, 0, 3, {{0, 0}, {1, 0}, {1, 1}}},
    {"SP_34", 2, 1, 0, 4, {{0, 0}, {1, 0}, {1, 1}, {2, 1}}},
    {"SP_LINE", 1, 1, 0, 2, {{0, 0}, {1, 1}}},
    {"SP_RECTANGLE", 1, 1, 1, 4, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    {"SP_DIAMOND", 2, 2, 1, 4, {{1, 0}, {2, 1}, {1, 2}, {0, 1}}},
    {"SP_ISOSCELES_TRIANGLE", 2, 2, 1, 3, {{1, 0}, {2, 2}, {0, 2}}},
    {"SP_RIGHT_TRIANGLE", 1, 1, 1, 3, {{0, 0}, {1, 1}, {0, 1}}},
    {"SP_PARALLELOGRAM", 4, 1, 1, 4, {{1, 0}, {4, 0}, {3, 1}, {0, 1}}},
    {"SP_TRAPEZOID", 4, 1, 1, 4, {{0, 0}, {4, 0}, {3, 1}, {1, 1}}},
    {"SP_HEXAGON", 4, 2, 1, 6, {{1, 0}, {3, 0}, {4, 1}, {3, 2}, {1, 2}, {0, 1}}},
    {"SP_OCTAGON", 4, 4, 1, 8, {{1, 0}, {3, 0}, {4, 1}, {4, 3}, {3, 4}, {1, 4}, {0, 3}, {0, 1}}},
    {"SP_PLUS_SIGN", 4, 4, 1, 12,
     {{1, 0}, {3, 0}, {3, 1}, {4, 1}, {4, 3}, {3, 3}, {3, 4}, {1, 4}, {1, 3}, {0, 3}, {0, 1},
      {1, 1}}},
    {"SP_ARROW", 4, 4, 1, 7, {{0, 1}, {3, 1}, {3, 0}, {4, 2}, {3, 4}, {3, 3}, {0, 3}}},
    {"SP_NOTCHED_RIGHT_ARROW", 8, 4, 1, 8,
     {{0, 1}, {6, 1}, {6, 0}, {8, 2}, {6, 4}, {6, 3}, {0, 3}, {1, 2}}},
    {"SP_HOME_PLATE", 4, 2, 1, 5, {{0, 0}, {3, 0}, {4, 1}, {3, 2}, {0, 2}}},
    {"SP_CHEVRON", 4, 4, 1, 6, {{0, 0}, {3, 0}, {4, 2}, {3, 4}, {0, 4}, {1, 2}}},
    {"SP_LEFT_ARROW", 4, 4, 1, 7, {{1, 0}, {1, 1}, {4, 1}, {4, 3}, {1, 3}, {1, 4}, {0, 2}}},
    {"SP_RIGHT_ARROW_CALLOUT", 15, 30, 1, 11,
     {{0, 0}, {10, 0}, {10, 12}, {12, 12}, {12, 10}, {15, 15}, {12, 20}, {12, 18}, {10, 18},
      {10, 30}, {0, 30}}},
    {"SP_LEFT_ARROW_CALLOUT", 15, 30, 1, 11,
     {{5, 0}, {15, 0}, {15, 30}, {5, 30}, {5, 18}, {3, 18}, {3, 20}, {0, 15}, {3, 10}, {3, 12},
      {5, 12}}},
    {"SP_UP_ARROW_CALLOUT", 30, 15, 1, 11,
     {{15, 0}, {20, 3}, {18, 3}, {18, 5}, {30, 5}, {30, 15}, {0, 15}, {0, 5}, {12, 5}, {12, 3},
      {10, 3}}},
    {"SP_LEFT_RIGHT_ARROW_CALLOUT", 60, 30, 1, 18,
     {{15, 0}, {45, 0}, {45, 12}, {48, 12}, {48, 10}, {60, 15}, {48, 20}, {48, 18}, {45, 18},
      {45, 30}, {15, 30}, {15, 18}, {12, 18}, {12, 20}, {0, 15}, {12, 10}, {12, 12}, {15, 12}}},
    {"SP_UP_DOWN_ARROW_CALLOUT", 30, 60, 1, 18,
     {{15, 0}, {20, 12}, {18, 12}, {18, 15}, {30, 15}, {30, 45}, {18, 45}, {18, 48}, {20, 48},
      {15, 60}, {10, 48}, {12, 48}, {12, 45}, {0, 45}, {0, 15}, {12, 15}, {12, 12}, {10, 12}}},
    {"SP_DOWN_ARROW_CALLOUT", 30, 15, 1, 11,
     {{0, 0}, {30, 0}, {30, 10}, {18, 10}, {18, 12}, {20, 12}, {15, 15}, {10, 12}, {12, 12},
      {12, 10}, {0, 10}}},
    {"SP_QUAD_ARROW_CALLOUT", 16, 16, 1, 32,
     {{8, 0},   {10, 2},  {9, 2},   {9, 4},  {12, 4}, {12, 7}, {14, 7}, {14, 6},
      {16, 8},  {14, 10}, {14, 9},  {12, 9}, {12, 12}, {9, 12}, {9, 14}, {10, 14},
      {8, 16},  {6, 14},  {7, 14},  {7, 12}, {4, 12}, {4, 9},  {2, 9},  {2, 10},
      {0, 8},   {2, 6},   {2, 7},   {4, 7},  {4, 4},  {7, 4},  {7, 2},  {6, 2}}},
    {"SP_LEFT_RIGHT_ARROW", 4, 4, 1, 10,
     {{1, 1}, {3, 1}, {3, 0}, {4, 2}, {3, 4}, {3, 3}, {1, 3}, {1, 4}, {0, 2}, {1, 0}}},
    {"SP_UP_ARROW", 4, 4, 1, 7, {{2, 0}, {4, 1}, {3, 1}, {3, 4}, {1, 4}, {1, 1}, {0, 1}}},
    {"SP_DOWN_ARROW", 4, 4, 1, 7, {{1, 0}, {3, 0}, {3, 3}, {4, 3}, {2, 4}, {0, 3}, {1, 3}}},
    {"SP_UP_DOWN_ARROW", 4, 4, 1, 10,
     {{2, 0}, {4, 1}, {3, 1}, {3, 3}, {4, 3}, {2, 4}, {0, 3}, {1, 3}, {1, 1}, {0, 1}}},
    {"SP_QUAD_ARROW", 30, 30, 1, 24,
     {{15, 0},  {20, 6},  {18, 6},  {18, 12}, {24, 12}, {24, 10}, {30, 15}, {24, 20},
      {24, 18}, {18, 18}, {18, 24}, {20, 24}, {15, 30}, {10, 24}, {12, 24}, {12, 18},
      {6, 18},  {6, 20},  {0, 15},  {6, 10},  {6, 12},  {12, 12}, {12, 6},  {10, 6}}},
    {"SP_LEFT_RIGHT_UP_ARROW", 30, 8, 1, 17,
     {{15, 0}, {20, 3}, {18, 3}, {18, 5}, {24, 5}, {24, 4}, {30, 6}, {24, 8}, {24, 7}, {6, 7},
      {6, 8}, {0, 6}, {6, 4}, {6, 5}, {12, 5}, {12, 3}, {10, 3}}},
    {"SP_LEFT_UP_ARROW", 8, 8, 1, 12,
     {{6, 0}, {8, 3}, {7, 3}, {7, 7}, {3, 7}, {3, 8}, {0, 6}, {3, 4}, {3, 5}, {5, 5}, {5, 3},
      {4, 3}}},
    {"SP_BENT_UP_ARROW", 8, 3, 1, 9,
     {{6, 0}, {8, 1}, {7, 1}, {7, 3}, {0, 3}, {0, 2}, {5, 2}, {5, 1}, {4, 1}}},
    {"SP_PENTAGON", 10, 3, 1, 5, {{5, 0}, {10, 1}, {8, 3}, {2, 3}, {0, 1}}},
    {"SP_FLOW_CHART_PUNCHED_CARD", 4, 4, 1, 5, {{1, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 1}}},
    {"SP_FLOW_CHART_MANUAL_INPUT", 4, 4, 1, 4, {{4, 0}, {4, 4}, {0, 4}, {0, 1}}},
    {"SP_FLOW_CHART_OFF_PAGE_CONNECTOR", 4, 4, 1, 5, {{0, 0}, {4, 0}, {4, 3}, {2, 4}, {0, 3}}},
    {"SP_WEDGE_RECT_CALLOUT", 4, 4, 1, 7,
     {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 5}, {1, 4}, {0, 4}}},
    {"SP_STAR", 10, 10, 1, 10,
     {{5, 0}, {6, 4}, {10, 4}, {7, 6}, {8, 10}, {5, 7}, {2, 10}, {3, 6}, {0, 4}, {4, 4}}},
    {"SP_SEAL4", 10, 10, 1, 8, {{5, 0}, {6, 4}, {10, 5}, {6, 6}, {5, 10}, {4, 6}, {0, 5}, {4, 4}}},
    {"SP_FLOW_CHART_MERGE", 2, 2, 1, 3, {{0, 0}, {2, 0}, {1, 2}}},
};

const int shapePathCount = static_cast<int>(sizeof shapePaths / sizeof shapePaths[0]);

// Compares the names one after another; null when the table has no such row.
const ShapePath* pathNamed(const char* name)
{
    for (const ShapePath& sp : shapePaths)
        if (!strcmp(sp.spName, name))
            return &sp;
    return nullptr;
}

// The path procedure of each shape type drawn through one.
const char* pathOfType(int type)
{
    // Types with the same outline share a procedure. A type listed here never reaches the switch
    // in drawShape, and each name returned must have a row in shapePaths, because drawShape hands
    // the row found to pathShape without testing it for null.
    switch (type)
    {
    case 1: case 109: case 181: case 202: return "SP_RECTANGLE";
    case 4: case 110: return "SP_DIAMOND";
    case 5: case 127: return "SP_ISOSCELES_TRIANGLE";
    case 6: return "SP_RIGHT_TRIANGLE";
    case 7: case 111: return "SP_PARALLELOGRAM";
    case 8: case 119: return "SP_TRAPEZOID";
    case 9: case 117: return "SP_HEXAGON";
    case 10: return "SP_OCTAGON";
    case 11: return "SP_PLUS_SIGN";
    case 12: return "SP_STAR";
    case 13: return "SP_ARROW";
    case 15: return "SP_HOME_PLATE";
    case 20: case 32: return "SP_LINE";
    case 33: return "SP_33";
    case 34: return "SP_34";
    case 55: return "SP_CHEVRON";
    case 56: return "SP_PENTAGON";
    case 61: return "SP_WEDGE_RECT_CALLOUT";
    case 66: return "SP_LEFT_ARROW";
    case 67: return "SP_DOWN_ARROW";
    case 68: return "SP_UP_ARROW";
    case 69: return "SP_LEFT_RIGHT_ARROW";
    case 70: return "SP_UP_DOWN_ARROW";
    case 76: return "SP_QUAD_ARROW";
    case 77: return "SP_LEFT_ARROW_CALLOUT";
    case 78: return "SP_RIGHT_ARROW_CALLOUT";
    case 79: return "SP_UP_ARROW_CALLOUT";
    case 80: return "SP_DOWN_ARROW_CALLOUT";
    case 81: return "SP_LEFT_RIGHT_ARROW_CALLOUT";
    case 82: return "SP_UP_DOWN_ARROW_CALLOUT";
    case 83: return "SP_QUAD_ARROW_CALLOUT";
    case 89: return "SP_LEFT_UP_ARROW";
    case 90: return "SP_BENT_UP_ARROW";
    case 94: return "SP_NOTCHED_RIGHT_ARROW";
    case 118: return "SP_FLOW_CHART_MANUAL_INPUT";
    case 121: return "SP_FLOW_CHART_PUNCHED_CARD";
    case 128: return "SP_FLOW_CHART_MERGE";
    case 177: return "SP_FLOW_CHART_OFF_PAGE_CONNECTOR";
    case 182: return "SP_LEFT_RIGHT_UP_ARROW";
    case 187: return "SP_SEAL4";
    default: return nullptr;
    }
}

// What the drawing functions share for one shape. docPsDrawShape fills it with borrowed pointers,
// and startTransform then sets the matrix.
struct ShapeDraw
{
    DocPsPrinter* dpp;
    DrawingContext* dc;
    const DocShape* ds;
    const Rect* rect;
    // Stays set after endTransform has undone the matrix in the PostScript output: arrowHead still
    // needs it to find the line's ends on the page.
    AffineTransform at; // the grid to page twips
    SioOutputStream* sos;
};

// Maps a grid centred on 0,0 to the page: first the scaling, then the shape's own rotation and
// flips about its centre, last the move to the middle of the rectangle. With a 4 by 2 grid and a
// rectangle from 1000,500 to 3000,1500, the scale is 500 both ways and an unrotated corner -2,-1
// lands on 1000,500. The gsave written here stays open until endTransform.
void startTransform(ShapeDraw* sd, double gridWide, double gridHigh)
{
    const Rect* r = sd->rect;
    // In floating point: a group's child may lie anywhere.
    double w = static_cast<double>(r->rectX1) - r->rectX0;
    double h = static_cast<double>(r->rectY1) - r->rectY0;
    AffineTransform scale, place, move;
    // A side of zero length is scaled by 1, as a factor of 0 would make a matrix that cannot be
    // inverted. SP_LINE in a rectangle 2000 wide and 0 high so runs from -1000,-0.5 to 1000,0.5
    // about the centre.
    affineScale(&scale, w != 0 && gridWide != 0 ? w / gridWide : 1,
                h != 0 && gridHigh != 0 ? h / gridHigh : 1);
    docShapeAffine(&place, sd->ds);
    affineTranslation(&move, (static_cast<double>(r->rectX0) + r->rectX1) / 2,
                      (static_cast<double>(r->rectY0) + r->rectY1) / 2);
    affineCompose(&sd->at, &place, &scale);
    // The matrix is operand and result at once, so affineCompose has to cope with that. The move
    // comes last because it is in page twips and must be neither scaled nor turned.
    affineCompose(&sd->at, &move, &sd->at);
    sioOutputPutString("gsave ", sd->sos);
    psWriteMatrix(sd->sos, &sd->at);
    sioOutputPrintf(sd->sos, " concat %%{>\n");
}

void endTransform(ShapeDraw* sd)
{
    sioOutputPrintf(sd->sos, "grestore %% <}\n");
    // The grestore brought back the colour from before the shape, so the colour remembered in the
    // drawing context may no longer be the one in force. Without this the next text or rule could
    // skip setting its colour.
    sd->dc->dcCurrentColorValid = 0;
}

// Tells whether the shape is filled and, if so, has already made the fill colour current. Callers
// fill before they call lineStyle, which replaces that colour.
int filled(ShapeDraw* sd)
{
    if (!docShapeGetProperty(sd->ds, "fFilled"))
        return 0;
    RGBColor c = docShapeGetColor(sd->ds, "fillColor");
    docDrawSetColorRgb(sd->dc, sd->dpp, c.r, c.g, c.b);
    return 1;
}

// Sets the line's colour, width and dashes; whether the shape has a line.
int lineStyle(ShapeDraw* sd, int transformed)
{
    if (!docShapeGetProperty(sd->ds, "fLine"))
        return 0;
    RGBColor c = docShapeGetColor(sd->ds, "lineColor");
    docDrawSetColorRgb(sd->dc, sd->dpp, c.r, c.g, c.b);
    double w = docShapeGetProperty(sd->ds, "lineWidth") / 635;
    // After the concat PostScript reads a line width in grid units, so the width in twips is
    // divided by a factor taken from the matrix. Arrow heads are drawn outside the shape's matrix
    // and pass 0 to keep twips.
    if (transformed)
    {
        const AffineTransform* at = &sd->at;
        double fac = std::sqrt((at->atXX + at->atYX) * (at->atXX + at->atYX) +
                               (at->atXY + at->atYY) * (at->atXY + at->atYY));
        // Only a matrix that flattens the grid gives 0 here. A very thin line then takes the place
        // of a division by zero.
        if (fac == 0)
        {
            APP_LOG(fac);
            w = 0.001;
        }
        else
            w /= fac;
    }
    SioOutputStream* sos = sd->sos;
    sioOutputPrintf(sos, "%g setlinewidth\n", w);
    int dashing = docShapeGetProperty(sd->ds, "lineDashing");
    switch (dashing)
    {
    case 0:
        sioOutputPutString("[] 0 setdash\n", sos);
        break;
    case 1: case 7: case 8:
        sioOutputPrintf(sos, "[%g %g] 0 setdash\n", 6 * w, 4 * w);
        break;
    case 2: case 6:
        sioOutputPrintf(sos, "[%g %g] 0 setdash\n", w, 2 * w);
        break;
    case 3: case 9: case 10:
        sioOutputPrintf(sos, "[%g %g %g %g] 0 setdash\n", 6 * w, 2 * w, w, 2 * w);
        break;
    case 4: case 11:
        sioOutputPrintf(sos, "[%g %g %g %g %g %g] 0 setdash\n", 6 * w, 2 * w, w, 2 * w, w, 2 * w);
        break;
    // An unknown style is logged and drawn solid. Setting the empty pattern matters, since an
    // earlier pattern would otherwise stay in force.
    default:
        APP_LOG(dashing);
        sioOutputPutString("[] 0 setdash\n", sos);
        break;
    }
    return 1;
}

// Draws a head with its tip at the origin and its body along negative x, turned to the direction
// of the line's last stretch. Both points are given in the centred grid and taken to the page
// here, so a stretched grid changes the angle but never distorts the head. It has to be called
// after endTransform, when page twips are in force again.
void arrowHead(ShapeDraw* sd, const ShapeArrow* sa, double tipX, double tipY, double prevX,
               double prevY)
{
    SioOutputStream* sos = sd->sos;
    double x1 = affineX(&sd->at, tipX, tipY), y1 = affineY(&sd->at, tipX, tipY);
    double x0 = affineX(&sd->at, prevX, prevY), y0 = affineY(&sd->at, prevX, prevY);
    AffineTransform turn, move, head;
    // The angle is measured on the page, after scaling, rotation and flips: a stretch from 100,100
    // to 100,500 gives atan2(400, 0), a quarter turn.
    affineRotation(&turn, std::atan2(y1 - y0, x1 - x0));
    affineTranslation(&move, x1, y1);
    affineCompose(&head, &move, &turn);
    sioOutputPutString("gsave ", sos);
    psWriteMatrix(sos, &head);
    sioOutputPrintf(sos, " concat %% arrow\n");
    int length, notch, halfWidth;
    docShapeArrowSize(&length, &notch, &halfWidth, sa);
    int l = length, n = notch, w = halfWidth;
    switch (sa->saArrowHead)
    {
    case 0:
        break;
    case 1:
        // With length 60 and half width 30 the corners are 0,0, then -60,-30, then -60,30.
        sioOutputPrintf(sos, "0 0 bp %d %d rl %d %d rl closepath fill\n", -l, -w, 0, 2 * w);
        break;
    case 2:
        // The corners are the tip, then -n,w, then -l,0 on the axis, then -n,-w.
        sioOutputPrintf(sos, "0 0 bp %d %d rl %d %d rl %d %d rl closepath fill\n", -n, w, n - l,
                        -w, l - n, -w);
        break;
    case 3:
        // A diamond that lies wholly behind the tip: length 60 and half width 30 give 0,0, then
        // -30,30, then -60,0, then -30,-30.
        sioOutputPrintf(sos, "0 0 bp %d %d rl %d %d rl %d %d rl %d %d rl closepath fill\n", -l / 2,
                        w, -l / 2, -w, l / 2, -w, l / 2, w);
        break;
    case 4:
        sioOutputPrintf(sos, "newpath %d %d %d 0 360 arc closepath fill\n", -l / 2, 0, -l / 2);
        break;
    case 5:
        // This head is two stroked lines meeting at the tip. The dash pattern of the shape's line
        // is cleared first, or it would break up the short strokes.
        sioOutputPrintf(sos, "[] 0 setdash\n%d %d bp %d %d rl %d %d rl stroke\n", -l, w, l, -w, -l,
                        -w);
        break;
    default:
        APP_LOG(sa->saArrowHead);
        break;
    }
    // The colour was set before this function's gsave, so it outlives the grestore and the colour
    // remembered in the drawing context still holds.
    sioOutputPutString("grestore\n", sos);
}

// A named path of the procedure set: fill, line and arrow heads.
void pathShape(ShapeDraw* sd, const ShapePath* sp)
{
    startTransform(sd, sp->spWide, sp->spHigh);
    sioOutputPrintf(sd->sos, "%s\n", sp->spName);
    // The fill uses up the current path. The gsave and grestore around it keep the path for the
    // stroke that follows.
    if (sp->spClosed && filled(sd))
        sioOutputPutString("gsave fill grestore\n", sd->sos);
    if (lineStyle(sd, 1))
        sioOutputPutString("stroke\n", sd->sos);
    endTransform(sd);
    // Each head needs a tip and the point next to it, hence at least two points.
    if (sp->spClosed || sp->spCount < 2)
        return;
    // The table holds points counted from the corner, while the matrix expects them counted from
    // the centre, as the procedures write them. SP_34 on its 2 by 1 grid ends at 1,0.5 after
    // 0,0.5, so its end head points along x.
    double hw = sp->spWide / 2.0, hh = sp->spHigh / 2.0;
    ShapeArrow start = docShapeGetArrow(sd->ds, 0), end = docShapeGetArrow(sd->ds, 1);
    int last = sp->spCount - 1;
    if (start.saArrowHead)
    {
        // The grestore in endTransform dropped the line's colour, width and dashes. They are set
        // again, now in page twips.
        lineStyle(sd, 0);
        arrowHead(sd, &start, sp->spPoints[0][0] - hw, sp->spPoints[0][1] - hh,
                  sp->spPoints[1][0] - hw, sp->spPoints[1][1] - hh);
    }
    if (end.saArrowHead)
    {
        lineStyle(sd, 0);
        arrowHead(sd, &end, sp->spPoints[last][0] - hw, sp->spPoints[last][1] - hh,
                  sp->spPoints[last - 1][0] - hw, sp->spPoints[last - 1][1] - hh);
    }
}

// The differences between the points, eight to a line.
void writePoints(SioOutputStream* sos, const char* indent, const int (*points)[2], int count)
{
    // Points need no centring here, as a constant shift cancels in a difference: SP_RECTANGLE
    // gives 1 0, then 0 1, then -1 0. The side back to the start is left to closepath.
    for (int i = 1; i < count; i++)
    {
        sioOutputPrintf(sos, "%d %d rl", points[i][0] - points[i - 1][0],
                        points[i][1] - points[i - 1][1]);
        if (i % 8 == 0 || i == count - 1)
            sioOutputPrintf(sos, "\n%s", indent);
        else
            sioOutputPutString(" ", sos);
    }
}

// The picture of a picture frame, in the unit square of the grid.
int framePicture(ShapeDraw* sd)
{
    // The pixels are loaded into the shape's own picture object, which is otherwise constant, and
    // are released again below.
    InsertedObject* io = const_cast<InsertedObject*>(&sd->ds->dsPicture);
    if (docPsObjectBitmap(io, 1))
    {
        const DocShape* ds = sd->ds;
        APP_LOG(ds->dsPicture.ioKind);
        return -1;
    }
    const BitmapLayout* bd = &io->ioBitmap;
    PrintingState* ps = &sd->dpp->dppState;
    // With y running down, -0.5,0.5 is the lower left corner of the unit square. The height of -1
    // makes the picture rise from there to the top edge.
    sioOutputPutString("gsave -0.5 0.5 translate\n", sd->sos);
    int res = bmPsDrawImage(sd->sos, 1.0, -1.0, 0, 0, 0, 0, static_cast<int>(bd->bdPixelsWide),
                            static_cast<int>(bd->bdPixelsHigh), ps->psUsePostScriptFilters,
                            ps->psUseIndexedImages, bd, io->ioBitmapBuffer);
    sioOutputPutString("grestore\n", sd->sos);
    // Released whether or not the drawing worked, so pixels are held for one picture at a time.
    // The null pointer and the fresh layout leave the object empty rather than pointing at freed
    // memory.
    free(io->ioBitmapBuffer);
    io->ioBitmapBuffer = nullptr;
    bmLayoutClean(&io->ioBitmap);
    bmLayoutInit(&io->ioBitmap);
    if (res)
        APP_LOG_FAIL();
    return res;
}

// A can on a grid from -1 to 1. Each ellipse is a unit circle flattened to a third: the lid spans
// y -1 to -0.3333, the body runs from -0.6667 to 0.6667, and the half ellipse below it reaches
// down to 1. Pieces are joined without separators, hence the leading blanks.
const char* const canFilled[] = {
    "gsave 0 -0.6667 translate 1 0.3333 scale", " newpath 0 0 1 0 360 arc",
    " closepath fill grestore\n", "-1 -0.6667 2 1.3334 rectfill\n",
    "gsave 0  0.6667 translate 1 0.3333 scale", " newpath 0 0 1 0 180 arc",
    " closepath fill grestore\n"};
// The lid is a whole ellipse but the bottom only its lower half, so the hidden back edge is not
// drawn.
const char* const canLine[] = {
    "gsave 0 -0.6667 translate 1 0.3333 scale", " newpath 0 0 1 0 360 arc", " stroke grestore\n",
    "newpath -1 -0.6667 moveto", " 0 1.3334 rlineto stroke\n", "newpath  1 -0.6667 moveto",
    " 0 1.3334 rlineto stroke\n", "gsave 0  0.6667 translate 1 0.3333 scale",
    " newpath 0 0 1 0 180 arc", " stroke grestore\n"};
// Runs from -1,-1 by a quarter arc to 0,-0.75, straight down to 0,-0.25, out to the point at 1,0,
// and back the same way mirrored to -1,1.
const char* const brace[] = {
    "gsave 0 -0.75 translate 1 0.25 scale", " newpath -1 0 1 270 360 arc", " stroke grestore\n",
    "newpath 0 -0.75 moveto 0 0.5 rlineto stroke\n", "gsave 0 -0.25 translate 1 0.25 scale",
    " newpath  1 0 1  90 180 arc", " stroke grestore\n", "gsave 0  0.25 translate 1 0.25 scale",
    " newpath  1 0 1 180 270 arc", " stroke grestore\n",
    "newpath 0  0.25 moveto 0 0.5 rlineto stroke\n", "gsave 0  0.75 translate 1 0.25 scale",
    " newpath -1 0 1   0  90 arc", " stroke grestore\n"};

template <size_t N> void writePieces(SioOutputStream* sos, const char* const (&pieces)[N])
{
    for (const char* p : pieces)
        sioOutputPutString(p, sos);
}

// Types with a named procedure go to pathShape; the others build their path here. It returns 0 in
// every case, even for a picture that failed or an unknown type, so one bad shape does not stop
// the document.
int drawShape(ShapeDraw* sd)
{
    const DocShape* ds = sd->ds;
    SioOutputStream* sos = sd->sos;
    int type = ds->dsShapeType;
    if (const char* name = pathOfType(type))
    {
        pathShape(sd, pathNamed(name));
        return 0;
    }
    switch (type)
    {
    case SHPtyFREEFORM_OR_NON_AUTOSHAPE:
    {
        int n = static_cast<int>(ds->dsVertices.size());
        // Tested before startTransform, so that no gsave is left open.
        if (n < 2)
            return 0;
        // Vertices may be any 32-bit numbers: their steps are taken in 64 bits.
        const Rect* r = sd->rect;
        long w = static_cast<long>(r->rectX1) - r->rectX0, h = static_cast<long>(r->rectY1) - r->rectY0;
        // The grid is the rectangle's own size, which makes the scale 1: the vertices are already
        // in twips, counted from the rectangle's corner.
        startTransform(sd, w, h);
        sioOutputPrintf(sos, "%ld %ld bp ", ds->dsVertices[0].x - w / 2, ds->dsVertices[0].y - h / 2);
        for (int i = 1; i < n; i++)
        {
            sioOutputPrintf(sos, "%ld %ld rl",
                            static_cast<long>(ds->dsVertices[i].x) - ds->dsVertices[i - 1].x,
                            static_cast<long>(ds->dsVertices[i].y) - ds->dsVertices[i - 1].y);
            sioOutputPutString(i % 8 == 0 || i == n - 1 ? "\n  " : " ", sos);
        }
        // The closepath stands inside the gsave, so the fill is closed while the stroke follows
        // the vertices as they are and may stay open.
        if (filled(sd))
            sioOutputPutString("gsave closepath fill grestore\n", sos);
        if (lineStyle(sd, 1))
            sioOutputPutString("stroke\n", sos);
        endTransform(sd);
        return 0;
    }
    case 2:
    case 176:
        // The corner measure of 10 is an eighth of the grid and stretches with it: in a rectangle
        // of 1600 by 800 it becomes 200 across and 100 down.
        startTransform(sd, 80, 80);
        appMetaPsRoundRectanglePath(&sd->dpp->dppState, -40, -40, 40, 40, 10, 10, "closepath\n");
        if (filled(sd))
            sioOutputPutString("gsave fill grestore\n", sos);
        if (lineStyle(sd, 1))
            sioOutputPutString("stroke\n", sos);
        endTransform(sd);
        return 0;
    case 3:
    case 120:
    case 19:
        // On a 2 by 2 grid a circle of radius 1 just touches the rectangle's sides, and becomes an
        // ellipse when the rectangle is not square.
        startTransform(sd, 2, 2);
        sioOutputPutString(type == 19 ? "newpath -1 0 1 -90 0 arc\n" : "newpath 0 0 1 0 360 arc\n",
                           sos);
        if (filled(sd))
            sioOutputPutString("gsave fill grestore\n", sos);
        if (lineStyle(sd, 1))
            sioOutputPutString("stroke\n", sos);
        endTransform(sd);
        return 0;
    case 22:
    case 132:
        startTransform(sd, 2, 2);
        if (filled(sd))
            writePieces(sos, canFilled);
        if (lineStyle(sd, 1))
            writePieces(sos, canLine);
        endTransform(sd);
        return 0;
    case 41:
    case 178:
        startTransform(sd, 1, 1);
        if (filled(sd))
            sioOutputPutString("SP_RECTANGLE fill\n", sos);
        // The adjust values are fractions of the rectangle in 21600ths, moved to the centred grid:
        // 0 gives -0.5, 10800 gives 0 and 21600 gives 0.5. Larger or negative values put the
        // line's end outside the rectangle.
        if (lineStyle(sd, 1))
            sioOutputPrintf(sos, "newpath %g %g moveto %g %g lineto stroke\n",
                            docShapeGetProperty(ds, "adjustValue") / 21600.0 - 0.5,
                            docShapeGetProperty(ds, "adjust2Value") / 21600.0 - 0.5,
                            docShapeGetProperty(ds, "adjust3Value") / 21600.0 - 0.5,
                            docShapeGetProperty(ds, "adjust4Value") / 21600.0 - 0.5);
        endTransform(sd);
        return 0;
    case SHPtyPICTURE_FRAME:
        startTransform(sd, 1, 1);
        // The order is fill, picture, line: the fill shows only where the picture leaves it free,
        // and the frame's line lies on top.
        if (filled(sd))
            sioOutputPutString("SP_RECTANGLE fill\n", sos);
        if (ds->dsHasPicture)
        {
            framePicture(sd);
            // After a picture neither font nor colour is taken as known. This has to come before
            // lineStyle, which then sets the line's colour anew.
            sd->dc->dcCurrentFontValid = 0;
            sd->dc->dcCurrentColorValid = 0;
        }
        if (lineStyle(sd, 1))
            sioOutputPutString("SP_RECTANGLE stroke\n", sos);
        endTransform(sd);
        return 0;
    case 88:
        startTransform(sd, 2, 2);
        lineStyle(sd, 1);
        writePieces(sos, brace);
        endTransform(sd);
        return 0;
    default:
    {
        char scratch[24];
        const char* name = docShapeTypeString(type, scratch, sizeof scratch);
        APP_LOG(ds->dsShapeType, name);
        return 0;
    }
    }
}
} // namespace

// Has to be written before the first shape, as pathShape and some cases of drawShape call these
// procedures by name. SP_DIAMOND starts at 1,0 on a 2 by 2 grid, so it is written as a start at 0
// -1 and the steps 1 1, -1 1 and -1 -1.
void docPsWriteShapeProcedures(SioOutputStream* sos)
{
    sioOutputPrintf(sos, "%%%%BeginProcSet ScrivelShapeToPs 1.0 1\n");
    for (int i = 0; i < shapePathCount; i++)
    {
        const ShapePath* sp = &shapePaths[i];
        sioOutputPrintf(sos, "\n/%s\n  {\n", sp->spName);
        sioOutputPrintf(sos, "  %g %g bp ", sp->spPoints[0][0] - sp->spWide / 2.0,
                        sp->spPoints[0][1] - sp->spHigh / 2.0);
        writePoints(sos, "  ", sp->spPoints, sp->spCount);
        sioOutputPutString(sp->spClosed ? "closepath\n  } bind def\n" : "} bind def\n", sos);
    }
    sioOutputPrintf(sos, "\n%%%%EndProcSet\n\n");
}

// The untyped arguments must be a DocShape and, in through, the DocPsPrinter; both are cast
// without a check.
int docPsDrawShape(const Rect* twipsRect, int, const void* shape, DrawingContext* dc,
                   void* through)
{
    ShapeDraw sd;
    sd.dpp = static_cast<DocPsPrinter*>(through);
    sd.dc = dc;
    sd.ds = static_cast<const DocShape*>(shape);
    sd.rect = twipsRect;
    affineIdentity(&sd.at);
    sd.sos = sd.dpp->dppState.psOutput;
    int res = drawShape(&sd);
    // The page counts as marked even when the shape drew nothing.
    sd.dpp->dppState.psLastPageMarked = sd.dpp->dppState.psPagesPrinted;
    // No text size gives -1, so docPsShowText selects its CID font again instead of relying on the
    // one chosen before the shape.
    sd.dpp->dppCidSizeSelected = -1;
    return res;
}
