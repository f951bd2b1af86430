/*
 * Translates between GIF streams and palette bitmaps in memory, on top of the record-level gif
 * functions. Reading walks the records and keeps the first image, carrying the transparent index
 * from a control extension into the image that follows it. Writing first builds a colour map and
 * settles the transparent index, then puts out screen descriptor, optional control extension,
 * image descriptor and rows, in that order. Functions here return 0 on success and -1 on failure,
 * while the gif functions they call return nonzero on success, so the tests run opposite ways.
 */
#include "bitmap/bmgif.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"
#include "bitmap/bmgiflib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Logs an extension the reader does not use; the rest of its blocks are skipped.
int skipExtension(GifFileType* gft, int extensionType, unsigned char block[256],
                  int* transparent)
{
    // block[0] is the sub-block's length and its data starts at block[1], so the flags are
    // block[1] and the index is block[4]. The bytes 4, 1, 0, 0, 7 make 7 transparent. With flag
    // bit 0 clear, an index from an earlier extension stays in force.
    if (extensionType == 0xF9)
    {
        if (block[0] >= 4 && (block[1] & 1))
            *transparent = block[4];
    }
    else if (extensionType == 0xFE)
    {
        // Comments are logged with their length: the text comes from outside.
        long length = block[0];
        APP_LOG(extensionType, length);
        std::string text(reinterpret_cast<char*>(block + 1), block[0]);
        // Control characters, quotes and bytes above 126 become '?', so a line break or quote in
        // the file can't end the logged string early.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32 || c == '"' || static_cast<unsigned char>(c) > 126)
                c = '?';
        appLog("Comment=\"%s\"\n", text.c_str());
    }
    else if (extensionType == 0xFF)
    {
        APP_LOG(extensionType);
        // The application name is the first 8 bytes; the authentication code after it is not
        // logged.
        std::string text(reinterpret_cast<char*>(block + 1), block[0] < 8 ? block[0] : 8);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32 || c == '"' || static_cast<unsigned char>(c) > 126)
                c = '?';
        appLog("Application=\"%s\"\n", text.c_str());
    }
    else
        APP_LOG(extensionType);
    // Length 0 means gifGetExtension has already consumed the terminator. Reading on would swallow
    // the start of the next record.
    if (block[0] == 0)
        return 0;
    for (;;)
    {
        int gotData = 0;
        if (!gifGetExtensionNext(gft, &gotData, block))
        {
            APP_LOG_FAIL();
            return -1;
        }
        if (!gotData)
            return 0;
    }
}

// Decodes one image into a new buffer, which passes to the caller through *pBuffer only on
// success. After a failure bd may already hold the palette, so the caller still has to clean it.
int readImage(GifFileType* gft, BitmapLayout* bd, unsigned char** pBuffer, int transparent)
{
    if (!gifGetImageDesc(gft))
        return -1;
    bd->bdPixelsWide = gft->gidWide;
    bd->bdPixelsHigh = gft->gidHigh;
    // Alpha must be settled before bmCalculateSizes: it doubles a pixel from 8 to 16 bits, and the
    // row and buffer lengths used below follow from that.
    bd->bdHasAlpha = transparent >= 0;
    bd->bdUnit = BMunitINCH;
    bd->bdXResolution = bd->bdYResolution = 72;
    bd->bdBitsPerSample = 8;
    bd->bdColorEncoding = BMcoRGB8PALETTE;
    bd->bdBitsPerPixel = bd->bdHasAlpha ? 16 : 8;
    if (bmCalculateSizes(bd))
    {
        APP_LOG_FAIL();
        return -1;
    }
    unsigned char* buffer = static_cast<unsigned char*>(malloc(bd->bdBufferLength));
    if (!buffer)
    {
        APP_LOG(bd->bdBufferLength, buffer);
        return -1;
    }
    // Room for 256 entries whatever the file's map holds, because a pixel is a byte and may name
    // an index beyond that map.
    bd->bdRGB8Palette = static_cast<RGB8Color*>(malloc(256 * sizeof(RGB8Color)));
    if (!bd->bdRGB8Palette)
    {
        APP_LOG(256, bd->bdRGB8Palette);
        free(buffer);
        return -1;
    }
    long high = bd->bdPixelsHigh;
    int wide = static_cast<int>(bd->bdPixelsWide);
    auto readRow = [&](long row)
    {
        if (!gifGetLine(gft, buffer + row * bd->bdBytesPerRow, wide))
        {
            APP_LOG(row);
            return false;
        }
        return true;
    };
    bool ok = true;
    if (gft->gidInterlaced)
    {
        // Interlaced rows arrive in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
        // then 1, 3, 5, 7, 9.
        static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4 && ok; pass++)
            for (long row = start[pass]; row < high && ok; row += step[pass])
                ok = readRow(row);
    }
    else
        for (long row = 0; row < high && ok; row++)
            ok = readRow(row);
    if (!ok)
    {
        free(buffer);
        return -1;
    }
    // The image's own map wins over the screen's. If the file has neither, the screen map still
    // holds the white entries from gifInitColorMap.
    const GifColorMap* gcm = gft->gidImageColorMap.gcmColorCount > 0 ? &gft->gidImageColorMap
                                                                       : &gft->gsdScreenColorMap;
    for (int i = 0; i < 256; i++)
    {
        bd->bdRGB8Palette[i] = gcm->gcmColors[i];
        bd->bdRGB8Palette[i].rgb8Alpha = i == transparent ? 0 : 255;
    }
    int highest = 0;
    for (long row = 0; row < high; row++)
    {
        unsigned char* r = buffer + row * bd->bdBytesPerRow;
        for (int x = 0; x < wide; x++)
            if (r[x] > highest)
                highest = r[x];
        // Widens indexes to index and alpha pairs in place. It runs from the right because pair x
        // lands on bytes 2x and 2x + 1, which from the left would overwrite indexes not yet read.
        // With 7 transparent, the row 5, 7 becomes 5, 255, 7, 0.
        if (bd->bdHasAlpha)
            for (int x = wide - 1; x >= 0; x--)
            {
                int index = r[x];
                r[2 * x] = static_cast<unsigned char>(index);
                r[2 * x + 1] = index == transparent ? 0 : 255;
            }
    }
    // Counts up to the highest index a pixel uses, not the size of the file's map; a transparent
    // index that no pixel uses can lie outside it.
    bd->bdColorCount = highest + 1;
    *pBuffer = buffer;
    return 0;
}
} // namespace

