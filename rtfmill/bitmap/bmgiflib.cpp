/*
 * Reads and writes the records of a GIF stream: header, colour maps, extensions and image data. A
 * GifFileType carries the state between calls, and its outer stream is borrowed from the caller
 * and never closed directly here. An image descriptor sets up two stacked filters, LZW over
 * length-prefixed blocks, and gftPixelCount then counts down until the last line closes them. When
 * writing, version, screen descriptor, extensions, image descriptor and lines must be called in
 * that order. The gif functions that report a status return 1 for success and 0 for failure, but
 * the local helpers return 0 and -1.
 */
#include "bitmap/bmgiflib.h"
#include "appUtil/appLog.h"
#include "appUtil/sioEndian.h"
#include "appUtil/sioFilters.h"

#include <cstdlib>
#include <cstring>

// Count 0 marks a map as absent. The entries are still white and opaque, so an index beyond the
// real colours finds a defined value.
void gifInitColorMap(GifColorMap* gcm)
{
    gcm->gcmColorCount = 0;
    gcm->gcmBitsPerPixel = 0;
    for (RGB8Color& c : gcm->gcmColors)
        c = RGB8Color{255, 255, 255, 255};
}

namespace
{
// Callers pass the 3-bit size field plus 1, so bits is 1 to 8 and the map has 2 to 256 entries of
// 3 bytes each.
int readMap(GifColorMap* gcm, int bits, SioInputStream* sis)
{
    gcm->gcmBitsPerPixel = bits;
    gcm->gcmColorCount = 1 << bits;
    for (int i = 0; i < gcm->gcmColorCount; i++)
    {
        unsigned char rgb[3];
        if (sioInputReadBytes(sis, rgb, 3) != 3)
        {
            APP_LOG(i);
            return -1;
        }
        gcm->gcmColors[i] = RGB8Color{rgb[0], rgb[1], rgb[2], 255};
    }
    return 0;
}

// Low byte first: 44 then 1 gives 44 + 256 = 300. If the input ends, *value is left alone and -1
// comes back.
int readUint16(SioInputStream* sis, int* value)
{
    int lo = sioInputGetCharacter(sis);
    int hi = sioInputGetCharacter(sis);
    if (lo < 0 || hi < 0)
        return -1;
    *value = lo | (hi << 8);
    return 0;
}

// The LZW filter reads from the block filter, so it is closed first. Clearing both pointers lets
// gifCloseInput call this again after gifGetLine has already done so at the last pixel.
void closeImageInput(GifFileType* gft)
{
    if (gft->gftSisLzw)
        sioInputClose(gft->gftSisLzw);
    if (gft->gftSisBlocked)
        sioInputClose(gft->gftSisBlocked);
    gft->gftSisLzw = nullptr;
    gft->gftSisBlocked = nullptr;
}

// LZW goes first here too, so that what it writes on closing can still pass through the block
// filter. A failure in one does not stop the other from being closed.
int closeImageOutput(GifFileType* gft)
{
    int rval = 0;
    if (gft->gftSosLzw && sioOutputClose(gft->gftSosLzw))
        rval = -1;
    if (gft->gftSosBlocked && sioOutputClose(gft->gftSosBlocked))
        rval = -1;
    gft->gftSosLzw = nullptr;
    gft->gftSosBlocked = nullptr;
    return rval;
}
} // namespace

// Reads the header, the screen descriptor and the optional screen map. On failure it frees its own
// structure and returns null, leaving sis to the caller.
GifFileType* gifOpenInput(SioInputStream* sis)
{
    GifFileType* gft = static_cast<GifFileType*>(calloc(1, sizeof(GifFileType)));
    if (!gft)
    {
        APP_LOG(gft);
        return nullptr;
    }
    gft->gftSis = sis;
    // Six bytes are read without a terminator; calloc has already put the zero that strcmp needs
    // behind them.
    if (sioInputReadBytes(sis, reinterpret_cast<unsigned char*>(gft->gftVersionString), 6) != 6)
    {
        APP_LOG(6);
        free(gft);
        return nullptr;
    }
    if (strcmp(gft->gftVersionString, "GIF87a") && strcmp(gft->gftVersionString, "GIF89a"))
    {
        APP_LOG(gft->gftVersionString);
        free(gft);
        return nullptr;
    }
    unsigned char sd[7];
    if (sioInputReadBytes(sis, sd, 7) != 7)
    {
        APP_LOG(sis);
        free(gft);
        return nullptr;
    }
    gft->gftScreenWide = sd[0] | (sd[1] << 8);
    gft->gftScreenHigh = sd[2] | (sd[3] << 8);
    gft->gftScreenPacked = sd[4];
    // Bits 4 to 6 hold the resolution minus 1, bits 0 to 2 the map size minus 1, and bit 7 says
    // whether a map follows. A byte of 0xF7 means resolution 8 and a map of 256 colours.
    gft->gftColorResolution = ((sd[4] >> 4) & 7) + 1;
    gft->gftBackgroundColor = sd[5];
    gft->gftAspectRatio = sd[6];
    gifInitColorMap(&gft->gsdScreenColorMap);
    gifInitColorMap(&gft->gidImageColorMap);
    if ((sd[4] & 0x80) && readMap(&gft->gsdScreenColorMap, (sd[4] & 7) + 1, sis))
    {
        free(gft);
        return nullptr;
    }
    return gft;
}

