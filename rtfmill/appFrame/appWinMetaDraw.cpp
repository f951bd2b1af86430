// The drawing records of a metafile play: parameters are read in record order,
// points mapped to output units, and the shapes handed to the drawer.
#include "appFrame/appWinMetaRecord.h"
#include "appUtil/appLog.h"
#include "appUtil/sioMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Reads count points into the context's point buffer, mapped to output units.
int readPoints(MetafileDeviceContext* dc, MetafileRecord* rec, int count)
{
    // Each point takes four bytes, so a count of 10 needs 40 bytes left in the record. Checking
    // before the resize keeps a bad count from asking for memory that the record cannot back.
    if (count < 0 || static_cast<size_t>(count) * 4 > rec->left())
    {
        APP_LOG(count, rec->left());
        return -1;
    }
    // There is room for one point more than is read, so the buffer is not empty even when count is
    // 0.
    dc->dcPoints.resize(2 * static_cast<size_t>(count) + 2);
    for (int i = 0; i < count; i++)
    {
        int x = rec->s16();
        int y = rec->s16();
        dc->dcPoints[2 * i] = mfMapX(dc, x);
        dc->dcPoints[2 * i + 1] = mfMapY(dc, y);
    }
    return rec->mrOk ? 0 : -1;
}

// Reads a box in the record's order and maps it so that box[0] <= box[2] and box[1] <= box[3],
// whatever the signs of the mapping. It does not look at mrOk itself: the callers test that before
// they use the box.
void orderedBox(MetafileDeviceContext* dc, MetafileRecord* rec, double box[4], bool* flippedX,
                bool* flippedY)
{
    // The declarators of one declaration are evaluated from left to right, so this order is the
    // order in the record. Moving the reads into the arguments of one call would lose that
    // guarantee.
    int bottom = rec->s16(), right = rec->s16(), top = rec->s16(), left = rec->s16();
    double x0 = mfMapX(dc, left), x1 = mfMapX(dc, right);
    double y0 = mfMapY(dc, top), y1 = mfMapY(dc, bottom);
    *flippedX = x0 > x1;
    *flippedY = y0 > y1;
    box[0] = std::min(x0, x1);
    box[1] = std::min(y0, y1);
    box[2] = std::max(x0, x1);
    box[3] = std::max(y0, y1);
}

// Decodes the bitmap that trails the record and hands it to the drawer. A bitmap that is only
// skipped returns 0, so that the play goes on; -1 is kept for a record that cannot be read.
int drawBitmapRecord(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    rec->s32(); // raster operation: every bitmap is copied
    // Bytes ahead of the bitmap: 4 for the size, 2 for the function, 4 for the raster operation
    // and 16 for the eight coordinates below make 26. Function 0x0F43 has one more 16-bit field,
    // which makes 28.
    long header = 26;
    if (rec->mrFunction == 0x0F43)
    {
        rec->u16();
        header = 28;
    }
    int srcYExt = rec->s16(), srcXExt = rec->s16(), srcY = rec->s16(), srcX = rec->s16();
    int dstH = rec->s16(), dstW = rec->s16(), dstY = rec->s16(), dstX = rec->s16();
    if (!rec->mrOk)
        return -1;
    if (srcX != 0 || srcY != 0)
    {
        APP_LOG(srcX, srcY);
        return 0;
    }
    // mrSize counts 16-bit words and includes the record's own header, so a size of 1000 leaves
    // 2000 - 26 = 1974 bytes of bitmap.
    long expectBytes = 2 * rec->mrSize - header;
    if (expectBytes <= 0 || static_cast<size_t>(expectBytes) > rec->left())
    {
        APP_LOG(expectBytes);
        return -1;
    }
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    memoryBufferSet(&mb, rec->mrBytes.data() + rec->mrPos, static_cast<int>(expectBytes));
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int rval = sis ? wmfReadDibImage(&bd, &buffer, sis, expectBytes) : -1;
    // The stream reads from mb, so it is closed before mb is cleaned.
    if (sis)
        sioInputClose(sis);
    memoryBufferClean(&mb);
    if (rval)
    {
        APP_LOG(expectBytes);
        return -1;
    }
    // Only a bitmap that is used whole is drawn. A negative extent turns into a huge unsigned
    // number here, so it fails the comparison as well.
    if (static_cast<uint32_t>(srcXExt) != bd.bdPixelsWide ||
        static_cast<uint32_t>(srcYExt) != bd.bdPixelsHigh)
        APP_LOG(srcXExt, bd.bdPixelsWide, srcYExt, bd.bdPixelsHigh);
    else
    {
        // The position is mapped as a point, but the size is only scaled. Width and height keep
        // the sign of the mapping, so a drawer has to cope with negative ones.
        double x = mfMapX(dc, dstX), y = mfMapY(dc, dstY);
        double w = mfScaleX(dc, dstW), h = mfScaleY(dc, dstH);
        dc->dcDrawer->mdBitmap(dc, &bd, buffer, x, y, w, h);
    }
    // The pixels belong to this function, so the drawer has to finish with them before mdBitmap
    // returns.
    free(buffer);
    bmLayoutClean(&bd);
    return 0;
}