int bmReadGifStream(BitmapLayout* bdOut, unsigned char** pBuffer, SioInputStream* sis)
{
    GifFileType* gft = gifOpenInput(sis);
    if (!gft)
    {
        APP_LOG(gft);
        return -1;
    }
    // Work goes into a local layout, so the caller's stays untouched when reading fails.
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int transparent = -1;
    int rval = 0;
    bool gotImage = false;
    unsigned char block[256];
    for (bool more = true; more;)
    {
        int type;
        if (!gifGetRecordType(gft, &type))
        {
            rval = -1;
            break;
        }
        switch (type)
        {
        case GIFrecEXTENSION:
        {
            int code;
            if (!gifGetExtension(gft, &code, block) ||
                skipExtension(gft, code, block, &transparent))
            {
                rval = -1;
                more = false;
            }
            break;
        }
        // A second image ends the loop without an error, and the first is kept.
        case GIFrecIMAGE:
            if (gotImage)
            {
                APP_LOG(gotImage);
                more = false;
                break;
            }
            if (readImage(gft, &bd, &buffer, transparent))
            {
                rval = -1;
                more = false;
                break;
            }
            gotImage = true;
            break;
        default:
            more = false;
            break;
        }
    }
    // Once the image is in, a damaged tail does not lose it.
    if (gotImage)
        rval = 0;
    // Frees the colour maps inside gft as well; readImage has already copied the colours it needs.
    gifCloseInput(gft);
    if (rval == 0 && !gotImage)
    {
        // A file that ends before any image holds no picture.
        APP_LOG(gotImage);
        rval = -1;
    }
    if (rval)
    {
        free(buffer);
        bmLayoutClean(&bd);
        return -1;
    }
    if (!bd.bdHasAlpha && !bmSqueezeBlackWhite(&bd, bd.bdRGB8Palette, buffer))
        bd.bdRGB8Palette = nullptr;
    *bdOut = bd;
    *pBuffer = buffer;
    return 0;
}

// Reports 87 as the private format for each file it reads, also for one whose header says GIF89a.
int bmReadGifFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                  int* privateFormat)
{
    SioInputStream* sis = sioFileInputCreate(filename);
    if (!sis)
    {
        APP_LOG(filename, sis);
        return -1;
    }
    int rval = bmReadGifStream(bd, pBuffer, sis);
    sioInputClose(sis);
    if (rval)
    {
        APP_LOG(filename);
        return -1;
    }
    *privateFormat = 87;
    return 0;
}

int bmGifCanWrite(const BitmapLayout* bd, int)
{
    if (bd->bdColorEncoding == BMcoRGB)
        return -1;
    if (bd->bdBitsPerPixel <= 8)
        return 0;
    if (bd->bdColorEncoding == BMcoRGB8PALETTE && bd->bdHasAlpha && bd->bdBitsPerPixel <= 16)
        return 0;
    return -1;
}

int bmWriteGifStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos)
{
    GifColorMap gcm;
    gifInitColorMap(&gcm);
    int bits = 0;
    int transparent = -1;
    switch (bd->bdColorEncoding)
    {
    case BMcoBLACKWHITE:
    case BMcoWHITEBLACK:
        if (bd->bdHasAlpha || bmMakeGrayPalette(bd, &gcm.gcmColorCount, gcm.gcmColors))
        {
            APP_LOG(bd->bdBitsPerPixel);
            return -1;
        }
        bits = bd->bdBitsPerPixel;
        break;
    case BMcoRGB8PALETTE:
    {
        int count = bd->bdColorCount;
        if (count < 1 || count > 256 || !bd->bdRGB8Palette)
        {
            long bpcolor = count;
            APP_LOG(bpcolor, bd->bdColorEncoding, bd->bdBitsPerPixel);
            return -1;
        }
        // Finds the smallest bit count that holds all colours, at least 1: 5 colours need 3 bits,
        // 1 colour needs 1.
        bits = 1;
        while ((1 << bits) < count)
            bits++;
        memcpy(gcm.gcmColors, bd->bdRGB8Palette, count * sizeof(RGB8Color));
        gcm.gcmColorCount = count;
        // The first fully transparent palette entry becomes the transparent index, even when the
        // pixels carry no alpha.
        for (int i = 0; i < count; i++)
            if (bd->bdRGB8Palette[i].rgb8Alpha == 0)
            {
                transparent = i;
                break;
            }
        // Pixels with alpha but no transparent colour get the index after the last one. 4 colours
        // take index 4 and grow from 2 to 3 bits; 5 colours take index 5 and stay at 3. With 256
        // colours no index is free, so 255 is shared.
        if (bd->bdHasAlpha && transparent < 0)
        {
            transparent = count;
            if (bits < 8 && count >= (1 << bits))
                bits++;
            if (count >= 256)
            {
                int transparentColor = 255;
                APP_LOG(transparentColor);
                transparent = 255;
            }
        }
        break;
    }
    default:
        APP_LOG(bd->bdColorEncoding, bd->bdBitsPerPixel);
        return -1;
    }
    gcm.gcmBitsPerPixel = bits;
    // GIF stores width and height in 16 bits; the check also makes the casts to int below
    // lossless.
    if (bmCheckPictureSize(bd->bdPixelsWide, bd->bdPixelsHigh, bd->bdBitsPerPixel) ||
        bd->bdPixelsWide > 65535 || bd->bdPixelsHigh > 65535)
        return -1;

    GifFileType* gft = gifOpenOutput(sos);
    if (!gft)
    {
        APP_LOG(gft);
        return -1;
    }
    // The control extension belongs to version 89a, and the version has to be set before the
    // screen descriptor writes it out.
    bool alpha = bd->bdHasAlpha || transparent >= 0;
    gifSetVersion(gft, alpha ? "89a" : "87a");
    int wide = static_cast<int>(bd->bdPixelsWide);
    bool ok = gifPutScreenDesc(gft, wide, static_cast<int>(bd->bdPixelsHigh), bits, 0, &gcm);
    if (ok && alpha)
    {
        // Flag bit 0 announces a transparent index, and the two zeros are the delay. It must
        // precede the image it applies to.
        const unsigned char control[4] = {1, 0, 0, static_cast<unsigned char>(transparent)};
        ok = gifPutExtension(gft, 0xF9, 4, control);
    }
    ok = ok && gifPutImageDesc(gft, 0, 0, wide, static_cast<int>(bd->bdPixelsHigh), 0, &gcm);
    std::vector<unsigned char> line(bd->bdPixelsWide + 8);
    for (uint32_t row = 0; ok && row < bd->bdPixelsHigh; row++)
    {
        const unsigned char* from = buffer + row * bd->bdBytesPerRow;
        // One byte per pixel without alpha is already a row of indexes; other depths and alpha
        // pairs are unpacked first.
        if (bd->bdBitsPerPixel == 8 && !bd->bdHasAlpha)
            memcpy(line.data(), from, wide);
        else if (bmUnpackRowToIndexes(line.data(), from, bd, transparent < 0 ? 0 : transparent,
                                      bd->bdHasAlpha))
        {
            APP_LOG(row);
            ok = false;
            break;
        }
        if (!gifPutLine(gft, line.data(), wide))
        {
            APP_LOG(row);
            ok = false;
        }
    }
    // Called even after a failed row, since it also frees gft and its filters.
    if (!gifCloseOutput(gft))
        ok = false;
    if (!ok)
    {
        APP_LOG_FAIL();
        return -1;
    }
    return 0;
}

int bmWriteGifFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                   int privateFormat)
{
    // Asked before the output is created, so a bitmap that is refused does not touch an existing
    // file.
    if (bmGifCanWrite(bd, privateFormat))
    {
        APP_LOG_FAIL();
        return -1;
    }
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename, sos);
        return -1;
    }
    // The stream is closed whatever the writer returned, and a failed close counts as a failed
    // write.
    int rval = bmWriteGifStream(bd, buffer, sos);
    if (sioOutputClose(sos))
        rval = -1;
    return rval;
}