// Consumes the one byte that introduces a record. The terminator is a normal result with return
// value 1; end of input and an unknown byte both return 0.
int gifGetRecordType(GifFileType* gft, int* type)
{
    if (!gft->gftSis)
    {
        APP_LOG(gft->gftSis);
        return 0;
    }
    int c = sioInputGetCharacter(gft->gftSis);
    switch (c)
    {
    case ',':
        *type = GIFrecIMAGE;
        return 1;
    case '!':
        *type = GIFrecEXTENSION;
        return 1;
    case ';':
        *type = GIFrecTERMINATE;
        return 1;
    case -1:
        APP_LOG(c);
        return 0;
    default:
        APP_LOG_CHAR(c);
        *type = 0;
        return 0;
    }
}

// Leaves the stream at the start of the compressed data, ready for gifGetLine. The code size byte
// sits between the local map and the data blocks, so it is read from the outer stream before the
// filters are created.
int gifGetImageDesc(GifFileType* gft)
{
    SioInputStream* sis = gft->gftSis;
    if (!sis)
    {
        APP_LOG(gft->gftSis);
        return 0;
    }
    int flags;
    if (readUint16(sis, &gft->gidLeft) || readUint16(sis, &gft->gidTop) ||
        readUint16(sis, &gft->gidWide) || readUint16(sis, &gft->gidHigh) ||
        (flags = sioInputGetCharacter(sis)) < 0)
    {
        APP_LOG(sis);
        return 0;
    }
    gft->gidInterlaced = (flags & 0x40) != 0;
    // Clears the map left by an earlier image, which would otherwise pass for this image's own.
    gifInitColorMap(&gft->gidImageColorMap);
    if ((flags & 0x80) && readMap(&gft->gidImageColorMap, (flags & 7) + 1, sis))
        return 0;
    // The cast comes before the multiplication, so the product is computed in long rather than
    // int.
    gft->gftPixelCount = static_cast<long>(gft->gidWide) * gft->gidHigh;
    // Filters are still open here if the previous image was not read to its last pixel.
    if (gft->gftSisBlocked || gft->gftSisLzw)
    {
        APP_LOG(gft->gftSisBlocked, gft->gftSisLzw);
        closeImageInput(gft);
    }
    int codeSize = sioInputGetCharacter(sis);
    if (codeSize < 0)
    {
        APP_LOG(codeSize);
        return 0;
    }
    gft->gftSisBlocked = sioBlockedInputCreate(sis);
    if (!gft->gftSisBlocked)
    {
        APP_LOG(gft->gftSisBlocked);
        return 0;
    }
    gft->gftSisLzw = sioLzwInputCreate(gft->gftSisBlocked, codeSize);
    if (!gft->gftSisLzw)
    {
        APP_LOG(gft->gftSisLzw);
        closeImageInput(gft);
        return 0;
    }
    return 1;
}

// Hands out LineLen indexes from the LZW filter. A request for more pixels than the image has left
// is refused before anything is read.
int gifGetLine(GifFileType* gft, unsigned char* line, int LineLen)
{
    if (!gft->gftSisLzw)
    {
        APP_LOG(gft->gftSisLzw);
        return 0;
    }
    if (LineLen > gft->gftPixelCount)
    {
        APP_LOG(LineLen, gft->gftPixelCount);
        return 0;
    }
    if (sioInputReadBytes(gft->gftSisLzw, line, LineLen) != LineLen)
    {
        APP_LOG(LineLen);
        return 0;
    }
    gft->gftPixelCount -= LineLen;
    // Closing at the last pixel makes further calls fail at the first test until another image
    // descriptor is read.
    if (gft->gftPixelCount == 0)
        closeImageInput(gft);
    return 1;
}

