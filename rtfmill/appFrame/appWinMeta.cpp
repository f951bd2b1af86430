// The record loop of a metafile play and the records that change only the
// device context. Every record is read whole by its declared size and parsed
// with bounds checks, so a record can never read into the next one.
#include "appFrame/appWinMeta.h"
#include "appFrame/appWinMetaRecord.h"
#include "appUtil/appLog.h"
#include "appUtil/sioMemory.h"
#include "bitmap/bmbmp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// A record may not claim more than this many bytes.
#define MF_MAX_RECORD_BYTES (64L * 1024 * 1024)
#define MF_MAX_OBJECTS 65535

// Reads one record into rec, whose buffer is reused from record to record. Sizes count 16-bit
// words and include the three-word head, so a size of 5 leaves 2 * 5 - 6 = 4 parameter bytes.
// Returns -1 when the stream ends early or the size is out of range, which ends the play.
int mfReadRecord(SioInputStream* sis, MetafileRecord* rec)
{
    unsigned char head[6];
    if (sioInputReadBytes(sis, head, 6) != 6)
    {
        APP_LOG(sis);
        return -1;
    }
    // The four bytes are little-endian. Casting to int32_t turns a size with its top bit set
    // negative, so the test for less than 3 below refuses it together with sizes too small to
    // cover the head.
    long recordSize = static_cast<int32_t>(head[0] | (head[1] << 8) | (head[2] << 16) |
                                           (static_cast<uint32_t>(head[3]) << 24));
    int function = head[4] | (head[5] << 8);
    if (recordSize < 3 || 2 * recordSize > MF_MAX_RECORD_BYTES)
    {
        APP_LOG(recordSize, function);
        return -1;
    }
    rec->mrSize = recordSize;
    rec->mrFunction = function;
    rec->mrBytes.resize(2 * recordSize - 6);
    // Parsing starts at the first parameter with mrOk set; the handlers do a run of reads and test
    // mrOk once afterwards.
    rec->mrPos = 0;
    rec->mrOk = true;
    int n = static_cast<int>(rec->mrBytes.size());
    // A record of size 3 has no parameters, so there is nothing to read and the stream is left at
    // the next record.
    if (n > 0 && sioInputReadBytes(sis, rec->mrBytes.data(), n) != n)
    {
        APP_LOG(recordSize, function);
        return -1;
    }
    return 0;
}

// Leaves the stream at the first record and gives the object count from the metafile's own header,
// a little-endian word at byte 10, so at most 65535.
int mfSkipHeader(SioInputStream* sis, int* objectCount)
{
    unsigned char h[22];
    if (sioInputReadBytes(sis, h, 18) != 18)
    {
        APP_LOG(sis);
        return -1;
    }
    // A placeable header (its key, then 18 bytes more) goes before the
    // metafile's own header in metafile files and some documents.
    if (h[0] == 0xD7 && h[1] == 0xCD && h[2] == 0xC6 && h[3] == 0x9A)
    {
        // The placeable header is 22 bytes and 18 of them are already in h, so 4 more finish it.
        // The metafile's own 18 bytes then overwrite h, which lets the object count be taken from
        // the same place in both cases.
        if (sioInputReadBytes(sis, h + 18, 4) != 4 || sioInputReadBytes(sis, h, 18) != 18)
        {
            APP_LOG(sis);
            return -1;
        }
    }
    *objectCount = h[10] | (h[11] << 8);
    return 0;
}

// Maps a logical x to output units: take off the window origin, scale by viewport over window
// extent, add the viewport origin. With window origin 100, window extent 1000, viewport extent 500
// and viewport origin 20, x = 300 gives 200 * 500 / 1000 + 20 = 120. The product is formed before
// the division, in long, so the fraction is not lost early.
int mfMapX(const MetafileDeviceContext* dc, int x)
{
    const MetafileTransform& t = dc->dcTransform;
    return static_cast<int>((static_cast<long>(x) - t.dctWindowOrgX) * t.dctViewportExtX /
                                t.dctWindowExtX +
                            t.dctViewportOrgX);
}

