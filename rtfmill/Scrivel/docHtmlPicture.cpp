// Pictures in the page: the IMG tag, the picture's file name and the picture
// files. JPEG and PNG pictures are written as stored; metafiles are drawn and
// written as JPEG, and so are bitmaps and cropped pictures, cut to what the
// crop leaves.
#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docTreeDump.h"
#include "Scrivel/docObject.h"
#include "Scrivel/docShape.h"

#include "appFrame/appWinMeta.h"
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/sioFilters.h"
#include "appUtil/sioMemory.h"
#include "bitmap/bmjpeg.h"
#include "bitmap/bmownsize.h"
#include "bitmap/bmpng.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int docIsPicture(const InsertedObject* io)
{
    switch (io->ioKind)
    {
    case DOCokWMF:
    case DOCokPNG:
    case DOCokJPEG:
    case DOCokDIB:
    case DOCokWBITMAP:
        return 1;
    default:
        return 0;
    }
}

// Whether the picture's file is written from its decoded pixels rather than
// copied as stored.
static int docHtmlWritesPixels(const InsertedObject* io)
{
    return io->ioKind == DOCokWMF || io->ioKind == DOCokDIB || io->ioKind == DOCokWBITMAP ||
           io->ioPageShowsBitmap;
}

// A picture shown as stored is shown at the size the document gives it,
// once its own size in pixels is known: its wanted size and scale, or its
// own pixels scaled when it has only a scale.
static void docHtmlTakeGoalSize(InsertedObject* io)
{
    if (io->ioTwipsWide > 0 && io->ioTwipsHigh > 0)
    {
        int gw, gh;
        docObjectGoalPixels(&gw, &gh, io);
        if (gw > 0 && gh > 0)
        {
            io->ioPixelsWide = gw;
            io->ioPixelsHigh = gh;
        }
        return;
    }
    auto scaled = [](int pixels, int scale)
    {
        if (scale <= 0 || scale == 100)
            return pixels;
        long p = (static_cast<long>(pixels) * scale + 50) / 100;
        return static_cast<int>(std::clamp(p, 1L, static_cast<long>(DOC_MAX_PICTURE_PIXELS)));
    };
    io->ioPixelsWide = scaled(io->ioPixelsWide, io->ioScaleX);
    io->ioPixelsHigh = scaled(io->ioPixelsHigh, io->ioScaleY);
}

// Finds the picture's size in the page and, for a metafile, draws it. 0 with
// a picture to show, 1 when there is none.
static int docHtmlPreparePicture(InsertedObject* io)
{
    if (io->ioPixelsWide > 0)
        return 0;
    switch (io->ioKind)
    {
    case DOCokJPEG:
    {
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        if (memoryBufferSet(&mb, io->ioData.data(), static_cast<int>(io->ioData.size())))
        {
            memoryBufferClean(&mb);
            return -1;
        }
        SioInputStream* sis = sioMemoryInputCreate(&mb);
        BitmapLayout bd;
        bmLayoutInit(&bd);
        unsigned char* buffer = nullptr;
        int res = sis ? bmJpegReadStream(&bd, &buffer, sis) : -1;
        if (sis)
            sioInputClose(sis);
        memoryBufferClean(&mb);
        if (!res)
        {
            io->ioPixelsWide = static_cast<int>(bd.bdPixelsWide);
            io->ioPixelsHigh = static_cast<int>(bd.bdPixelsHigh);
        }
        free(buffer);
        bmLayoutClean(&bd);
        // The page shows the bytes as stored, so a picture the decoder
        // refuses (CMYK, or larger than it decodes) still has the size its
        // frame header gives.
        double xPerInch, yPerInch;
        if (res && !bmOwnPixelSize(&io->ioPixelsWide, &io->ioPixelsHigh, &xPerInch, &yPerInch,
                                   io->ioData.data(), static_cast<long>(io->ioData.size())))
            res = 0;
        if (res)
            return 1;
        docHtmlTakeGoalSize(io);
        return 0;
    }
    case DOCokPNG:
    {
        double xPerInch, yPerInch;
        if (bmOwnPixelSize(&io->ioPixelsWide, &io->ioPixelsHigh, &xPerInch, &yPerInch,
                           io->ioData.data(), static_cast<long>(io->ioData.size())))
            return 1;
        docHtmlTakeGoalSize(io);
        return 0;
    }
    case DOCokWMF:
    {
        const unsigned char* bytes;
        int count;
        if (docObjectMetafileRecords(&bytes, &count, io))
            return 1;
        int wide, high;
        docObjectGoalPixels(&wide, &high, io);
        if (wide <= 0 || high <= 0)
            return 1;
        // A metafile that only holds one bitmap gives that bitmap; any other
        // is drawn.
        if (wmfExtractBitmapFromBytes(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count) == 0)
        {
            if (!bmJpegCanWrite(&io->ioBitmap, 0))
            {
                io->ioPixelsWide = wide;
                io->ioPixelsHigh = high;
                return 0;
            }
            free(io->ioBitmapBuffer);
            io->ioBitmapBuffer = nullptr;
            bmLayoutClean(&io->ioBitmap);
            bmLayoutInit(&io->ioBitmap);
        }
        if (appMetafileBytesToBitmap(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count, wide, high))
            return 1;
        if (bmJpegCanWrite(&io->ioBitmap, 0))
            return 1;
        io->ioPixelsWide = static_cast<int>(io->ioBitmap.bdPixelsWide);
        io->ioPixelsHigh = static_cast<int>(io->ioBitmap.bdPixelsHigh);
        return 0;
    }
    case DOCokDIB:
    case DOCokWBITMAP:
    {
        // Bitmaps have no form a page shows as stored: they go out as JPEG.
        if ((!io->ioBitmapBuffer && docObjectReadRasterBitmap(io)) || bmJpegCanWrite(&io->ioBitmap, 0))
        {
            APP_LOG(io->ioKind, io->ioData.size());
            return 1;
        }
        int wide, high;
        docObjectGoalPixels(&wide, &high, io);
        io->ioPixelsWide = wide > 0 ? wide : static_cast<int>(io->ioBitmap.bdPixelsWide);
        io->ioPixelsHigh = high > 0 ? high : static_cast<int>(io->ioBitmap.bdPixelsHigh);
        return 0;
    }
    default:
        return 1;
    }
}