// Stores the length in block[0] and the data behind it; a length is at most 255, so 256 bytes
// suffice. A zero length is the terminator: it sets *gotData to 0, leaves block unchanged and
// still returns 1.
int gifGetExtensionNext(GifFileType* gft, int* gotData, unsigned char block[256])
{
    if (!gft->gftSis)
    {
        APP_LOG(gft->gftSis);
        return 0;
    }
    int byte = sioInputGetCharacter(gft->gftSis);
    if (byte < 0)
    {
        APP_LOG(byte);
        return 0;
    }
    if (byte == 0)
    {
        *gotData = 0;
        return 1;
    }
    block[0] = static_cast<unsigned char>(byte);
    if (sioInputReadBytes(gft->gftSis, block + 1, byte) != byte)
    {
        APP_LOG(byte);
        return 0;
    }
    *gotData = 1;
    return 1;
}

int gifGetExtension(GifFileType* gft, int* code, unsigned char block[256])
{
    if (!gft->gftSis)
    {
        APP_LOG(gft->gftSis);
        return 0;
    }
    *code = sioInputGetCharacter(gft->gftSis);
    int got = 0;
    if (*code < 0 || !gifGetExtensionNext(gft, &got, block))
        return 0;
    if (!got)
        block[0] = 0; // an extension without data: nothing more to skip
    return 1;
}

// Frees gft on both paths, so the pointer is dead afterwards whatever is returned.
int gifCloseInput(GifFileType* gft)
{
    if (!gft->gftSis)
    {
        APP_LOG(gft->gftSis);
        free(gft);
        return 0;
    }
    closeImageInput(gft);
    free(gft);
    return 1;
}

GifFileType* gifOpenOutput(SioOutputStream* sos)
{
    GifFileType* gft = static_cast<GifFileType*>(calloc(1, sizeof(GifFileType)));
    if (!gft)
    {
        APP_LOG(gft);
        return nullptr;
    }
    // The version is 87a unless gifSetVersion changes it before gifPutScreenDesc writes the
    // string.
    strcpy(gft->gftVersionString, "GIF87a");
    gft->gftSos = sos;
    return gft;
}

// Replaces the three characters after "GIF" and leaves the terminator in place. Other versions are
// logged and the old one stays.
void gifSetVersion(GifFileType* gft, const char* version)
{
    if (strcmp(version, "87a") && strcmp(version, "89a"))
    {
        APP_LOG(version);
        return;
    }
    memcpy(gft->gftVersionString + 3, version, 3);
}

// The header gives the map size as a power of two, so that many entries must be written whatever
// the colour count. With 5 colours and 3 bits, 8 entries go out, the last three white. Colours
// beyond the power of two are logged and dropped.
static int writeMap(SioOutputStream* sos, const GifColorMap* gcm)
{
    int count = 1 << gcm->gcmBitsPerPixel;
    if (gcm->gcmColorCount > count)
        APP_LOG(gcm->gcmColorCount, count);
    for (int i = 0; i < count; i++)
    {
        const RGB8Color& c = gcm->gcmColors[i];
        bool used = i < gcm->gcmColorCount;
        sioOutputPutCharacter(used ? c.rgb8Red : 255, sos);
        sioOutputPutCharacter(used ? c.rgb8Green : 255, sos);
        sioOutputPutCharacter(used ? c.rgb8Blue : 255, sos);
    }
    return sos->sosError ? -1 : 0;
}

int gifPutScreenDesc(GifFileType* gft, int wide, int high, int colorResolution, int background,
                     const GifColorMap* gcm)
{
    SioOutputStream* sos = gft->gftSos;
    if (!sos)
    {
        APP_LOG(gft->gftSos);
        return 0;
    }
    gft->gftScreenWide = wide;
    gft->gftScreenHigh = high;
    // The copy lets gifPutImageDesc take its code size from the screen map when an image brings no
    // map.
    if (gcm)
        gft->gsdScreenColorMap = *gcm;
    else
        gifInitColorMap(&gft->gsdScreenColorMap);
    sioOutputPutString(gft->gftVersionString, sos);
    sioPutUint16LE(wide, sos);
    sioPutUint16LE(high, sos);
    // Sizes are stored minus 1: resolution 3 with a 3-bit map gives 0x20 + 0x80 + 2 = 0xA2.
    int flags = ((colorResolution - 1) & 7) << 4;
    bool hasMap = gcm && gcm->gcmColorCount > 0;
    if (hasMap)
        flags |= 0x80 | ((gcm->gcmBitsPerPixel - 1) & 7);
    sioOutputPutCharacter(flags, sos);
    sioOutputPutCharacter(background, sos);
    sioOutputPutCharacter(0, sos);
    if (hasMap && writeMap(sos, gcm))
    {
        APP_LOG(gcm);
        return 0;
    }
    return sos->sosError ? 0 : 1;
}

