// Metafile pictures as PostScript: a drawer for the metafile play that writes
// PostScript through the printing state, the faces of a metafile's fonts, and
// the procedure set that the prolog carries.
#include "appFrame/appWinMetaPs.h"

#include "appFrame/appWinMeta.h"
#include "appFrame/appWinMetaRecord.h"
#include "appUtil/appLog.h"
#include "appUtil/utilMatchFont.h"
#include "bitmap/bmeps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The state of one play, reached by the drawer's functions through the context. It works in two
// modes: with pstl set it only collects typefaces, otherwise it writes PostScript to ps. The
// remembered colour, line and font spare repeated operators, and they hold only while nothing else
// changes the graphics state.
struct PsPlay
{
    PrintingState* ps;
    const PostScriptFontList* psfl;
    int useFilters;
    int indexedImages;
    // What was last written within this picture.
    int colorValid;
    // Meaningful only while colorValid is set; the line and font values depend on their own flags
    // in the same way.
    MetafileColor color;
    int lineValid;
    // The pen's own values, before any scaling or change of style.
    int lineStyle, lineWidth;
    int fontValid;
    TextAttribute font;
    int patternObject; // the pattern brush whose cell procedure is defined, -1 none
    // Listing the faces instead of drawing.
    PostScriptTypefaceList* pstl;
    const char* prefix;
    // The drawer's functions return nothing, so an error is noted here and turned into -1 after
    // the play.
    int failed;
};

// Holds only for a context that is played with psDrawer and a PsPlay as its data, as the two entry
// functions below arrange.
PsPlay* playOf(MetafileDeviceContext* dc)
{
    return static_cast<PsPlay*>(dc->dcDrawerData);
}

// For drawing only: when faces are listed, ps is null.
SioOutputStream* out(PsPlay* p)
{
    return p->ps->psOutput;
}