// The pixels that a crop of some twips takes off a side of n pixels that
// stands for the given twips; never all of them.
static int docHtmlCropPixels(int cropTwips, int pixels, long twips)
{
    if (cropTwips <= 0 || twips <= 0)
        return 0; // a negative crop widens the frame; the file keeps the picture
    long px = (static_cast<long>(cropTwips) * pixels + twips / 2) / twips;
    return static_cast<int>(std::min<long>(px, pixels - 1));
}

// A cropped picture is shown by a file that holds only what the crop
// leaves: HTML has no crop that every reader honours. The picture is
// decoded, cut and written as JPEG; one that cannot be is shown whole.
static void docHtmlCropPicture(InsertedObject* io)
{
    const PictureProperties* pip = &io->ioPictureProperties;
    if (io->ioPageShowsBitmap || (pip->pipCropLeftTwips <= 0 && pip->pipCropRightTwips <= 0 &&
                                  pip->pipCropTopTwips <= 0 && pip->pipCropBottomTwips <= 0))
        return;
    if (!io->ioBitmapBuffer)
    {
        int res = -1;
        if (io->ioKind == DOCokJPEG)
            res = docObjectReadBitmap(io, io->ioData.data(), static_cast<int>(io->ioData.size()),
                                      bmJpegReadStream);
        else if (io->ioKind == DOCokPNG)
            res = bmPngReadBytes(&io->ioBitmap, &io->ioBitmapBuffer, io->ioData.data(),
                                 static_cast<long>(io->ioData.size()));
        if (res || !io->ioBitmapBuffer)
        {
            APP_LOG(io->ioKind, res);
            return;
        }
    }
    if (bmJpegCanWrite(&io->ioBitmap, 0))
    {
        APP_LOG(io->ioBitmap.bdBitsPerSample);
        return;
    }
    int pixW = static_cast<int>(io->ioBitmap.bdPixelsWide);
    int pixH = static_cast<int>(io->ioBitmap.bdPixelsHigh);
    // Crops are twips of the picture's own size.
    long tw = io->ioTwipsWide > 0 ? io->ioTwipsWide : static_cast<long>(pixW) * DOC_TWIPS_PER_PIXEL;
    long th = io->ioTwipsHigh > 0 ? io->ioTwipsHigh : static_cast<long>(pixH) * DOC_TWIPS_PER_PIXEL;
    int left = docHtmlCropPixels(pip->pipCropLeftTwips, pixW, tw);
    int right = docHtmlCropPixels(pip->pipCropRightTwips, pixW, tw);
    int top = docHtmlCropPixels(pip->pipCropTopTwips, pixH, th);
    int bottom = docHtmlCropPixels(pip->pipCropBottomTwips, pixH, th);
    int keptW = std::max(pixW - left - right, 1), keptH = std::max(pixH - top - bottom, 1);
    left = std::min(left, pixW - keptW);
    top = std::min(top, pixH - keptH);
    if (bmCropBitmap(&io->ioBitmap, &io->ioBitmapBuffer, left, top, keptW, keptH))
        return;
    io->ioPixelsWide = std::max(1, static_cast<int>(static_cast<long>(io->ioPixelsWide) * keptW / pixW));
    io->ioPixelsHigh = std::max(1, static_cast<int>(static_cast<long>(io->ioPixelsHigh) * keptH / pixH));
    io->ioPageShowsBitmap = 1;
}