// As mfMapX for the vertical axis. Extents of opposite sign flip it: in map mode 6 with a device
// height of 100, y = -30 gives -30 * 100 / -100 = 30.
int mfMapY(const MetafileDeviceContext* dc, int y)
{
    const MetafileTransform& t = dc->dcTransform;
    return static_cast<int>((static_cast<long>(y) - t.dctWindowOrgY) * t.dctViewportExtY /
                                t.dctWindowExtY +
                            t.dctViewportOrgY);
}

// Scales a length and not a position, so the origins play no part. The result is negative when the
// two extents differ in sign; callers that need a size take its absolute value.
double mfScaleX(const MetafileDeviceContext* dc, double w)
{
    return w * dc->dcTransform.dctViewportExtX / dc->dcTransform.dctWindowExtX;
}

double mfScaleY(const MetafileDeviceContext* dc, double h)
{
    return h * dc->dcTransform.dctViewportExtY / dc->dcTransform.dctWindowExtY;
}

// Stores the map mode and adapts the transform to it. Mode 6 replaces origins and extents, mode 7
// adjusts the window extents, and mode 8 leaves them as they are. Any other mode is logged and
// leaves them too, so an unusual mode does not stop the play.
static int mfApplyMapMode(MetafileDeviceContext* dc, int mapMode)
{
    MetafileTransform& t = dc->dcTransform;
    dc->dcMapMode = mapMode;
    switch (mapMode)
    {
    case 6:
        t.dctWindowOrgX = t.dctWindowOrgY = t.dctViewportOrgX = t.dctViewportOrgY = 0;
        t.dctWindowExtX = dc->dcDeviceWide;
        // The negative window height makes logical y grow upwards while output y grows downwards.
        t.dctWindowExtY = -dc->dcDeviceHigh;
        t.dctViewportExtX = dc->dcDeviceWide;
        t.dctViewportExtY = dc->dcDeviceHigh;
        return 0;
    case 7:
    {
        // Mode 7 needs the same scale on both axes, so one window extent is enlarged until the
        // window has the viewport's proportions. Work is done on absolute values, and the signs go
        // back on at the end to keep any mirroring.
        long wx = labs(t.dctWindowExtX), wy = labs(t.dctWindowExtY);
        long vx = labs(t.dctViewportExtX), vy = labs(t.dctViewportExtY);
        if (vx == 0 || vy == 0)
            return 0;
        // g is the window width that would match the window height. For a 1000 by 1000 window on a
        // 200 by 100 viewport it is 2000, more than 1000, so the window becomes 2000 by 1000 and
        // both axes scale by 1/10.
        long g = wy * vx / vy;
        // Here the window is already wide enough, so its height grows instead. A 3000 by 1000
        // window on a 200 by 100 viewport has g = 2000, keeps its width of 3000 and gets the
        // height 3000 * 100 / 200 = 1500.
        if (wx >= g)
        {
            g = wx;
            long grown = wx * vy / vx;
            if (grown > wy)
                wy = grown;
        }
        t.dctWindowExtX = static_cast<int>(t.dctWindowExtX < 0 ? -g : g);
        t.dctWindowExtY = static_cast<int>(t.dctWindowExtY < 0 ? -wy : wy);
        return 0;
    }
    case 8:
        return 0;
    default:
        APP_LOG(mapMode);
        return 0;
    }
}

// Releases what a slot owns and zeroes it. MFtypeFREE is 0, so the zeroing is also what makes the
// slot available to mfFreeSlot again. Just pattern brushes own memory; calling this on a free slot
// does no harm.
static void mfFreeObject(MetafileObject* mfo)
{
    if (mfo->mfoType == MFtypePATTERNBRUSH)
    {
        free(mfo->mfoPatternBuffer);
        bmLayoutClean(&mfo->mfoPatternLayout);
    }
    memset(mfo, 0, sizeof *mfo);
}