// Writes the colour only when it differs from the last one. Code that writes a grestore after a
// call of this must clear colorValid, or a needed colour would be left out.
void setColor(PsPlay* p, const MetafileColor& c)
{
    if (p->colorValid && p->color.red == c.red && p->color.green == c.green &&
        p->color.blue == c.blue)
        return;
    psSetRgbColor(p->ps, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    p->color = c;
    p->colorValid = 1;
}

void setLineStyle(PsPlay* p, MetafileDeviceContext* dc)
{
    const LogicalPen& pen = dc->dcPen;
    if (p->lineValid && p->lineStyle == pen.lpStyle && p->lineWidth == pen.lpWidth)
        return;
    static const char* const dashes[] = {"", "[60 40] 0 setdash\n", "[10 20] 0 setdash\n",
                                         "[60 20 10 20] 0 setdash\n",
                                         "[60 20 10 20 10 20] 0 setdash\n"};
    int style = pen.lpStyle;
    // Dashes are kept for thin pens only: style 1 with width 5 is drawn as a solid line, with
    // width 0 or 1 as a dashed one.
    if (style >= 1 && style <= 4 && pen.lpWidth > 1)
        style = 0;
    if (style == 0 || style == 6)
    {
        // The width goes through the vertical-independent x scale, and fabs drops the sign that a
        // mirrored mapping gives.
        int wide = static_cast<int>(fabs(mfScaleX(dc, pen.lpWidth)));
        sioOutputPrintf(out(p), "%d setlinewidth ", wide);
        sioOutputPutString("[] 0 setdash\n", out(p));
    }
    else if (style >= 1 && style <= 4)
    {
        sioOutputPutString("10 setlinewidth ", out(p));
        sioOutputPutString(dashes[style], out(p));
    }
    else
        return;
    // The pen's own style is remembered, not the local one that may have been changed to 0, since
    // the next call compares with the pen. A style that wrote nothing has returned already and
    // leaves the old values standing.
    p->lineStyle = pen.lpStyle;
    p->lineWidth = pen.lpWidth;
    p->lineValid = 1;
}

// Comes before the path is written, so the stroke operator can follow the path directly.
void strokePrep(PsPlay* p, MetafileDeviceContext* dc)
{
    setColor(p, dc->dcPen.lpColor);
    setLineStyle(p, dc);
}

// Paints the current path, which the caller has just written, with the pattern, the plain brush
// colour or a hatch. The pattern and hatch procedures restore the graphics state and leave the
// path standing; the next path starts with bp, which clears it.
void fillPath(PsPlay* p, MetafileDeviceContext* dc)
{
    if (dc->dcPatterned && dc->dcPatternObject >= 0 && dc->dcPatternObject < dc->dcObjectCount)
    {
        const MetafileObject* mfo = &dc->dcObjects[dc->dcPatternObject];
        // Successive fills with the same pattern object share one definition of the cell in the
        // output.
        if (p->patternObject != dc->dcPatternObject)
        {
            if (appMetaPsPatternProcedure(p->ps, &mfo->mfoPatternLayout, mfo->mfoPatternBuffer))
            {
                int ob = dc->dcPatternObject;
                APP_LOG(ob);
                p->failed = 1;
                return;
            }
            p->patternObject = dc->dcPatternObject;
        }
        sioOutputPutString("fill-pattern\n", out(p));
        return;
    }
    setColor(p, dc->dcBrush.lbColor);
    if (!dc->dcHatched)
    {
        sioOutputPutString("fill\n", out(p));
        return;
    }
    static const char* const hatches[] = {"fill-horizontal\n", "fill-vertical\n",
                                          "fill-fdiagonal\n",  "fill-bdiagonal\n",
                                          "fill-cross\n",      "fill-diagcross\n"};
    int hatch = dc->dcBrush.lbHatch;
    if (hatch >= 0 && hatch <= 5)
        sioOutputPutString(hatches[hatch], out(p));
    else
    {
        APP_LOG(dc->dcBrush.lbHatch);
        // An unknown hatch leaves a PostScript comment, and newpath drops the path that would
        // otherwise stay current.
        sioOutputPrintf(out(p), "%% HATCH %d !!!!!!!!!!!\n", hatch);
        sioOutputPutString("newpath\n", out(p));
    }
}

// Fills first and strokes second, so the outline lies on top. The path is written anew for the
// stroke because the fill operator uses it up.
void drawPath(MetafileDeviceContext* dc, const int* xy, int count, int close, int fill, int stroke)
{
    PsPlay* p = playOf(dc);
    // Listing faces needs no shapes. The test of count also protects the use of the first point
    // below.
    if (p->pstl || count < 1)
        return;
    if (fill && close)
    {
        appMetaPsPointPath(p->ps, xy, count, "closepath\n");
        fillPath(p, dc);
    }
    if (stroke)
    {
        strokePrep(p, dc);
        if (close)
        {
            // The outline is closed by repeating the first point, so a triangle is stroked as four
            // points without closepath.
            std::vector<int> closed(xy, xy + 2 * count);
            closed.push_back(xy[0]);
            closed.push_back(xy[1]);
            appMetaPsPointPath(p->ps, closed.data(), count + 1, nullptr);
        }
        else
            appMetaPsPointPath(p->ps, xy, count, nullptr);
        sioOutputPutString("stroke\n", out(p));
    }
}

// Draws a circle of radius rx around cx,0 under a matrix that scales y by ry / rx and moves it by
// cy. With rx 200, ry 100 and cy 300, the circle's point at y 200 lands at 200 * 0.5 + 300 = 400,
// which is cy + ry.
void drawEllipse(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry, int fill,
                 int stroke)
{
    PsPlay* p = playOf(dc);
    if (p->pstl || rx <= 0)
        return;
    sioOutputPrintf(out(p), "gsave [1 0 0 %g 0 %d] concat\n", ry / rx, static_cast<int>(cy));
    int x1 = static_cast<int>(cx + rx), c = static_cast<int>(cx), r = static_cast<int>(rx);
    if (fill)
    {
        // The path starts at the point of angle 0, where the arc begins, so that no joining line
        // appears.
        sioOutputPrintf(out(p), "%d 0 bp ", x1);
        sioOutputPrintf(out(p), "%d 0 %d 0 360 arc closepath\n", c, r);
        fillPath(p, dc);
    }
    if (stroke)
    {
        strokePrep(p, dc);
        sioOutputPrintf(out(p), "%d 0 bp ", x1);
        sioOutputPrintf(out(p), "%d 0 %d 0 360 arc stroke\n", c, r);
    }
    sioOutputPutString("grestore\n", out(p));
    // The graphics state comes back from before the picture's colour and line.
    p->colorValid = p->lineValid = 0;
}

// Works like drawEllipse, but with a negative y scale, so that PostScript's counter-clockwise
// angles look counter-clockwise although y grows downward. A start of a quarter turn gives y = rx
// before the matrix and cy - ry after it, the top of the ellipse.
void drawArc(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry, double start,
             double end, int kind)
{
    PsPlay* p = playOf(dc);
    if (p->pstl || rx <= 0)
        return;
    int stroke = dc->dcPenVisible;
    // Kind 0 is an open arc and is not filled, whatever the brush.
    int fill = kind != 0 && dc->dcFill;
    if (!stroke && !fill)
        return;
    // The angles arrive in radians, while the arc operator takes degrees.
    double a0 = start * 180 / M_PI, a1 = end * 180 / M_PI;
    int c = static_cast<int>(cx), r = static_cast<int>(rx);
    int sx = static_cast<int>(rx * cos(start) + cx), sy = static_cast<int>(rx * sin(start));
    sioOutputPrintf(out(p), "gsave [1 0 0 %g 0 %d] concat\n", -ry / rx, static_cast<int>(cy));
    if (fill)
    {
        sioOutputPrintf(out(p), "%d %d bp ", sx, sy);
        sioOutputPrintf(out(p), "%d 0 %d %f %f arc\n", c, r, a0, a1);
        // Kind 1 goes through the centre and gives a slice; the other filled kind runs straight
        // back to the start point.
        if (kind == 1)
            sioOutputPrintf(out(p), "%d  0 lineto ", c);
        sioOutputPrintf(out(p), "%d %d lineto closepath\n", sx, sy);
        fillPath(p, dc);
    }
    if (stroke)
    {
        strokePrep(p, dc);
        sioOutputPrintf(out(p), "%d %d bp ", sx, sy);
        if (kind == 0)
            sioOutputPrintf(out(p), "%d 0 %d %f %f arc stroke\n", c, r, a0, a1);
        else if (kind == 1)
        {
            sioOutputPrintf(out(p), "%d 0 %d %f %f arc ", c, r, a0, a1);
            sioOutputPrintf(out(p), "%d  0 lineto ", c);
            sioOutputPrintf(out(p), "%d %d lineto stroke\n", sx, sy);
        }
        else
            sioOutputPrintf(out(p), "%d 0 %d %f %f arc %d %d lineto stroke\n", c, r, a0, a1, sx, sy);
    }
    sioOutputPutString("grestore\n", out(p));
    // No font is selected between gsave and grestore here, so fontValid can stay. A pattern
    // definition also survives, because grestore does not undo dictionary entries.
    p->colorValid = p->lineValid = 0;
}

// The text attribute of the context's font, its size in twips of the frame.
void fontAttribute(TextAttribute* ta, MetafileDeviceContext* dc)
{
    const LogicalFont& lf = dc->dcFont;
    textAttributeInit(ta);
    ta->taFontNumber = static_cast<short>(lf.lfFontNumber);
    // The height may be negative, either by itself or through the mapping; only its amount counts.
    // Ten twips make a half point: 240 twips give 24 half points, a 12 point font.
    int twips = static_cast<int>(fabs(mfScaleY(dc, lf.lfHeight)));
    int halfPoints = (twips + 5) / 10;
    if (halfPoints < 1)
        halfPoints = 1;
    // The upper limit also comes before the cast to short below.
    if (halfPoints > TA_MAX_PROPERTY_VALUE)
        halfPoints = TA_MAX_PROPERTY_VALUE;
    ta->taFontSizeHalfPoints = static_cast<short>(halfPoints);
    ta->taFontIsBold = lf.lfWeight > 500;
    ta->taFontIsSlanted = lf.lfItalic != 0;
    ta->taTextIsUnderlined = lf.lfUnderline != 0;
}

// The PostScript face of the context's font, bound to a family first.
const AfmFontInfo* fontFace(int* encoding, TextAttribute* ta, MetafileDeviceContext* dc,
                            const PostScriptFontList* psfl)
{
    // On this return ta has not been initialised, so a caller must not read it when no face comes
    // back.
    if (!dc->dcHasFont || dc->dcFont.lfFontNumber < 0 ||
        dc->dcFont.lfFontNumber >= dc->dcFontList.dflFontCount)
        return nullptr;
    fontAttribute(ta, dc);
    DocFont* df = &dc->dcFontList.dflFonts[dc->dcFont.lfFontNumber];
    if (utilBindFontToPsFamily(df, &dc->dcFontList, psfl))
    {
        APP_LOG(ta->taFontNumber);
        return nullptr;
    }
    return utilAttributePsFace(encoding, &dc->dcFontList, psfl, ta);
}

// Either records the face for the typeface list or shows the string. When drawing, it first moves
// x and y from the metafile's reference point to the left end of the baseline, then selects font
// and colour, and last adds the underline.
void drawText(MetafileDeviceContext* dc, int x, int y, const char* bytes, int count)
{
    PsPlay* p = playOf(dc);
    TextAttribute ta;
    int encoding = -1;
    const AfmFontInfo* afi = fontFace(&encoding, &ta, dc, p->psfl);
    // This stands before the test for a missing face, so a font without a face is passed over in
    // the listing. Drawing skips such text too, without failing the play.
    if (p->pstl)
    {
        if (afi && psAddFaceUse(p->pstl, encoding, afi, &ta, p->prefix, 0))
        {
            APP_LOG(afi->afiFontName);
            p->failed = 1;
        }
        return;
    }
    if (!afi)
    {
        APP_LOG(afi);
        return;
    }
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    // Half points to twips, the unit of the output: 24 half points are 240.
    int size = 10 * ta.taFontSizeHalfPoints;
    Rect extents;
    // The width serves both the alignment and the underline. On failure it counts as 0, so the
    // text starts at its own x.
    int wide = psCalculateStringExtents(&extents, text, count, size, 0, encoding, afi);
    if (wide < 0)
        wide = 0;
    // Moves the start to the left for text that ends at x or is centred on it. With a width of 600
    // and x at 1000, value 2 starts at 400 and value 6 at 700.
    switch (dc->dcTextAlignment & 0x06)
    {
    case 2:
        x -= wide;
        break;
    case 6:
        x -= wide / 2;
        break;
    case 4:
        APP_LOG(dc->dcTextAlignment & 0x06);
        break;
    default:
        break;
    }
    // PostScript places text by its baseline. For value 0 the point is the top of the text, so the
    // ascender is added, as y grows downward: an ascender of 750 at size 240 moves y by 180. Value
    // 8 uses the descender, and other values leave y alone.
    switch (dc->dcTextAlignment & 0x18)
    {
    case 0:
        y += (psFaceAscender(afi) * size + 500) / 1000;
        break;
    case 8:
        y += (psFaceDescender(afi) * size + 500) / 1000;
        break;
    default:
        break;
    }
    // The underline is not compared, since it is drawn as a rectangle and needs no other font.
    if (!p->fontValid || p->font.taFontNumber != ta.taFontNumber ||
        p->font.taFontSizeHalfPoints != ta.taFontSizeHalfPoints ||
        p->font.taFontIsBold != ta.taFontIsBold || p->font.taFontIsSlanted != ta.taFontIsSlanted)
    {
        psSelectFont(p->ps, "pf", &ta);
        p->font = ta;
        p->fontValid = 1;
    }
    setColor(p, dc->dcTextColor);
    int rotated = dc->dcFont.lfEscapement != 0;
    // The origin moves to the text's point first, so the rotation turns around that point and the
    // text is then shown at 0,0. The escapement counts tenths of a degree: 900 gives a rotate of
    // -90, which looks counter-clockwise with y downward.
    if (rotated)
    {
        sioOutputPrintf(out(p), "gsave %d %d translate %g rotate\n", x, y,
                        dc->dcFont.lfEscapement * -0.1);
        x = y = 0;
    }
    psShowAt(p->ps, text, count, x, y);
    if (ta.taTextIsUnderlined)
    {
        int position = static_cast<int>((size * afi->afiUnderlinePosition + 500) / 1000);
        int thick = static_cast<int>((size * afi->afiUnderlineThickness + 500) / 1000);
        // Drawn before the grestore, so the line turns with rotated text. A negative position lies
        // below the baseline, because y grows downward.
        psRectFill(p->ps, x, y - position, wide, thick);
    }
    if (rotated)
    {
        sioOutputPutString("grestore\n", out(p));
        // The font was selected before the gsave, but everything is written afresh after a rotated
        // text.
        p->colorValid = p->fontValid = p->lineValid = 0;
    }
}

// Paints a white rectangle and puts the image over it. The white is set inside gsave and grestore,
// so it does not leak into later drawing.
void drawBitmap(MetafileDeviceContext* dc, const BitmapLayout* bd, const unsigned char* buffer,
                double x, double y, double w, double h)
{
    PsPlay* p = playOf(dc);
    if (p->pstl)
        return;
    w = fabs(w);
    h = fabs(h);
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    sioOutputPutString("gsave 1 setgray\n", out(p));
    sioOutputPrintf(out(p), "%d %d %g %g rectfill\n", ix, iy, w, h);
    sioOutputPutString("grestore\n", out(p));
    // The image is placed from its lower edge, y + h, with a negative height, as y grows downward
    // in these coordinates.
    if (bmPsDrawImage(out(p), w, -h, ix, static_cast<int>(y + h), 0, 0,
                      static_cast<int>(bd->bdPixelsWide), static_cast<int>(bd->bdPixelsHigh),
                      p->useFilters, p->indexedImages, bd, buffer))
    {
        APP_LOG_FAIL();
        p->failed = 1;
    }
    // The next shape writes its colour again after an image.
    p->colorValid = 0;
}

// The members are set by position, so this order has to follow the declaration of MetafileDrawer.
const MetafileDrawer psDrawer = {drawPath, drawEllipse, drawArc, drawText, drawBitmap};

void playInit(PsPlay* p)
{
    memset(p, 0, sizeof *p);
    // Zero is a valid object number, so the cleared value would claim that pattern 0 is defined
    // already.
    p->patternObject = -1;
}
} // namespace

