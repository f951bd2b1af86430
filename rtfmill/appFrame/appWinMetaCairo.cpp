// The metafile drawing module (libRtfmillMetafile.so): a metafile played onto
// a cairo image surface, 24-bit on white. Cairo and the libraries it brings
// are loaded only with this module, when a metafile is first drawn; the
// converter finds the module beside its executable (appWinMetaImg.cpp).
#include "appFrame/appWinMetaCairo.h"
#include "appFrame/appWinMetaRecord.h"
#include "appUtil/appLog.h"
#include "appUtil/sioMemory.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

namespace
{
// The drawer data of a play is the cairo context that drawBytes hands to appMetafilePlay, so the
// callbacks here work when played with that context.
cairo_t* crOf(MetafileDeviceContext* dc)
{
    return static_cast<cairo_t*>(dc->dcDrawerData);
}

void setColor(cairo_t* cr, const MetafileColor& c)
{
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

cairo_surface_t* surfaceOfBitmap(const BitmapLayout* bd, const unsigned char* buffer);

// Fills the current path in one of three ways: with the selected pattern brush, with the plain
// brush colour, or with hatch lines. A pattern whose bitmap cannot be turned into a surface falls
// through to the brush.
void fillCurrentPath(MetafileDeviceContext* dc)
{
    cairo_t* cr = crOf(dc);
    // Mode 2 is the winding rule. Other values, among them the starting value 1, give even-odd,
    // where overlapping parts of a polygon stay empty.
    cairo_set_fill_rule(cr, dc->dcPolyFillMode == 2 ? CAIRO_FILL_RULE_WINDING
                                                    : CAIRO_FILL_RULE_EVEN_ODD);
    if (dc->dcPatterned && dc->dcPatternObject >= 0)
    {
        MetafileObject* mfo = &dc->dcObjects[dc->dcPatternObject];
        cairo_surface_t* s = surfaceOfBitmap(&mfo->mfoPatternLayout, mfo->mfoPatternBuffer);
        if (s)
        {
            cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
            // Repeats the bitmap as tiles. They are laid out from the corner of the drawing and
            // not of the shape, so neighbouring shapes with the same brush line up.
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            // The context and the pattern hold references of their own, so both local ones can be
            // dropped here.
            cairo_pattern_destroy(p);
            cairo_surface_destroy(s);
            return;
        }
    }
    setColor(cr, dc->dcBrush.lbColor);
    if (!dc->dcHatched)
    {
        cairo_fill_preserve(cr);
        return;
    }
    // Hatches: thin lines 8 pixels apart over the shape's extent, clipped to it.
    double x0, y0, x1, y1;
    // The extent has to be taken while the shape is still the current path; cairo_new_path below
    // discards it and the clip alone keeps the outline.
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_new_path(cr);
    cairo_set_line_width(cr, 1);
    int style = dc->dcBrush.lbHatch;
    // Slanted lines run as far sideways as the shape is high, so they must start well to the left
    // to reach its whole area. A shape 100 wide and 60 high has a span of 160, and d runs from
    // -160 to 160 in steps of 8. Lines that miss the shape are clipped away.
    double span = (x1 - x0) + (y1 - y0);
    for (double d = -span; d <= span; d += 8)
    {
        if (style == 0 || style == 4)
        {
            cairo_move_to(cr, x0, y0 + d);
            cairo_line_to(cr, x1, y0 + d);
        }
        if (style == 1 || style == 4)
        {
            cairo_move_to(cr, x0 + d, y0);
            cairo_line_to(cr, x0 + d, y1);
        }
        if (style == 2 || style == 5)
        {
            cairo_move_to(cr, x0 + d, y1);
            cairo_line_to(cr, x0 + d + (y1 - y0), y0);
        }
        if (style == 3 || style == 5)
        {
            cairo_move_to(cr, x0 + d, y0);
            cairo_line_to(cr, x0 + d + (y1 - y0), y1);
        }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void strokeCurrentPath(MetafileDeviceContext* dc)
{
    cairo_t* cr = crOf(dc);
    const LogicalPen& pen = dc->dcPen;
    // The pen width is scaled along x: a width of 20 with a window extent of 1000 on a viewport
    // extent of 500 gives 10. The absolute value covers mirrored axes, and the floor of 1 keeps
    // thin pens, including width 0, visible.
    double width = fabs(mfScaleX(dc, pen.lpWidth));
    if (width < 1)
        width = 1;
    cairo_set_line_width(cr, width);
    static const double dash[] = {6, 4}, dot[] = {1, 2}, dashDot[] = {6, 2, 1, 2},
                        dashDotDot[] = {6, 2, 1, 2, 1, 2};
    // Dashes apply to pens of logical width 1 or less; wider ones are drawn solid. Styles 1 to 4
    // index the tables from 0, so style 3 picks dashDot with its 4 lengths. The other branch
    // resets the dash, which would otherwise carry over from an earlier pen.
    if (pen.lpStyle >= 1 && pen.lpStyle <= 4 && pen.lpWidth <= 1)
    {
        const double* d[] = {dash, dot, dashDot, dashDotDot};
        int n[] = {2, 2, 4, 6};
        cairo_set_dash(cr, d[pen.lpStyle - 1], n[pen.lpStyle - 1], 0);
    }
    else
        cairo_set_dash(cr, nullptr, 0, 0);
    setColor(cr, pen.lpColor);
    cairo_stroke_preserve(cr);
}

// Ends a shape. The fill goes first, since done later it would cover the inner half of the
// outline, and the path is cleared so the next shape does not add to it.
void finish(MetafileDeviceContext* dc, int fill, int stroke)
{
    if (fill)
        fillCurrentPath(dc);
    if (stroke)
        strokeCurrentPath(dc);
    cairo_new_path(crOf(dc));
}

// Draws count points, held in xy as 2 * count numbers. The first cairo_line_to after
// cairo_new_path has no current point and acts as a move.
void drawPath(MetafileDeviceContext* dc, const int* xy, int count, int close, int fill, int stroke)
{
    if (count < 1)
        return;
    cairo_t* cr = crOf(dc);
    cairo_new_path(cr);
    // Pixel centres: a one-pixel line on integer coordinates covers one pixel.
    for (int i = 0; i < count; i++)
        cairo_line_to(cr, xy[2 * i] + 0.5, xy[2 * i + 1] + 0.5);
    if (close)
        cairo_close_path(cr);
    // An open line has no inside, so it is not filled even when the caller asks for it.
    finish(dc, close && fill, stroke);
}

void drawEllipse(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry, int fill,
                 int stroke)
{
    // A radius of zero would make the scale below singular, which puts a cairo context into an
    // error state in which all later drawing is ignored.
    if (rx <= 0 || ry <= 0)
        return;
    cairo_t* cr = crOf(dc);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx + 0.5, cy + 0.5);
    cairo_scale(cr, rx, ry);
    // A unit circle under the scale becomes the ellipse, centred on a pixel centre by the added
    // 0.5.
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path keeps its shape when the matrix is restored. Restoring before finish matters for
    // the stroke, whose width would otherwise be stretched by rx and ry.
    cairo_restore(cr);
    cairo_close_path(cr);
    finish(dc, fill, stroke);
}

void drawArc(MetafileDeviceContext* dc, double cx, double cy, double rx, double ry, double start,
             double end, int kind)
{
    cairo_t* cr = crOf(dc);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx + 0.5, cy + 0.5);
    cairo_scale(cr, rx, ry);
    // Screen y grows downwards: counter-clockwise angles run negatively.
    if (kind == 1)
        cairo_move_to(cr, 0, 0);
    // For example, start 0 and end M_PI / 2 become 0 and -M_PI / 2, a quarter running from the
    // right of the ellipse up to its top. When end is less than start, cairo takes whole turns off
    // the final angle, so the arc still runs the same way round. For a pie the arc is joined to
    // the centre point set before it.
    cairo_arc_negative(cr, 0, 0, 1, -start, -end);
    cairo_restore(cr);
    if (kind != 0)
        cairo_close_path(cr);
    // The drawer is given no fill or stroke flags for arcs, so they come from the selected brush
    // and pen. A plain arc, kind 0, is not filled.
    finish(dc, kind != 0 && dc->dcFill, dc->dcPenVisible);
}

// Converts text from the font's character set to UTF-8, which cairo expects. Character sets not
// listed are read as CP1252.
std::string textToUtf8(const char* bytes, int count, int charset)
{
    const char* from = charset == 134   ? "GBK"
                       : charset == 136 ? "BIG5"
                       : charset == 128 ? "SHIFT_JIS"
                       : charset == 204 ? "CP1251"
                       : charset == 238 ? "CP1250"
                                        : "CP1252";
    std::string out;
    iconv_t cd = iconv_open("UTF-8", from);
    // Without a converter for the character set the bytes are passed on unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes, count);
    std::vector<char> buf(4 * static_cast<size_t>(count) + 8);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    while (inLeft > 0)
    {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        // iconv moves in and inLeft past what it could convert, even when it then fails. The
        // output so far is therefore appended before the error is handled, and the loop resumes
        // after the offending byte: 'a', a bad byte and 'b' come out as "a?b".
        size_t r = iconv(cd, &in, &inLeft, &outp, &outLeft);
        out.append(buf.data(), outp);
        if (r == static_cast<size_t>(-1))
        {
            if (inLeft == 0)
                break;
            in++; // a byte the character set lacks
            inLeft--;
            out += '?';
        }
    }
    iconv_close(cd);
    return out;
}

// Draws one run of text. Cairo places text by its baseline, so the point x, y is first shifted
// according to the alignment bits; rotation, background, glyphs and lines then follow in that
// order.
void drawText(MetafileDeviceContext* dc, int x, int y, const char* bytes, int count)
{
    cairo_t* cr = crOf(dc);
    const LogicalFont& lf = dc->dcFont;
    // Heights are scaled like the drawing, and the sign is dropped here but looked at again below.
    // Without a font, or when the scaled height is under 1, the size is 12.
    double size = dc->dcHasFont ? fabs(mfScaleY(dc, lf.lfHeight)) : 12;
    if (size < 1)
        size = 12;
    if (size > 4096)
        size = 4096;
    const char* face = dc->dcHasFont && lf.lfFaceName[0] ? lf.lfFaceName : "sans-serif";
    cairo_select_font_face(cr, face,
                           lf.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           lf.lfWeight > 500 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A negative height is the character height; a positive one the cell height.
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // For a cell height the size is corrected so that ascent and descent together fill it. If size
    // 20 gives ascent plus descent of 23, the new size is 20 * 20 / 23, about 17.4, whose cell is
    // about 20. The extents are read again because the placement below uses them.
    if (lf.lfHeight > 0 && fe.ascent + fe.descent > 0)
    {
        cairo_set_font_size(cr, size * size / (fe.ascent + fe.descent));
        cairo_font_extents(cr, &fe);
    }
    std::string text = textToUtf8(bytes, count, dc->dcHasFont ? lf.lfCharSet : 0);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    double px = x, py = y;
    // These bits place the text sideways: 2 puts its right end at x, 6 its middle, and 0 its left
    // end.
    switch (dc->dcTextAlignment & 6)
    {
    case 2:
        px -= te.x_advance;
        break;
    case 6:
        px -= te.x_advance / 2;
        break;
    default:
        break;
    }
    // With 0 the point is the top of the text, so the baseline lies one ascent lower; with 8 it is
    // the bottom, so the baseline lies one descent higher. With both bits set y already is the
    // baseline.
    switch (dc->dcTextAlignment & 0x18)
    {
    case 0:
        py += fe.ascent;
        break;
    case 8:
        py -= fe.descent;
        break;
    default:
        break;
    }
    cairo_save(cr);
    if (dc->dcHasFont && lf.lfEscapement != 0)
    {
        // Turns the text about the given point and not about the shifted start, so aligned text
        // stays anchored. The angle is in tenths of a degree, counter-clockwise: 900 gives -M_PI /
        // 2, negative because positive cairo angles turn clockwise on screen.
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -lf.lfEscapement * M_PI / 1800);
        cairo_translate(cr, -x, -y);
    }
    // Opaque mode paints a box behind the text, so it comes before the glyphs. It is drawn under
    // the rotation and turns with them.
    if (dc->dcBkMode == 2)
    {
        setColor(cr, dc->dcBkColor);
        cairo_rectangle(cr, px, py - fe.ascent, te.x_advance, fe.ascent + fe.descent);
        cairo_fill(cr);
    }
    setColor(cr, dc->dcTextColor);
    cairo_move_to(cr, px, py);
    cairo_show_text(cr, text.c_str());
    if (dc->dcHasFont && (lf.lfUnderline || lf.lfStrikeOut))
    {
        // Line thickness follows the font size: size 28 gives 2, with the underline 4 below the
        // baseline. Small sizes keep a thickness of 1.
        double thickness = std::max(1.0, size / 14);
        cairo_set_line_width(cr, thickness);
        if (lf.lfUnderline)
        {
            cairo_move_to(cr, px, py + 2 * thickness);
            cairo_rel_line_to(cr, te.x_advance, 0);
        }
        if (lf.lfStrikeOut)
        {
            cairo_move_to(cr, px, py - fe.ascent / 3);
            cairo_rel_line_to(cr, te.x_advance, 0);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Makes a cairo surface from a bitmap, which the caller must destroy. Returns null when there is
// no buffer, the bitmap is empty or its rows cannot be expanded. Alpha is dropped.
cairo_surface_t* surfaceOfBitmap(const BitmapLayout* bd, const unsigned char* buffer)
{
    if (!buffer || bd->bdPixelsWide == 0 || bd->bdPixelsHigh == 0)
        return nullptr;
    int w = static_cast<int>(bd->bdPixelsWide), h = static_cast<int>(bd->bdPixelsHigh);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo requires a flush before its pixels are written directly and cairo_surface_mark_dirty
    // afterwards; without them it may work with stale data.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Holds one expanded row, with room for four bytes a pixel in case there is alpha.
    std::vector<unsigned char> rgb(4 * static_cast<size_t>(w) + 16);
    RGB8Color grey[256];
    int greyCount = 0;
    const RGB8Color* palette = bd->bdRGB8Palette;
    // Grey and black-and-white bitmaps have no palette of their own here; one is built so that
    // they go through the same row expansion as palette bitmaps.
    if (bd->bdColorEncoding <= BMcoWHITEBLACK)
    {
        if (bmMakeGrayPalette(bd, &greyCount, grey))
        {
            cairo_surface_destroy(s);
            return nullptr;
        }
        palette = grey;
    }
    for (int y = 0; y < h; y++)
    {
        const unsigned char* row = buffer + static_cast<size_t>(y) * bd->bdBytesPerRow;
        uint32_t* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        int step = 3;
        const unsigned char* px = row;
        if (bd->bdColorEncoding == BMcoRGB)
            step = bd->bdHasAlpha ? 4 : 3;
        else
        {
            if (bmExpandPaletteRow(rgb.data(), row, w, bd->bdBitsPerPixel, palette, bd->bdHasAlpha))
            {
                cairo_surface_destroy(s);
                return nullptr;
            }
            px = rgb.data();
            step = bd->bdHasAlpha ? 4 : 3;
        }
        // Each pixel becomes one 32-bit word with red in bits 16 to 23: red 255, green 128, blue 0
        // give 0x00FF8000. step passes over the alpha byte where there is one.
        for (int x = 0; x < w; x++)
            out[x] = (static_cast<uint32_t>(px[step * x]) << 16) | (px[step * x + 1] << 8) |
                     px[step * x + 2];
    }
    cairo_surface_mark_dirty(s);
    return s;
}

void drawBitmap(MetafileDeviceContext* dc, const BitmapLayout* bd, const unsigned char* buffer,
                double x, double y, double w, double h)
{
    cairo_surface_t* s = surfaceOfBitmap(bd, buffer);
    // A zero width or height is turned away because it would make the scale singular.
    if (!s || w == 0 || h == 0)
    {
        if (s)
            cairo_surface_destroy(s);
        return;
    }
    cairo_t* cr = crOf(dc);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // Scales bitmap pixels to the target size: 100 pixels drawn 250 wide scale by 2.5. A negative
    // w or h mirrors the bitmap about x or y.
    cairo_scale(cr, w / bd->bdPixelsWide, h / bd->bdPixelsHigh);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it is set after the source. Nearest keeps
    // enlarged pixels sharp instead of blending them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, bd->bdPixelsWide, bd->bdPixelsHigh);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

// The initialiser goes by position, so the functions must stay in the order of the members of
// MetafileDrawer.
const MetafileDrawer cairoDrawer = {drawPath, drawEllipse, drawArc, drawText, drawBitmap};
} // namespace

namespace
{
// Plays the metafile onto a white surface of the wanted size and copies that into a malloc'd RGB
// buffer, which passes to the caller. bdOut and pBuffer are set on success alone; a malformed
// metafile gives -1 and no partial picture.
int drawBytes(BitmapLayout* bdOut, unsigned char** pBuffer, const unsigned char* bytes, int count,
              int wide, int high)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wide, high);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
        APP_LOG(wide, high);
        cairo_surface_destroy(s);
        return -1;
    }
    cairo_t* cr = cairo_create(s);
    // A new surface of this format starts out black, so it is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, bytes, count);
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    // Mode 8 leaves the extents as they are: the viewport is the bitmap size and the window is
    // what the metafile sets.
    int rval = sis ? appMetafilePlay(sis, &cairoDrawer, cr, 8, wide, high) : -1;
    if (sis)
        sioInputClose(sis);
    memoryBufferClean(&mb);
    cairo_destroy(cr);
    // Pending drawing has to reach the pixels before they are read below.
    cairo_surface_flush(s);

    if (rval == 0)
    {
        BitmapLayout bd;
        bmLayoutInit(&bd);
        bd.bdPixelsWide = wide;
        bd.bdPixelsHigh = high;
        bd.bdBitsPerSample = 8;
        bd.bdColorEncoding = BMcoRGB;
        bd.bdUnit = BMunitM;
        // Pixels per metre: 3780 * 0.0254 is about 96 per inch.
        bd.bdXResolution = bd.bdYResolution = 3780;
        unsigned char* buffer = nullptr;
        if (bmCalculateSizes(&bd) ||
            !(buffer = static_cast<unsigned char*>(malloc(bd.bdBufferLength))))
            rval = -1;
        else
        {
            const unsigned char* data = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < high; y++)
            {
                const uint32_t* in =
                    reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
                unsigned char* out = buffer + static_cast<size_t>(y) * bd.bdBytesPerRow;
                for (int x = 0; x < wide; x++)
                {
                    // Takes the packed word apart into bytes in the order red, green, blue:
                    // 0x00FF8000 gives 255, 128, 0.
                    out[3 * x] = static_cast<unsigned char>(in[x] >> 16);
                    out[3 * x + 1] = static_cast<unsigned char>(in[x] >> 8);
                    out[3 * x + 2] = static_cast<unsigned char>(in[x]);
                }
            }
            *bdOut = bd;
            *pBuffer = buffer;
        }
    }
    cairo_surface_destroy(s);
    return rval;
}
} // namespace

// The module's entry: nothing may be thrown across it (the program and the
// module each have a C++ runtime of their own).
int appMetafileDrawBytes(BitmapLayout* bdOut, unsigned char** pBuffer, const unsigned char* bytes,
                         int count, int wide, int high)
{
    try
    {
        return drawBytes(bdOut, pBuffer, bytes, count, wide, high);
    }
    catch (...)
    {
        APP_LOG(wide, high);
        // An exception, such as a failed allocation in a vector or string, reaches the caller as
        // the same -1 as any other failure.
        return -1;
    }
}