int gifPutImageDesc(GifFileType* gft, int left, int top, int wide, int high, int interlaced,
                    const GifColorMap* gcm)
{
    SioOutputStream* sos = gft->gftSos;
    if (!sos)
    {
        APP_LOG(gft->gftSos);
        return 0;
    }
    sioOutputPutCharacter(',', sos);
    sioPutUint16LE(left, sos);
    sioPutUint16LE(top, sos);
    sioPutUint16LE(wide, sos);
    sioPutUint16LE(high, sos);
    bool hasMap = gcm && gcm->gcmColorCount > 0;
    int flags = interlaced ? 0x40 : 0;
    if (hasMap)
        flags |= 0x80 | ((gcm->gcmBitsPerPixel - 1) & 7);
    sioOutputPutCharacter(flags, sos);
    if (hasMap && writeMap(sos, gcm))
    {
        APP_LOG(gcm);
        return 0;
    }
    int codeSize;
    if (hasMap)
        codeSize = gcm->gcmBitsPerPixel;
    else if (gft->gsdScreenColorMap.gcmColorCount > 0)
        codeSize = gft->gsdScreenColorMap.gcmBitsPerPixel;
    else
    {
        APP_LOG(gft->gsdScreenColorMap.gcmBitsPerPixel);
        return 0;
    }
    // GIF requires a minimum code size of 2, so a two-colour image with a 1-bit map also uses 2.
    if (codeSize < 2)
        codeSize = 2;
    gft->gidWide = wide;
    gft->gidHigh = high;
    gft->gftPixelCount = static_cast<long>(wide) * high;
    // The code size goes to the outer stream, ahead of the first data block.
    sioOutputPutCharacter(codeSize, sos);
    gft->gftSosBlocked = sioBlockedOutputCreate(sos);
    if (!gft->gftSosBlocked)
        return 0;
    gft->gftSosLzw = sioLzwOutputCreate(gft->gftSosBlocked, codeSize);
    if (!gft->gftSosLzw)
    {
        closeImageOutput(gft);
        return 0;
    }
    return 1;
}

int gifPutLine(GifFileType* gft, const unsigned char* line, int LineLen)
{
    if (!gft->gftSosLzw)
    {
        APP_LOG(gft->gftSosLzw);
        return 0;
    }
    if (LineLen > gft->gftPixelCount)
    {
        APP_LOG(gft->gftPixelCount, LineLen);
        return 0;
    }
    if (sioOutputWriteBytes(gft->gftSosLzw, line, LineLen) != LineLen)
    {
        APP_LOG(LineLen);
        return 0;
    }
    gft->gftPixelCount -= LineLen;
    // Closing the filters is part of writing the last line, so an error that appears only then
    // makes this call fail.
    if (gft->gftPixelCount == 0 && closeImageOutput(gft))
    {
        APP_LOG(gft->gftPixelCount);
        return 0;
    }
    return 1;
}

// Writes one sub-block and its terminator. A control extension making index 7 transparent comes
// out as 0x21, 0xF9, 4, 1, 0, 0, 7, 0. The length takes a single byte, so ExtLen must not exceed
// 255.
int gifPutExtension(GifFileType* gft, int code, int ExtLen, const unsigned char* bytes)
{
    SioOutputStream* sos = gft->gftSos;
    if (!sos)
    {
        APP_LOG(gft->gftSos);
        return 0;
    }
    if (code != 0)
    {
        sioOutputPutCharacter('!', sos);
        sioOutputPutCharacter(code, sos);
    }
    sioOutputPutCharacter(ExtLen, sos);
    if (sioOutputWriteBytes(sos, bytes, ExtLen) != ExtLen)
    {
        APP_LOG(ExtLen);
        return 0;
    }
    sioOutputPutCharacter(0, sos);
    return sos->sosError ? 0 : 1;
}

int gifCloseOutput(GifFileType* gft)
{
    if (!gft->gftSos)
    {
        APP_LOG(gft->gftSos);
        free(gft);
        return 0;
    }
    // Closes the filters of an image whose lines were not all written. This must come before the
    // ';', which would otherwise land ahead of the remaining image data.
    int rval = closeImageOutput(gft) ? 0 : 1;
    sioOutputPutCharacter(';', gft->gftSos);
    if (gft->gftSos->sosError)
        rval = 0;
    free(gft);
    return rval;
}