// Writes the first point absolutely and each later one as a step from the one before. The points
// 100,100 and 150,100 and 150,180 become "100 100 bp 50 0 rl 0 80 rl". A null closing leaves the
// path open and the current operator to the caller.
void appMetaPsPointPath(PrintingState* ps, const int* xy, int count, const char* closing)
{
    SioOutputStream* sos = ps->psOutput;
    int px = 0, py = 0;
    for (int i = 0; i < count; i++)
    {
        int x = xy[2 * i], y = xy[2 * i + 1];
        sioOutputPrintf(sos, "%d %d %s", x - px, y - py, i == 0 ? "bp" : "rl");
        // A line break after every eighth point keeps the output lines short.
        sioOutputPutString(i % 8 == 7 ? "\n" : " ", sos);
        px = x;
        py = y;
    }
    if (closing)
        sioOutputPrintf(sos, "%s", closing);
}

void appMetaPsRectanglePath(PrintingState* ps, int x0, int y0, int x1, int y1)
{
    SioOutputStream* sos = ps->psOutput;
    sioOutputPrintf(sos, "%d %d bp ", x0, y0);
    sioOutputPrintf(sos, "%d %d rl ", x1 - x0, 0);
    sioOutputPrintf(sos, "%d %d rl ", 0, y1 - y0);
    // The fourth side is left to closepath, which also joins the last corner properly.
    sioOutputPrintf(sos, "%d %d rl ", x0 - x1, 0);
    sioOutputPutString("closepath\n", sos);
}

