// Pictures in the lines of a paragraph: metafiles played as PostScript with
// their own fonts, bitmaps (JPEG, PNG, device-independent and -dependent
// bitmaps, a metafile's single bitmap) as images; a picture that cannot be
// drawn (an OS/2 metafile, which has no player) is replaced by its frame.
#include "docPs/docPsPrint.h"

#include "appFrame/appWinMeta.h"
#include "appFrame/appWinMetaPs.h"
#include "appUtil/appLog.h"
#include "appUtil/sioMemory.h"
#include "Scrivel/docObject.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmeps.h"
#include "bitmap/bmjpeg.h"
#include "bitmap/bmpng.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Metafile extents without a goal size are hundredths of millimetres.
int twipsOfHundredthsMm(int v)
{
    return static_cast<int>(static_cast<long>(v) * 1440 / 2540);
}

int pictureKind(const InsertedObject* io)
{
    return io->ioKind == DOCokOLE ? io->ioResultKind : io->ioKind;
}

void markPage(DocPsPrinter* dpp)
{
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
}

// A device-independent bitmap reads as the bytes it takes, which here are all.
int readDib(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis)
{
    return bmReadDibStream(bd, pBuffer, sis) < 0 ? -1 : 0;
}

int decodeWith(InsertedObject* io, DocPictureReader read)
{
    return docObjectReadBitmap(io, io->ioData.data(), static_cast<int>(io->ioData.size()), read);
}

int isCropped(const InsertedObject* io)
{
    const PictureProperties* pip = &io->ioPictureProperties;
    return pip->pipCropTopTwips || pip->pipCropBottomTwips || pip->pipCropLeftTwips ||
           pip->pipCropRightTwips;
}

// A cropped picture is drawn whole, moved so that the part it keeps lands
// at the object's place, and clipped to that part; grestore ends it.
void beginCrop(DocPsPrinter* dpp, const InsertedObject* io, int* x, int* y)
{
    int wide, high;
    docPsPictureSize(&wide, &high, io);
    sioOutputPrintf(dpp->dppState.psOutput,
                    "gsave %d %d moveto %d 0 rlineto 0 %d rlineto %d 0 rlineto closepath clip "
                    "newpath\n",
                    *x, *y - high, wide, high, -wide);
    const PictureProperties* pip = &io->ioPictureProperties;
    *x -= static_cast<int>(static_cast<long>(pip->pipCropLeftTwips) * io->ioScaleXUsed / 100);
    *y += static_cast<int>(static_cast<long>(pip->pipCropBottomTwips) * io->ioScaleYUsed / 100);
}

// After a picture or an EPS program has drawn, the font and colour in force
// are no longer those the printer last set.
void forgetFontAndColour(DocPsPrinter* dpp, DrawingContext* dc)
{
    dc->dcCurrentFontValid = 0;
    dc->dcCurrentColorValid = 0;
    dpp->dppCidSizeSelected = -1;
}

// The decoded picture is not kept: a document of many pictures prints in
// the memory of one.
void forgetBitmap(InsertedObject* io)
{
    free(io->ioBitmapBuffer);
    io->ioBitmapBuffer = nullptr;
    bmLayoutClean(&io->ioBitmap);
    bmLayoutInit(&io->ioBitmap);
}
} // namespace

void docPsPictureSize(int* wide, int* high, const InsertedObject* io)
{
    int cw, ch;
    docObjectCroppedTwips(&cw, &ch, io);
    long w = cw > 0 ? cw : twipsOfHundredthsMm(io->ioPicWide);
    long h = ch > 0 ? ch : twipsOfHundredthsMm(io->ioPicHigh);
    *wide = static_cast<int>(w * io->ioScaleXUsed / 100);
    *high = static_cast<int>(h * io->ioScaleYUsed / 100);
}