// Finds the lowest free slot. Records refer to objects by number without ever stating the number
// at creation, so this order decides which object a later record means: after slots 0, 1 and 2 are
// filled and 1 is deleted, the next object becomes number 1.
static int mfFreeSlot(MetafileDeviceContext* dc)
{
    for (int i = 0; i < dc->dcObjectCount; i++)
        if (dc->dcObjects[i].mfoType == MFtypeFREE)
            return i;
    APP_LOG(dc->dcObjectCount);
    return -1;
}

static bool mfColor(MetafileRecord* rec, MetafileColor* c)
{
    c->red = rec->u8();
    c->green = rec->u8();
    c->blue = rec->u8();
    // A colour takes four bytes in the record; the fourth is read to move past it and is not kept.
    rec->u8();
    return rec->mrOk;
}

// Fills lf from the record and enters its face in the context's font list. The fixed part is five
// words and eight bytes, 18 bytes in all, and a record too short for it fails.
static int mfCreateFont(MetafileDeviceContext* dc, MetafileRecord* rec, LogicalFont* lf)
{
    memset(lf, 0, sizeof *lf);
    lf->lfHeight = rec->s16();
    lf->lfWidth = rec->s16();
    lf->lfEscapement = rec->s16();
    lf->lfOrientation = rec->s16();
    lf->lfWeight = rec->s16();
    lf->lfItalic = rec->u8();
    lf->lfUnderline = rec->u8();
    lf->lfStrikeOut = rec->u8();
    lf->lfCharSet = rec->u8();
    lf->lfOutPrecision = rec->u8();
    lf->lfClipPrecision = rec->u8();
    lf->lfQuality = rec->u8();
    lf->lfPitchAndFamily = rec->u8();
    if (!rec->mrOk)
        return -1;
    int i = 0;
    // The name ends at a zero byte, at the end of the record or after 31 characters, whichever
    // comes first. That leaves room for the terminator in the 32-byte field.
    while (i < 31 && rec->mrPos < rec->mrBytes.size() && rec->mrBytes[rec->mrPos])
        lf->lfFaceName[i++] = static_cast<char>(rec->mrBytes[rec->mrPos++]);
    lf->lfFaceName[i] = 0;
    lf->lfFontNumber = -1;

    // The family is in the upper four bits of lfPitchAndFamily: 0x22 is 34, and 34 >> 4 gives
    // family 2. Values below 16 or from 112 up leave family at -1, and then no family is set on
    // the font.
    int family = -1;
    if (lf->lfPitchAndFamily >= 16 && lf->lfPitchAndFamily < 112)
    {
        switch (lf->lfPitchAndFamily >> 4)
        {
        case 2: family = 2; break;
        case 3: family = 3; break;
        case 4: family = 4; break;
        case 5: family = 5; break;
        case 6: family = 6; break;
        default: family = 1; break;
        }
    }
    DocFont df;
    docFontInit(&df);
    df.dfCharset = lf->lfCharSet;
    if (docFontSetName(&df, lf->lfFaceName) || (family >= 0 && docFontSetFamilyWord(&df, family)))
    {
        APP_LOG_FAIL();
        docFontClean(&df);
        return -1;
    }
    int fontNum = docFontListMerge(&dc->dcFontList, &df);
    // A failed merge is logged but does not fail the record; the negative number is stored in
    // lfFontNumber and the font can still be selected.
    if (fontNum < 0)
        APP_LOG(lf->lfFaceName, fontNum);
    lf->lfFontNumber = fontNum;
    docFontClean(&df);
    return 0;
}

// Reads a pair of words in which y comes before x. Callers touch the context after a 0 return, so
// a record that is too short leaves it unchanged.
static int mfTwoValues(MetafileRecord* rec, int* x, int* y)
{
    *y = rec->s16();
    *x = rec->s16();
    return rec->mrOk ? 0 : -1;
}

// Reads a mode that may be stored as one word or two. The record size tells which: 4 is the
// three-word head and one word, 5 the head and two. Any other size fails the record.
static int mfSmallValue(MetafileRecord* rec, int* value)
{
    if (rec->mrSize == 4)
        *value = rec->s16();
    else if (rec->mrSize == 5)
        *value = rec->s32();
    else
    {
        APP_LOG(rec->mrSize);
        return -1;
    }
    return rec->mrOk ? 0 : -1;
}