// Gives the picture a file name that no other picture has: the file is
// created here, and a number whose file exists is passed over, so pictures of
// earlier pages in the folder are never overwritten.
static int docHtmlImageName(InsertedObject* io, HtmlWriter* hw, const char* extension)
{
    if (!io->ioFileName.empty())
        return 0;
    if (hw->hwcAsMimeAggregate)
    {
        // A part of the body, no file: the name only needs to differ from
        // the other pictures' names.
        if (!io->ioPictureNumber)
            io->ioPictureNumber = static_cast<unsigned long>(appUniqueNumber()) & 0xFFFFFFFFUL;
        char name[64];
        snprintf(name, sizeof name, "%08lx.%s", io->ioPictureNumber, extension);
        io->ioFileName = name;
        return 0;
    }
    const char* folder = hw->hwcPictureFolder.c_str();
    if (appDirectoryExists(folder) && appCreateDirectory(folder) && appDirectoryExists(folder))
    {
        APP_LOG(folder);
        return -1;
    }
    unsigned long number = io->ioPictureNumber ? io->ioPictureNumber
                                               : static_cast<unsigned long>(appUniqueNumber());
    for (int attempt = 0; attempt < 100000; attempt++, number++)
    {
        number &= 0xFFFFFFFFUL;
        char name[64], other[64];
        snprintf(name, sizeof name, "/%08lx.%s", number, extension);
        // A number is one picture's, whatever its kind.
        snprintf(other, sizeof other, "/%08lx.%s", number, strcmp(extension, "png") ? "png" : "jpg");
        std::string path = hw->hwcPictureFolder + name;
        if (access((hw->hwcPictureFolder + other).c_str(), F_OK) == 0)
            continue;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0)
        {
            close(fd);
            io->ioPictureNumber = number;
            io->ioFileName = path;
            return 0;
        }
        if (errno != EEXIST)
        {
            APP_LOG(path.c_str(), errno);
            return -1;
        }
    }
    APP_LOG(number);
    return -1;
}

int docHtmlWritePicture(HtmlWriter* hw, InsertedObject* io, int* written)
{
    *written = 0;
    if (!docIsPicture(io))
        return 0;
    int res = docHtmlPreparePicture(io);
    if (res < 0)
    {
        APP_LOG(res);
        return -1;
    }
    if (res > 0)
        return 0;
    docHtmlCropPicture(io);
    const char* extension = io->ioKind == DOCokPNG && !io->ioPageShowsBitmap ? "png" : "jpg";
    if (docHtmlImageName(io, hw, extension))
        return -1;
    // The source is the name relative to the page, or the picture's part.
    std::string source = hw->hwcAsMimeAggregate ? "cid:" + io->ioFileName + "."
                                                : io->ioFileName.substr(hw->hwcDirectoryLength);
    docHtmlPutString("<IMG", hw);
    if (hw->hwcColumn > 10 && hw->hwcColumn + static_cast<int>(source.size()) + 6 > 76)
        docHtmlNewline(hw);
    else
        docHtmlPutString(" ", hw);
    docHtmlPutString("SRC=\"", hw);
    docHtmlPutString(source.c_str(), hw);
    docHtmlPutString("\"", hw);
    char v[16];
    snprintf(v, sizeof v, "%d", io->ioPixelsWide);
    docHtmlWriteAttribute(hw, "WIDTH", v);
    snprintf(v, sizeof v, "%d", io->ioPixelsHigh);
    docHtmlWriteAttribute(hw, "HEIGHT", v);
    docHtmlPutString(" ALT=\"&lt;IMG&gt;\">", hw);
    docHtmlNewline(hw);
    hw->hwcImageCount++;
    *written = 1;
    return 0;
}