// Writes the path in coordinates whose y is centred on 0 and stretched by cornerWide / cornerHigh,
// which makes the corners circular. The matrix that undoes this is not written here, so the caller
// has to set it. Without corners the path is a plain rectangle in ordinary coordinates, already
// closed, and closing is not used.
void appMetaPsRoundRectanglePath(PrintingState* ps, int left, int top, int right, int bottom,
                                 int cornerWide, int cornerHigh, const char* closing)
{
    SioOutputStream* sos = ps->psOutput;
    if (left > right)
        std::swap(left, right);
    cornerWide = abs(cornerWide);
    cornerHigh = abs(cornerHigh);
    if (cornerWide == 0 || cornerHigh == 0)
    {
        appMetaPsRectanglePath(ps, left, top, right, bottom);
        return;
    }
    int r = cornerWide / 2;
    long high = labs(static_cast<long>(bottom) - top);
    // With corners of 100 x 50 and a height of 200 this gives -(100 * 200) / 100 = -200. Scaled by
    // 50 / 100 it becomes -100, half the height above the centre.
    int topY = static_cast<int>(-(cornerWide * high) / (2L * cornerHigh));
    int bottomY = static_cast<int>((cornerWide * high) / (2L * cornerHigh));
    // Starts just past the top left corner. Each arct below rounds one corner and the last one
    // ends at this point again.
    sioOutputPrintf(sos, "%d %d bp\n", left, topY + r);
    sioOutputPrintf(sos, "%d %d %d %d %d arct\n", left, bottomY, left + r, bottomY, r);
    sioOutputPrintf(sos, "%d %d %d %d %d arct\n", right, bottomY, right, bottomY - r, r);
    sioOutputPrintf(sos, "%d %d %d %d %d arct\n", right, topY, right - r, topY, r);
    sioOutputPrintf(sos, "%d %d %d %d %d arct\n", left, topY, left, topY + r, r);
    if (closing)
        sioOutputPrintf(sos, "%s", closing);
}