int docPsObjectBitmap(InsertedObject* io, int renderMetafiles)
{
    if (io->ioBitmapBuffer)
        return 0;
    int res = -1;
    switch (pictureKind(io))
    {
    case DOCokJPEG:
        res = decodeWith(io, bmJpegReadStream);
        break;
    case DOCokPNG:
        res = bmPngReadBytes(&io->ioBitmap, &io->ioBitmapBuffer, io->ioData.data(),
                             static_cast<long>(io->ioData.size()));
        break;
    case DOCokDIB:
        res = decodeWith(io, readDib);
        break;
    case DOCokWBITMAP:
    {
        // The rows alone: what they are made of is in the picture's words.
        const PictureProperties* pip = &io->ioPictureProperties;
        res = bmReadDdbBytes(&io->ioBitmap, &io->ioBitmapBuffer, io->ioData.data(),
                             static_cast<long>(io->ioData.size()), io->ioPicWide, io->ioPicHigh,
                             pip->pipWbmBytesPerRow,
                             pip->pipWbmBitsPerPixel > 0 ? pip->pipWbmBitsPerPixel : 1,
                             pip->pipWbmPlanes);
        break;
    }
    case DOCokWMF:
    {
        const unsigned char* bytes = io->ioData.data();
        int count = static_cast<int>(io->ioData.size());
        res = wmfExtractBitmapFromBytes(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count);
        if (res != 0 && renderMetafiles)
        {
            // Drawn at 96 pixels per inch of its size on the page.
            int wide, high;
            docPsPictureSize(&wide, &high, io);
            res = appMetafileBytesToBitmap(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count,
                                           std::max(1, wide / 15), std::max(1, high / 15));
        }
        return res;
    }
    default:
        break;
    }
    if (res)
    {
        free(io->ioBitmapBuffer);
        io->ioBitmapBuffer = nullptr;
    }
    return res ? -1 : 0;
}

void docPsDrawObjectFrame(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                          const InsertedObject* io, const ParticuleData* pd, int baseline)
{
    int wide, high;
    docPsPictureSize(&wide, &high, io);
    docDrawSetColorRgb(dc, dpp, 0, 0, 0);
    int x0 = xShift + pd->pdX0Twips;
    int y1 = baseline + yShift;
    int y0 = y1 - high;
    SioOutputStream* sos = dpp->dppState.psOutput;
    sioOutputPrintf(sos, "%d %d moveto ", x0, y0);
    sioOutputPrintf(sos, "%d %d lineto ", x0 + pd->pdWidthTwips, y0);
    sioOutputPrintf(sos, "%d %d lineto ", x0 + pd->pdWidthTwips, y1);
    sioOutputPrintf(sos, "%d %d lineto ", x0, y1);
    sioOutputPutString("closepath stroke\n", sos);
    markPage(dpp);
}

int docPsDrawBitmapObject(DocPsPrinter* dpp, const InsertedObject* io, const BitmapLayout* bd,
                          const unsigned char* buffer, int x, int y)
{
    int w, h;
    bmSizeInTwips(&w, &h, bd);
    int goalWide, goalHigh;
    docPsPictureSize(&goalWide, &goalHigh, io);
    double xs = io->ioScaleXUsed / 100.0, ys = io->ioScaleYUsed / 100.0;
    long tw = io->ioTwipsWide > 0 ? io->ioTwipsWide : twipsOfHundredthsMm(io->ioPicWide);
    long th = io->ioTwipsHigh > 0 ? io->ioTwipsHigh : twipsOfHundredthsMm(io->ioPicHigh);
    if (w > 20 && tw > 0)
        xs *= static_cast<double>(tw) / w;
    if (h > 20 && th > 0)
        ys *= static_cast<double>(th) / h;
    PrintingState* ps = &dpp->dppState;
    if (bmPsDrawImageInUnits(ps->psOutput, 20 * xs, -20 * ys, x, y, 0, 0,
                             static_cast<int>(bd->bdPixelsWide), static_cast<int>(bd->bdPixelsHigh),
                             ps->psUsePostScriptFilters, ps->psUseIndexedImages, bd, buffer))
    {
        APP_LOG_FAIL();
        return -1;
    }
    markPage(dpp);
    return 0;
}