// A picture as a base64 part of the MIME body: stored pictures as stored,
// metafiles as the JPEG drawn from them.
static int docHtmlWritePicturePart(InsertedObject* io, HtmlWriter* hw)
{
    SioOutputStream* sos = hw->hwcSos;
    sioOutputPrintf(sos, "--%s\r\nContent-Type: %s\r\nContent-Id: <%s.>\r\n"
                         "Content-Transfer-Encoding: base64\r\nContent-Disposition: inline;\r\n"
                         " filename=\"%s\"\r\n\r\n",
                    hw->hwcMimeBoundary.c_str(),
                    io->ioKind == DOCokPNG && !io->ioPageShowsBitmap ? "image/png" : "image/jpeg",
                    io->ioFileName.c_str(), io->ioFileName.c_str());
    SioOutputStream* b64 = sioBase64OutputCreate(sos);
    if (!b64)
    {
        APP_LOG(io->ioFileName.c_str());
        return -1;
    }
    int res = 0;
    if (docHtmlWritesPixels(io))
        res = io->ioBitmapBuffer ? bmJpegWriteStream(&io->ioBitmap, io->ioBitmapBuffer, b64) : 0;
    else
        for (size_t done = 0; done < io->ioData.size() && !res; done += 1024)
        {
            int n = static_cast<int>(std::min<size_t>(1024, io->ioData.size() - done));
            if (sioOutputWriteBytes(b64, io->ioData.data() + done, n) != n)
            {
                APP_LOG(done);
                res = -1;
            }
        }
    if (sioOutputClose(b64))
        res = -1;
    return res;
}

static int docHtmlWritePictureFile(InsertedObject* io, HtmlWriter* hw)
{
    if (hw->hwcAsMimeAggregate)
        return docHtmlWritePicturePart(io, hw);
    if (docHtmlWritesPixels(io))
    {
        if (!io->ioBitmapBuffer)
            return 0;
        if (bmJpegWriteFile(io->ioFileName.c_str(), io->ioBitmapBuffer, &io->ioBitmap, 0))
        {
            APP_LOG(io->ioFileName.c_str());
            return -1;
        }
        return 0;
    }
    FILE* f = fopen(io->ioFileName.c_str(), "wb");
    if (!f)
    {
        APP_LOG(io->ioFileName.c_str());
        return -1;
    }
    // Copied in blocks, as stored.
    size_t done = 0;
    while (done < io->ioData.size())
    {
        size_t n = std::min<size_t>(1024, io->ioData.size() - done);
        if (fwrite(io->ioData.data() + done, 1, n, f) != n)
        {
            APP_LOG(done);
            fclose(f);
            return -1;
        }
        done += n;
    }
    if (fclose(f))
    {
        APP_LOG(io->ioFileName.c_str());
        return -1;
    }
    return 0;
}

// The picture files of a shape, of its text and of its group's shapes.
static int docHtmlWriteShapePictureFiles(DocShape* ds, HtmlWriter* hw)
{
    if (ds->dsHasPicture && !ds->dsPicture.ioFileName.empty() &&
        docHtmlWritePictureFile(&ds->dsPicture, hw))
        return -1;
    if (ds->dsText && docHtmlWritePictureFiles(ds->dsText, hw))
        return -1;
    for (DocShape* child : ds->dsChildren)
        if (docHtmlWriteShapePictureFiles(child, hw))
            return -1;
    return 0;
}

int docHtmlWritePictureFiles(DocTreeItem* bi, HtmlWriter* hw)
{
    if (bi->biLevel == DOClevPARA)
    {
        for (const ParaParticule& tp : bi->biParaParticules)
        {
            if (tp.tpKind == DOCkindSHAPE && tp.tpObjectNumber >= 0 &&
                tp.tpObjectNumber < static_cast<int>(bi->biParaShapes.size()))
            {
                if (docHtmlWriteShapePictureFiles(bi->biParaShapes[tp.tpObjectNumber], hw))
                    return -1;
                continue;
            }
            if (tp.tpKind != DOCkindOBJECT || tp.tpObjectNumber < 0 ||
                tp.tpObjectNumber >= static_cast<int>(bi->biParaObjects.size()))
                continue;
            InsertedObject* io = &bi->biParaObjects[tp.tpObjectNumber];
            if (io->ioFileName.empty())
                continue;
            if (docHtmlWritePictureFile(io, hw))
                return -1;
        }
        return 0;
    }
    if (bi->biLevel < DOClevDOC || bi->biLevel > DOClevCELL)
    {
        APP_LOG(docLevelStr(bi->biLevel));
        return -1;
    }
    for (DocTreeItem* child : bi->biChildren)
        if (docHtmlWritePictureFiles(child, hw))
            return -1;
    return 0;
}