// Defines the cell that fill-pattern repeats: the pixels as a string, the cell's size, and a
// procedure that paints one cell. The output may already hold part of this when -1 is returned, so
// fillPath marks the whole picture as failed.
int appMetaPsPatternProcedure(PrintingState* ps, const BitmapLayout* bd,
                              const unsigned char* buffer)
{
    SioOutputStream* sos = ps->psOutput;
    if (!buffer)
        return -1;
    int bytesPerRow = bmPsBytesPerRow(bd, static_cast<int>(bd->bdPixelsWide), 0);
    if (bytesPerRow <= 0)
    {
        APP_LOG(bytesPerRow);
        return -1;
    }
    // The string's length has to match the data that follows. With 2 bytes per row and 8 rows it
    // is 16; if it were larger, readhexstring would go on into the program text behind the pixels.
    sioOutputPrintf(sos, "currentfile %d string readhexstring\n",
                    bytesPerRow * static_cast<int>(bd->bdPixelsHigh));
    BmPsDataWriter bpd;
    if (bmPsDataWriterOpen(&bpd, sos, bd, 0, 0))
        return -1;
    if (bmPsWriteImageRows(&bpd, 0, 0, static_cast<int>(bd->bdPixelsWide),
                           static_cast<int>(bd->bdPixelsHigh), bd, buffer))
    {
        APP_LOG_FAIL();
        bmPsDataWriterClose(&bpd);
        return -1;
    }
    if (bmPsDataWriterClose(&bpd))
        return -1;
    sioOutputPrintf(sos, "%%\n");
    // readhexstring leaves the string and a boolean on the stack; pop removes the boolean before
    // the string is stored.
    sioOutputPutString("pop /fill-data exch store\n", sos);
    sioOutputPrintf(sos, "/fill-wide %d store\n", static_cast<int>(bd->bdPixelsWide));
    sioOutputPrintf(sos, "/fill-high %d store\n", static_cast<int>(bd->bdPixelsHigh));
    sioOutputPutString("/fill-cell ", sos);
    sioOutputPutString("{ ", sos);
    sioOutputPutString("gsave ", sos);
    // The image fills a unit square, so this scale makes the cell as many units wide and high as
    // the bitmap has pixels.
    sioOutputPrintf(sos, "%d %d scale\n", static_cast<int>(bd->bdPixelsWide),
                    static_cast<int>(bd->bdPixelsHigh));
    // White is laid under the image first, so the cell covers what was there before.
    sioOutputPutString("1 setgray 0 0 1 1 rectfill\n", sos);
    bmPsWriteImageOperator(sos, bd, static_cast<int>(bd->bdPixelsWide),
                           static_cast<int>(bd->bdPixelsHigh), "{ /fill-data load } bind", 0);
    sioOutputPutString("grestore ", sos);
    sioOutputPutString("} bind def\n", sos);
    return 0;
}