// The record gives the end point, then the start point, then the box. The two points only set
// directions from the centre and need not lie on the ellipse. The value of kind is passed on to
// the drawer: 0 for 0x0817, 1 for 0x081A and 2 for 0x0830.
int drawArcRecord(MetafileDeviceContext* dc, MetafileRecord* rec, int kind)
{
    int yEnd = rec->s16(), xEnd = rec->s16(), yStart = rec->s16(), xStart = rec->s16();
    double box[4];
    bool fx, fy;
    orderedBox(dc, rec, box, &fx, &fy);
    if (!rec->mrOk)
        return -1;
    double cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    double rx = (box[2] - box[0]) / 2, ry = (box[3] - box[1]) / 2;
    double sx = mfMapX(dc, xStart), sy = mfMapY(dc, yStart);
    double ex = mfMapX(dc, xEnd), ey = mfMapY(dc, yEnd);
    // A flat box has nothing to draw, and the divisions below need radii above zero.
    if (rx <= 0 || ry <= 0)
        return 0;
    // Angles on the ellipse, counter-clockwise as the picture shows it.
    double a0 = atan2(-(sy - cy) / ry, (sx - cx) / rx);
    // Dividing by the radii turns the ellipse into a circle, and the minus sign is there because
    // output y grows downward. With a box from 0,0 to 200,100, the point 100,0 gives atan2(1, 0),
    // a quarter turn.
    double a1 = atan2(-(ey - cy) / ry, (ex - cx) / rx);
    // A mirrored mapping turns counter-clockwise into clockwise.
    bool mirrored = (mfScaleX(dc, 1) < 0) != (mfScaleY(dc, 1) < 0);
    if (mirrored)
        std::swap(a0, a1);
    dc->dcDrawer->mdArc(dc, cx, cy, rx, ry, a0, a1, kind);
    return 0;
}

// The two text records order their fields differently: 0x0521 has count, string, y, x, while
// 0x0A32 has y, x, count, options, a rectangle if the options ask for one, and then the string.
int drawTextRecord(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    int x, y, count;
    if (rec->mrFunction == 0x0521)
    {
        count = rec->s16();
        if (count < 0 || static_cast<size_t>(count) > rec->left())
        {
            APP_LOG(count);
            return -1;
        }
        dc->dcString.assign(rec->mrBytes.begin() + rec->mrPos,
                            rec->mrBytes.begin() + rec->mrPos + count);
        // The string is padded to an even length, so 5 characters advance the position by 6.
        // Without this y and x would be read one byte off.
        rec->mrPos += (count + 1) & ~1;
        y = rec->s16();
        x = rec->s16();
    }
    else
    {
        y = rec->s16();
        x = rec->s16();
        count = rec->s16();
        int options = rec->u16();
        if (options & 0x0006) // clipped or opaque: a rectangle follows
            for (int i = 0; i < 4; i++)
                rec->s16();
        if (!rec->mrOk || count < 0 || static_cast<size_t>(count) > rec->left())
        {
            APP_LOG(count);
            return -1;
        }
        dc->dcString.assign(rec->mrBytes.begin() + rec->mrPos,
                            rec->mrBytes.begin() + rec->mrPos + count);
    }
    if (!rec->mrOk)
        return -1;
    // The terminator lets a drawer use the buffer as a C string; count does not include it.
    dc->dcString.push_back(0);
    // With this bit set, the text stands at the current position and the record's own point is
    // dropped. The current position is kept in unmapped units, so it goes through the same mapping
    // below.
    if (dc->dcTextAlignment & 1)
    {
        x = dc->dcCurrentX;
        y = dc->dcCurrentY;
    }
    dc->dcDrawer->mdText(dc, mfMapX(dc, x), mfMapY(dc, y), dc->dcString.data(), count);
    return 0;
}
} // namespace