int docPsDrawPicture(DocPsPrinter* dpp, const InsertedObject* io, int x, int y)
{
    PrintingState* ps = &dpp->dppState;
    SioOutputStream* sos = ps->psOutput;
    if (pictureKind(io) != DOCokWMF)
    {
        APP_LOG(io->ioKind, io->ioResultKind);
        return -1;
    }
    PostScriptTypefaceList pstl;
    psFaceListInit(&pstl);
    if (docPsListPictureFonts(&pstl, io, dpp->dppFontList, "pf"))
    {
        APP_LOG_FAIL();
        psFaceListClean(&pstl);
        return -1;
    }
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioInputStream* sis = nullptr;
    if (memoryBufferSet(&mb, io->ioData.data(), static_cast<int>(io->ioData.size())) ||
        !(sis = sioMemoryInputCreate(&mb)))
    {
        SioInputStream* sisMem = sis;
        APP_LOG(sisMem);
        memoryBufferClean(&mb);
        psFaceListClean(&pstl);
        return -1;
    }
    int goalWide = io->ioTwipsWide > 0 ? io->ioTwipsWide : twipsOfHundredthsMm(io->ioPicWide);
    int goalHigh = io->ioTwipsHigh > 0 ? io->ioTwipsHigh : twipsOfHundredthsMm(io->ioPicHigh);
    sioOutputPutString("100 dict begin\n", sos);
    psDefineFonts(ps, &pstl, 1);
    sioOutputPrintf(sos, "gsave %d %d translate %%{IMG\n", x,
                    y - static_cast<int>(goalHigh * io->ioScaleYUsed / 100.0));
    if (io->ioScaleXUsed != 100 || io->ioScaleYUsed != 100)
        sioOutputPrintf(sos, "%f %f scale\n", io->ioScaleXUsed / 100.0, io->ioScaleYUsed / 100.0);
    if (wmfPlayToPostScript(ps, sis, dpp->dppFontList, ps->psUsePostScriptFilters,
                            ps->psUseIndexedImages, io->ioMapMode, io->ioPicWide, io->ioPicHigh,
                            goalWide, goalHigh))
        APP_LOG_FAIL(); // what was played stays; the picture is closed below
    sioOutputPrintf(sos, "grestore end %%}IMG\n");
    sioInputClose(sis);
    memoryBufferClean(&mb);
    psFaceListClean(&pstl);
    markPage(dpp);
    return 0;
}

int docPsDrawObject(DocPsPrinter* dpp, DrawingContext* dc, int xShift, int yShift,
                    InsertedObject* io, const ParticuleData* pd, int baseline)
{
    int x = xShift + pd->pdX0Twips;
    int y = yShift + baseline;
    int cropped = isCropped(io) && pictureKind(io) != DOCokEPS;
    if (cropped)
        beginCrop(dpp, io, &x, &y);
    switch (pictureKind(io))
    {
    case DOCokWMF:
    {
        // A metafile that holds one bitmap prints that bitmap.
        int single = docPsObjectBitmap(io, 0);
        if (single == 0)
        {
            int res = docPsDrawBitmapObject(dpp, io, &io->ioBitmap, io->ioBitmapBuffer, x, y);
            forgetBitmap(io);
            if (res)
            {
                APP_LOG_FAIL();
                return -1;
            }
            break;
        }
        if (docPsDrawPicture(dpp, io, x, y))
        {
            APP_LOG_FAIL();
            docPsDrawObjectFrame(dpp, dc, xShift, yShift, io, pd, baseline);
            break;
        }
        forgetFontAndColour(dpp, dc); // the picture set its own
        break;
    }
    case DOCokPNG:
    case DOCokJPEG:
    case DOCokDIB:
    case DOCokWBITMAP:
        if (docPsObjectBitmap(io, 0))
        {
            const unsigned char* ioPrivate = io->ioBitmapBuffer;
            APP_LOG(ioPrivate, io->ioData.size());
            docPsDrawObjectFrame(dpp, dc, xShift, yShift, io, pd, baseline);
            break;
        }
        {
            int res = docPsDrawBitmapObject(dpp, io, &io->ioBitmap, io->ioBitmapBuffer, x, y);
            forgetBitmap(io);
            if (res)
            {
                APP_LOG_FAIL();
                return -1;
            }
        }
        break;
    case DOCokEPS:
        if (docPsDrawEpsObject(dpp, io, x, y))
        {
            APP_LOG_FAIL();
            docPsDrawObjectFrame(dpp, dc, xShift, yShift, io, pd, baseline);
            break;
        }
        forgetFontAndColour(dpp, dc); // the program set its own
        break;
    default:
        // A kind this printer has no player for keeps its place as a frame.
        APP_LOG(io->ioKind, io->ioResultKind);
        docPsDrawObjectFrame(dpp, dc, xShift, yShift, io, pd, baseline);
        break;
    }
    if (cropped)
        sioOutputPutString("grestore\n", dpp->dppState.psOutput);
    dpp->dppState.psLinkParticuleCount++;
    return 1;
}