// Plays the metafile with a fresh state, so nothing remembered from an earlier picture is relied
// on. The output uses bp, rl and the fill procedures, so the set from wmfWriteProcSet has to come
// earlier in the document. Returns -1 if either the play or one of the drawer's functions failed.
int wmfPlayToPostScript(PrintingState* ps, SioInputStream* sis, const PostScriptFontList* psfl,
                        int useFilters, int indexedImages, int mapMode, int xWinExt, int yWinExt,
                        int goalWide, int goalHigh)
{
    PsPlay p;
    playInit(&p);
    p.ps = ps;
    p.psfl = psfl;
    p.useFilters = useFilters;
    p.indexedImages = indexedImages;
    int rval = appMetafilePlayInWindow(sis, &psDrawer, &p, mapMode, xWinExt, yWinExt, goalWide,
                                       goalHigh);
    return rval || p.failed ? -1 : 0;
}

// Runs the same play with pstl set and ps left null. The shape functions then return at once and
// drawText records faces. The window arguments still matter, as the font size comes from the
// mapping.
int wmfListFonts(PostScriptTypefaceList* pstl, SioInputStream* sis, const PostScriptFontList* psfl,
                 const char* prefix, int mapMode, int xWinExt, int yWinExt, int goalWide,
                 int goalHigh)
{
    PsPlay p;
    playInit(&p);
    p.psfl = psfl;
    p.pstl = pstl;
    p.prefix = prefix;
    int rval = appMetafilePlayInWindow(sis, &psDrawer, &p, mapMode, xWinExt, yWinExt, goalWide,
                                       goalHigh);
    return rval || p.failed ? -1 : 0;
}