// Draws one record and returns 0, or -1 when it is unknown or malformed. The first switch only
// admits functions, so an unknown one is reported before the window extents are looked at.
int appMetafileDrawRecord(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    switch (rec->mrFunction)
    {
    // Keep this list in step with the switch below. A function added only here would end up in the
    // bitmap default there, and one added only there would never be reached.
    case 0x0213:
    case 0x0324:
    case 0x0325:
    case 0x0538:
    case 0x0418:
    case 0x041B:
    case 0x061C:
    case 0x061D:
    case 0x0521:
    case 0x0A32:
    case 0x0817:
    case 0x081A:
    case 0x0830:
    case 0x0B41:
    case 0x0F43:
        break;
    default:
        APP_LOG(rec->mrFunction, rec->mrSize);
        return -1;
    }
    // Without window extents no point can be mapped: the picture fails.
    if (dc->dcTransform.dctWindowExtX == 0 || dc->dcTransform.dctWindowExtY == 0)
    {
        APP_LOG(dc->dcTransform.dctWindowExtX, dc->dcTransform.dctWindowExtY);
        return -1;
    }
    const MetafileDrawer* d = dc->dcDrawer;
    switch (rec->mrFunction)
    {
    case 0x0213:
    {
        int y = rec->s16(), x = rec->s16();
        if (!rec->mrOk)
            return -1;
        int xy[4] = {mfMapX(dc, dc->dcCurrentX), mfMapY(dc, dc->dcCurrentY), mfMapX(dc, x),
                     mfMapY(dc, y)};
        if (dc->dcPenVisible)
            d->mdPath(dc, xy, 2, 0, 0, 1);
        // The position moves even when the pen is invisible, so that the next line starts at the
        // right point. It is stored unmapped and mapped again under whatever mapping holds then.
        dc->dcCurrentX = x;
        dc->dcCurrentY = y;
        return 0;
    }
    case 0x0325:
    case 0x0324:
    {
        int count = rec->s16();
        // Two words of size, one of function and one of count make 4, and each point adds 2: five
        // points need a record of exactly 14 words.
        if (rec->mrSize != 2L * count + 4)
        {
            long twiceCount = 2L * count, recordSize4 = rec->mrSize - 4;
            APP_LOG(twiceCount, recordSize4);
            return -1;
        }
        if (readPoints(dc, rec, count))
            return -1;
        if (rec->mrFunction == 0x0325)
        {
            if (dc->dcPenVisible)
                d->mdPath(dc, dc->dcPoints.data(), count, 0, 0, 1);
        }
        else
            d->mdPath(dc, dc->dcPoints.data(), count, 1, dc->dcFill, dc->dcPenVisible);
        return 0;
    }
    case 0x0538:
    {
        int polygons = rec->s16();
        if (polygons < 0 || static_cast<size_t>(polygons) * 2 > rec->left())
        {
            APP_LOG(polygons);
            return -1;
        }
        std::vector<int> counts(polygons);
        long total = 0;
        for (int& c : counts)
        {
            c = rec->s16();
            if (c < 0)
            {
                APP_LOG(c);
                return -1;
            }
            total += c;
        }
        // All points are checked before the first polygon is drawn, so a short record draws
        // nothing rather than a part. Counts of 3 and 4 need 28 bytes.
        if (static_cast<size_t>(total) * 4 > rec->left())
        {
            APP_LOG(total);
            return -1;
        }
        for (int c : counts)
        {
            if (readPoints(dc, rec, c))
                return -1;
            // Each polygon is a path of its own, so one lying inside another is filled too and
            // leaves no hole. The point buffer is reused for the next polygon.
            d->mdPath(dc, dc->dcPoints.data(), c, 1, dc->dcFill, dc->dcPenVisible);
        }
        return 0;
    }
    case 0x041B:
    case 0x0418:
    case 0x061C:
    {
        int cornerH = 0, cornerW = 0;
        if (rec->mrFunction == 0x061C)
        {
            cornerH = rec->s16();
            cornerW = rec->s16();
        }
        double box[4];
        bool fx, fy;
        orderedBox(dc, rec, box, &fx, &fy);
        if (!rec->mrOk)
            return -1;
        if (rec->mrFunction == 0x0418)
        {
            d->mdEllipse(dc, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2, (box[2] - box[0]) / 2,
                         (box[3] - box[1]) / 2, dc->dcFill, dc->dcPenVisible);
            return 0;
        }
        if (rec->mrFunction == 0x061C && cornerW != 0 && cornerH != 0)
        {
            // Rounded corners drawn as quarter ellipses joined by the sides.
            double rx = std::min(fabs(mfScaleX(dc, cornerW)) / 2, (box[2] - box[0]) / 2);
            // The corner sizes are full ellipse diameters, hence the halving. The limit of half
            // the box keeps opposite corners from crossing: a corner 80 wide in a box 60 wide gets
            // a radius of 30.
            double ry = std::min(fabs(mfScaleY(dc, cornerH)) / 2, (box[3] - box[1]) / 2);
            std::vector<int> xy;
            // Centre and first angle of each corner, from the top right by way of the bottom right
            // and bottom left to the top left. Each quarter ends on the side where the next
            // begins, so the path's straight pieces form the sides.
            const double corners[4][3] = {{box[2] - rx, box[1] + ry, -M_PI / 2},
                                          {box[2] - rx, box[3] - ry, 0},
                                          {box[0] + rx, box[3] - ry, M_PI / 2},
                                          {box[0] + rx, box[1] + ry, M_PI}};
            for (const auto& c : corners)
                for (int s = 0; s <= 8; s++)
                {
                    // Nine points at steps of 11.25 degrees, both ends included, give 36 points
                    // for the four corners.
                    double a = c[2] + s * (M_PI / 2) / 8;
                    xy.push_back(static_cast<int>(lround(c[0] + rx * cos(a))));
                    xy.push_back(static_cast<int>(lround(c[1] + ry * sin(a))));
                }
            d->mdPath(dc, xy.data(), static_cast<int>(xy.size() / 2), 1, dc->dcFill,
                      dc->dcPenVisible);
            return 0;
        }
        // A pen of style 6 moves each side inward by one output unit, so a box from 0 to 100 is
        // drawn from 1 to 99.
        int inset = dc->dcPen.lpStyle == 6 ? 1 : 0;
        int xy[8] = {static_cast<int>(box[0]) + inset, static_cast<int>(box[1]) + inset,
                     static_cast<int>(box[2]) - inset, static_cast<int>(box[1]) + inset,
                     static_cast<int>(box[2]) - inset, static_cast<int>(box[3]) - inset,
                     static_cast<int>(box[0]) + inset, static_cast<int>(box[3]) - inset};
        d->mdPath(dc, xy, 4, 1, dc->dcFill, dc->dcPenVisible);
        return 0;
    }
    case 0x061D:
    {
        rec->s32();
        int h = rec->s16(), w = rec->s16(), y = rec->s16(), x = rec->s16();
        if (!rec->mrOk)
            return -1;
        if (dc->dcFill)
        {
            // The far corner is mapped as a point instead of scaling the size, so that rectangles
            // which share an edge in the record also share it after rounding.
            int x0 = mfMapX(dc, x), y0 = mfMapY(dc, y), x1 = mfMapX(dc, x + w),
                y1 = mfMapY(dc, y + h);
            int xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
            d->mdPath(dc, xy, 4, 1, 1, 0);
        }
        return 0;
    }
    case 0x0521:
    case 0x0A32:
        return drawTextRecord(dc, rec);
    case 0x0817:
        return drawArcRecord(dc, rec, 0);
    case 0x081A:
        return drawArcRecord(dc, rec, 1);
    case 0x0830:
        return drawArcRecord(dc, rec, 2);
    default:
        // Only 0x0B41 and 0x0F43 are left here, as the first switch has turned away all else.
        return drawBitmapRecord(dc, rec);
    }
}