// Makes an object current. Pens, plain brushes and fonts are copied into the context, so they stay
// in force after their slot is deleted or reused. A pattern brush is referred to by slot number,
// which is why deleting it has to deselect it. Selecting a free slot or a palette changes nothing.
static int mfSelectObject(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    int ob = rec->u16();
    if (!rec->mrOk || ob < 0 || ob >= dc->dcObjectCount)
    {
        APP_LOG(ob, dc->dcObjectCount);
        return -1;
    }
    MetafileObject* mfo = &dc->dcObjects[ob];
    switch (mfo->mfoType)
    {
    case MFtypeBRUSH:
    {
        const LogicalBrush* lb = &mfo->mfoLogicalBrush;
        // Style 1 is the null brush and turns filling off; style 2 fills with hatch lines.
        // Clearing dcPatterned takes an earlier pattern brush out of use.
        dc->dcFill = lb->lbStyle != 1;
        dc->dcHatched = lb->lbStyle == 2;
        dc->dcPatterned = 0;
        if (lb->lbStyle < 0 || lb->lbStyle > 2)
            APP_LOG(lb->lbStyle);
        dc->dcBrush = *lb;
        break;
    }
    case MFtypePEN:
        dc->dcPen = mfo->mfoLogicalPen;
        // Style 5 is the null pen. It and styles above 6 draw no outline.
        dc->dcPenVisible = dc->dcPen.lpStyle != 5 && dc->dcPen.lpStyle >= 0 && dc->dcPen.lpStyle <= 6;
        break;
    case MFtypeFONT:
        dc->dcFont = mfo->mfoLogicalFont;
        dc->dcHasFont = 1;
        break;
    case MFtypePATTERNBRUSH:
        // When the pattern's bitmap could not be read, dcPatterned stays 0 while dcFill is 1, so
        // shapes are still filled, with the colour of the brush selected before.
        dc->dcPatterned = mfo->mfoPatternBuffer != nullptr;
        dc->dcPatternObject = ob;
        dc->dcFill = 1;
        dc->dcHatched = 0;
        break;
    default:
        break;
    }
    return 0;
}

// Creates the object a record describes in the first free slot.
static int mfCreateObject(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    int ob = mfFreeSlot(dc);
    if (ob < 0)
        return -1;
    MetafileObject* mfo = &dc->dcObjects[ob];
    // Brush, pen and font set mfoType after their fields have been parsed, so a record that fails
    // halfway leaves the slot free.
    memset(mfo, 0, sizeof *mfo);
    switch (rec->mrFunction)
    {
    case 0x00F7:
        mfo->mfoType = MFtypePALETTE;
        return 0;
    case 0x02FC:
    {
        LogicalBrush* lb = &mfo->mfoLogicalBrush;
        lb->lbStyle = rec->u16();
        mfColor(rec, &lb->lbColor);
        lb->lbHatch = rec->u16();
        if (!rec->mrOk)
            return -1;
        if (lb->lbStyle > 3)
            APP_LOG(dc->dcObjects[ob].mfoLogicalBrush.lbStyle);
        mfo->mfoType = MFtypeBRUSH;
        return 0;
    }
    case 0x02FA:
    {
        LogicalPen* lp = &mfo->mfoLogicalPen;
        lp->lpStyle = rec->u16();
        lp->lpWidth = rec->s16();
        rec->s16();
        mfColor(rec, &lp->lpColor);
        if (!rec->mrOk)
            return -1;
        mfo->mfoType = MFtypePEN;
        return 0;
    }
    case 0x02FB:
        if (mfCreateFont(dc, rec, &mfo->mfoLogicalFont))
            return -1;
        mfo->mfoType = MFtypeFONT;
        return 0;
    case 0x0142:
    {
        // The pattern's bitmap follows a style and a colour-usage word; the
        // slot is taken even when the bitmap is unusable, so later object
        // numbers stay right.
        mfo->mfoType = MFtypePATTERNBRUSH;
        bmLayoutInit(&mfo->mfoPatternLayout);
        rec->u16();
        rec->u16();
        if (!rec->mrOk)
            return -1;
        // What is left of the record after the two words is the bitmap. It is read through a
        // memory stream, so the reader can be shared with bitmaps that come from other streams.
        long expectBytes = static_cast<long>(rec->mrBytes.size() - rec->mrPos);
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        memoryBufferSet(&mb, rec->mrBytes.data() + rec->mrPos, static_cast<int>(expectBytes));
        SioInputStream* sis = sioMemoryInputCreate(&mb);
        if (sis && wmfReadDibImage(&mfo->mfoPatternLayout, &mfo->mfoPatternBuffer, sis,
                                   expectBytes))
            mfo->mfoPatternBuffer = nullptr;
        // The stream reads from mb, so it is closed before the buffer is cleaned.
        if (sis)
            sioInputClose(sis);
        memoryBufferClean(&mb);
        return 0;
    }
    default:
        return -1;
    }
}