// Writes the procedures that the drawing functions above call by name, so a name changed here has
// to change there too.
int wmfWriteProcSet(SioOutputStream* sos)
{
    static const char* const bp[] = {"/bp { newpath moveto } bind def"};
    static const char* const rl[] = {"/rl { rlineto } bind def"};
    // Clips to the current path and leaves its bounding box on the stack in default page units,
    // widened to whole cells. With fill-wide 4, x from 10 to 21 becomes 8 to 24, so cells of
    // neighbouring shapes fall on one grid. The comparisons restore the order after a mapping that
    // flips an axis. Clip and matrix remain changed, so each user wraps the call in gsave and
    // grestore.
    static const char* const fillPrep[] = {
        "/fill-prep",
        "{",
        "    pathbbox clip newpath                       % llx lly urx ury",
        "    transform matrix defaultmatrix itransform   % llx lly ux uy",
        "    4 2 roll",
        "    transform matrix defaultmatrix itransform   % ux uy lx ly",
        "    3 -1 roll                                   % ux lx ly uy",
        "    2 copy gt { exch } if                       % ux lx y0 y1",
        "    4 2 roll                                    % y0 y1 ux lx",
        "    2 copy gt { exch } if                       % y0 y1 x0 x1",
        "    fill-wide div ceiling fill-wide mul exch",
        "    fill-wide div floor fill-wide mul exch      % y0 y1 X0 X1",
        "    4 2 roll                                    % X0 X1 y0 y1",
        "    exch fill-high div floor fill-high mul exch",
        "    fill-high div ceiling fill-high mul         % LLX URX LLY URY",
        "    matrix defaultmatrix setmatrix",
        "} bind def",
    };
    // The outer loop steps y by fill-high and the inner one x by fill-wide, painting one cell at
    // each place. Cells that reach beyond the shape are cut off by the clip from fill-prep. The
    // two pops remove the x limits that the loops copied.
    static const char* const fillPattern[] = {
        "/fill-pattern",
        "{",
        "    gsave fill-prep                             % llx urx lly ury",
        "    fill-high exch",
        "    {",
        "        gsave 0 exch translate",
        "        2 copy fill-wide exch",
        "        { gsave 0 translate fill-cell grestore } for",
        "        grestore",
        "    } for",
        "    pop pop grestore",
        "} bind def",
    };
    // Takes the four numbers that fill-prep leaves. The last one is on top of the stack, so the
    // names are bound in reverse order. The other hatch procedures begin the same way.
    static const char* const hatchHorizontal[] = {
        "/hatch-horizontal",
        "{",
        "    /ury exch def /lly exch def /urx exch def /llx exch def",
        "    lly fill-high ury",
        "    { /y exch def newpath urx y moveto llx y lineto stroke } for",
        "} bind def",
    };
    static const char* const hatchVertical[] = {
        "/hatch-vertical",
        "{",
        "    /ury exch def /lly exch def /urx exch def /llx exch def",
        "    llx fill-wide urx",
        "    { /x exch def newpath x ury moveto x lly lineto stroke } for",
        "} bind def",
    };
    // Each line runs from the right edge up to the left edge, rising by the box's width. The first
    // one starts that width below the box, so the lower left part is covered: for a box from 0 to
    // 8 both ways, y goes from -8 to 8.
    static const char* const hatchFdiagonal[] = {
        "/hatch-fdiagonal",
        "{",
        "    /ury exch def /lly exch def /urx exch def /llx exch def",
        "    /dx urx llx sub def",
        "    lly dx sub fill-high ury",
        "    { /y exch def newpath urx y moveto llx y dx add lineto stroke } for",
        "} bind def",
    };
    // The mirror image of the one above: lines fall toward the left edge, so the loop runs on past
    // the top by the box's width.
    static const char* const hatchBdiagonal[] = {
        "/hatch-bdiagonal",
        "{",
        "    /ury exch def /lly exch def /urx exch def /llx exch def",
        "    /dx urx llx sub def",
        "    lly fill-high ury dx add",
        "    { /y exch def newpath urx y moveto llx y dx sub lineto stroke } for",
        "} bind def",
    };
    // Each sets a spacing of 4 units and a line width of 0.3, which apply in page units because
    // fill-prep has set the default matrix by the time of the stroke. The two crossed hatches copy
    // the four numbers first, since each hatch procedure uses them up.
    static const char* const fills[] = {
        "/fill-horizontal { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep hatch-horizontal grestore } bind def",
        "/fill-vertical { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep hatch-vertical grestore } bind def",
        "/fill-fdiagonal { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep hatch-fdiagonal grestore } bind def",
        "/fill-bdiagonal { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep hatch-bdiagonal grestore } bind def",
        "/fill-cross { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep 4 copy hatch-horizontal hatch-vertical grestore } bind def",
        "/fill-diagcross { gsave 0.3 setlinewidth /fill-wide 4 store /fill-high 4 store "
        "fill-prep 4 copy hatch-bdiagonal hatch-fdiagonal grestore } bind def",
    };
    // printf turns each doubled percent sign into one, so the line begins with the two that
    // structuring comments need.
    sioOutputPrintf(sos, "%%%%BeginProcSet AppWmfToPs 1.0 1\n\n");
    psWriteProcedureLines(sos, bp, 1);
    psWriteProcedureLines(sos, rl, 1);
    psWriteProcedureLines(sos, fillPrep, sizeof fillPrep / sizeof fillPrep[0]);
    psWriteProcedureLines(sos, fillPattern, sizeof fillPattern / sizeof fillPattern[0]);
    psWriteProcedureLines(sos, hatchHorizontal, sizeof hatchHorizontal / sizeof hatchHorizontal[0]);
    psWriteProcedureLines(sos, hatchVertical, sizeof hatchVertical / sizeof hatchVertical[0]);
    psWriteProcedureLines(sos, hatchFdiagonal, sizeof hatchFdiagonal / sizeof hatchFdiagonal[0]);
    psWriteProcedureLines(sos, hatchBdiagonal, sizeof hatchBdiagonal / sizeof hatchBdiagonal[0]);
    // Each entry is a complete procedure, so it is passed on as an array of one line.
    for (const char* line : fills)
        psWriteProcedureLines(sos, &line, 1);
    sioOutputPrintf(sos, "%%%%EndProcSet\n\n");
    return 0;
}