int appMetafilePlayRecord(MetafileDeviceContext* dc, MetafileRecord* rec);

int appMetafilePlay(SioInputStream* sis, const MetafileDrawer* drawer, void* drawerData,
                    int mapMode, int deviceWide, int deviceHigh)
{
    return appMetafilePlayInWindow(sis, drawer, drawerData, mapMode, 0, 0, deviceWide, deviceHigh);
}

int appMetafilePlayInWindow(SioInputStream* sis, const MetafileDrawer* drawer, void* drawerData,
                            int mapMode, int windowWide, int windowHigh, int deviceWide,
                            int deviceHigh)
{
    // Peeks at one character: an empty stream counts as a metafile that draws nothing and gives 0,
    // while a stream that ends inside the header gives -1.
    int c = sioInputGetCharacter(sis);
    if (c < 0)
        return 0;
    sioInputUnget(sis);
    int objectCount = 0;
    if (mfSkipHeader(sis, &objectCount))
        return -1;

    MetafileDeviceContext dc;
    dc.dcMapMode = mapMode;
    dc.dcPenVisible = 1;
    dc.dcFill = 1;
    dc.dcRasterOp = 0;
    memset(dc.dcClipRect, 0, sizeof dc.dcClipRect);
    dc.dcHatched = dc.dcPatterned = 0;
    dc.dcPatternObject = -1;
    docFontListInit(&dc.dcFontList);
    dc.dcPen = LogicalPen{0, 1, {0, 0, 0}};
    dc.dcBrush = LogicalBrush{0, {255, 255, 255}, 0};
    memset(&dc.dcFont, 0, sizeof dc.dcFont);
    dc.dcHasFont = 0;
    dc.dcBkColor = MetafileColor{255, 255, 255};
    dc.dcTextColor = MetafileColor{0, 0, 0};
    dc.dcBkMode = 2; // opaque, as a fresh device context has it
    dc.dcPolyFillMode = 1;
    dc.dcTextCharExtra = 0;
    dc.dcJustification[0] = dc.dcJustification[1] = 0;
    dc.dcTextAlignment = 0;
    dc.dcStretchMode = 0;
    dc.dcCurrentX = dc.dcCurrentY = 0;
    dc.dcTransform =
        MetafileTransform{0, 0, windowWide, windowHigh, 0, 0, deviceWide, deviceHigh, nullptr};
    dc.dcDeviceWide = deviceWide;
    dc.dcDeviceHigh = deviceHigh;
    dc.dcObjectCount = objectCount;
    // calloc zeroes the table, which marks each slot MFtypeFREE. The extra element keeps the size
    // above zero for a metafile with no objects, where calloc could otherwise return null and look
    // like a failure.
    dc.dcObjects = static_cast<MetafileObject*>(calloc(objectCount + 1, sizeof(MetafileObject)));
    dc.dcDrawer = drawer;
    dc.dcDrawerData = drawerData;
    if (!dc.dcObjects)
    {
        APP_LOG(dc.dcObjects);
        docFontListClean(&dc.dcFontList);
        return -1;
    }
    // Done once the transform and the device size are set, because modes 6 and 7 compute from
    // them.
    mfApplyMapMode(&dc, mapMode);

    // The result turns to 0 at a proper end record, function 0 with size 3. A stream that stops
    // without one, or a record that fails, leaves it at -1, though what was drawn up to then stays
    // drawn.
    int rval = -1;
    MetafileRecord rec;
    for (;;)
    {
        if (mfReadRecord(sis, &rec))
            break;
        if (rec.mrFunction == 0)
        {
            if (rec.mrSize == 3)
                rval = 0;
            else
                APP_LOG(rec.mrFunction, rec.mrSize);
            break;
        }
        if (appMetafilePlayRecord(&dc, &rec))
        {
            int function = rec.mrFunction;
            long recordSize = rec.mrSize;
            appLog("%s(%3d) function=0x%x recordSize=%ld\n", "appFrame/appWinMeta.cpp", __LINE__,
                   function, recordSize);
            break;
        }
    }
    // Each way out of the loop comes through here, so objects that were not deleted by the
    // metafile are freed too.
    for (int i = 0; i < dc.dcObjectCount; i++)
        mfFreeObject(&dc.dcObjects[i]);
    free(dc.dcObjects);
    docFontListClean(&dc.dcFontList);
    // Transforms saved but not restored are still on the stack; each one holds the link to the one
    // before it.
    while (dc.dcTransform.dctPushed)
    {
        MetafileTransform* pushed = dc.dcTransform.dctPushed;
        dc.dcTransform = *pushed;
        free(pushed);
    }
    return rval;
}

// The records that change only the context; drawing records go to appWinMetaDraw.
int appMetafilePlayRecord(MetafileDeviceContext* dc, MetafileRecord* rec)
{
    MetafileTransform& t = dc->dcTransform;
    int x, y;
    switch (rec->mrFunction)
    {
    case 0x001E:
    {
        // Pushes a copy of the transform. The copy carries the old dctPushed link, so saved states
        // form a list with the newest first.
        MetafileTransform* dct = static_cast<MetafileTransform*>(malloc(sizeof(MetafileTransform)));
        if (!dct)
        {
            APP_LOG(dct);
            return -1;
        }
        *dct = t;
        t.dctPushed = dct;
        return 0;
    }
    case 0x0127:
    {
        int ignore = rec->s16();
        if (ignore >= 0)
            APP_LOG(ignore);
        // A restore without a matching save is logged and ignored, and the play goes on.
        if (!t.dctPushed)
        {
            APP_LOG(dc->dcTransform.dctPushed);
            return 0;
        }
        // The pointer is taken first, because assigning *pushed to t overwrites dctPushed with the
        // next older link.
        MetafileTransform* pushed = t.dctPushed;
        t = *pushed;
        free(pushed);
        return 0;
    }
    case 0x0035:
        return 0;
    case 0x0106:
        dc->dcPolyFillMode = rec->s16();
        return 0;
    case 0x0626:
    case 0x0231:
    case 0x0234:
    case 0x0415:
    case 0x0416:
    case 0x012C:
        // These records are accepted without effect. The loop has already read them whole, so
        // returning 0 is enough to go on to the next one.
        return 0;
    case 0x00F7:
    case 0x02FA:
    case 0x02FB:
    case 0x02FC:
    case 0x0142:
        return mfCreateObject(dc, rec);
    case 0x0102:
        return mfSmallValue(rec, &dc->dcBkMode);
    case 0x0104:
        return mfSmallValue(rec, &dc->dcRasterOp);
    case 0x0107:
        return mfSmallValue(rec, &dc->dcStretchMode);
    case 0x0108:
        dc->dcTextCharExtra = rec->s16();
        return 0;
    case 0x012E:
        return mfSmallValue(rec, &dc->dcTextAlignment);
    case 0x0103:
    {
        int mapMode = rec->s16();
        if (!rec->mrOk)
            return -1;
        return mfApplyMapMode(dc, mapMode);
    }
    case 0x012D:
        return mfSelectObject(dc, rec);
    case 0x01F0:
    {
        int ob = rec->u16();
        if (!rec->mrOk || ob >= dc->dcObjectCount)
        {
            APP_LOG(ob, dc->dcObjectCount);
            return -1;
        }
        // The context knows a pattern brush by its slot alone. Without this, a fill after the
        // delete would look at an emptied slot or at whatever object takes it next.
        if (dc->dcPatternObject == ob)
        {
            dc->dcPatternObject = -1;
            dc->dcPatterned = 0;
        }
        mfFreeObject(&dc->dcObjects[ob]);
        return 0;
    }
    case 0x0201:
        return mfColor(rec, &dc->dcBkColor) ? 0 : -1;
    case 0x0209:
        return mfColor(rec, &dc->dcTextColor) ? 0 : -1;
    case 0x020A:
        dc->dcJustification[0] = rec->s16();
        dc->dcJustification[1] = rec->s16();
        return 0;
    case 0x020B:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        t.dctWindowOrgX = x;
        t.dctWindowOrgY = y;
        return 0;
    case 0x020C:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        t.dctWindowExtX = x;
        t.dctWindowExtY = y;
        // In mode 7 new extents may break the equal scale of the axes, so the window is fitted
        // again. The viewport record below does the same.
        if (dc->dcMapMode == 7)
            mfApplyMapMode(dc, 7);
        return 0;
    case 0x020D:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        t.dctViewportOrgX = x;
        t.dctViewportOrgY = y;
        return 0;
    case 0x020E:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        t.dctViewportExtX = x;
        t.dctViewportExtY = y;
        if (dc->dcMapMode == 7)
            mfApplyMapMode(dc, 7);
        return 0;
    case 0x020F:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        t.dctWindowOrgX += x;
        t.dctWindowOrgY += y;
        return 0;
    case 0x0220:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        // Moves the clip rectangle: elements 0 and 2 are its x values, 1 and 3 its y values.
        dc->dcClipRect[0] += x;
        dc->dcClipRect[2] += x;
        dc->dcClipRect[1] += y;
        dc->dcClipRect[3] += y;
        return 0;
    case 0x0214:
        if (mfTwoValues(rec, &x, &y))
            return -1;
        dc->dcCurrentX = x;
        dc->dcCurrentY = y;
        return 0;
    case 0x0400:
    case 0x0412:
    {
        // Scale the window (0x0412) or viewport (0x0400) extents by two fractions.
        int yDenom = rec->s16(), yNum = rec->s16(), xDenom = rec->s16(), xNum = rec->s16();
        // A zero denominator would divide by zero below, so it ends the play like a record that is
        // too short.
        if (!rec->mrOk || xDenom == 0 || yDenom == 0)
        {
            APP_LOG(xDenom, yDenom);
            return -1;
        }
        int& ex = rec->mrFunction == 0x0412 ? t.dctWindowExtX : t.dctViewportExtX;
        int& ey = rec->mrFunction == 0x0412 ? t.dctWindowExtY : t.dctViewportExtY;
        // Multiplying before dividing keeps the fraction: an extent of 1000 scaled by 3/2 gives
        // 1500, while 3 / 2 taken first would give 1000.
        ex = static_cast<int>(static_cast<long>(ex) * xNum / xDenom);
        ey = static_cast<int>(static_cast<long>(ey) * yNum / yDenom);
        return 0;
    }
    default:
        return appMetafileDrawRecord(dc, rec);
    }
}

int wmfReadDibImage(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis,
                    long expectBytes)
{
    int done = bmReadDibStream(bd, pBuffer, sis);
    // done is the number of bytes the bitmap took. A bitmap that claims more than the record holds
    // is dropped and the outputs are cleared, so the caller is not left with a stale pointer.
    if (done < 0 || done > expectBytes)
    {
        APP_LOG(done, expectBytes);
        if (done >= 0)
        {
            free(*pBuffer);
            *pBuffer = nullptr;
            bmLayoutClean(bd);
        }
        return -1;
    }
    // Skips what follows the bitmap, so the stream ends up past the expected bytes: with 1000
    // expected and 990 read, 10 are skipped. Reaching the end of the stream here is no error.
    for (long i = done; i < expectBytes; i++)
        if (sioInputGetCharacter(sis) < 0)
            break;
    return 0;
}
