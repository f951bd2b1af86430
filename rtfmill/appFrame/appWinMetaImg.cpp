// Metafile pictures to bitmaps: the single bitmap a metafile consists of, or
// the whole metafile drawn by the drawing module (appWinMetaCairo.cpp), which
// is loaded from beside the executable the first time a metafile is drawn.
#include "appFrame/appWinMeta.h"
#include "appFrame/appWinMetaCairo.h"
#include "appFrame/appWinMetaRecord.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"
#include "appUtil/sioMemory.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

// Walks all records and keeps the last bitmap whose size matches its record. Returns 0 with the
// bitmap, 1 when the records end properly without one, and -1 on failure. The output parameters
// are set only on 0.
int wmfExtractBitmap(BitmapLayout* bdOut, unsigned char** pBuffer, SioInputStream* sis)
{
    // Looks one character ahead and puts it back, so an empty stream fails before the header is
    // parsed.
    int c = sioInputGetCharacter(sis);
    if (c < 0)
        return -1;
    sioInputUnget(sis);
    int objectCount;
    if (mfSkipHeader(sis, &objectCount))
        return -1;
    BitmapLayout candidate;
    bmLayoutInit(&candidate);
    unsigned char* candidateBuffer = nullptr;
    MetafileRecord rec;
    // Stays at failure until the end record is met. Any earlier break therefore discards a bitmap
    // that was already found.
    int rval = -1;
    for (;;)
    {
        if (mfReadRecord(sis, &rec))
            break;
        if (rec.mrFunction == 0)
        {
            if (rec.mrSize == 3)
                rval = candidateBuffer ? 0 : 1;
            else
                APP_LOG(rec.mrFunction, rec.mrSize);
            break;
        }
        if (rec.mrFunction != 0x0B41 && rec.mrFunction != 0x0F43)
            continue;
        rec.s32();
        long header = 26;
        if (rec.mrFunction == 0x0F43)
        {
            rec.u16();
            header = 28;
        }
        int srcYExt = rec.s16(), srcXExt = rec.s16(), srcY = rec.s16(), srcX = rec.s16();
        // The destination rectangle is skipped: the bitmap is returned at its own size.
        for (int i = 0; i < 4; i++)
            rec.s16();
        long expectBytes = 2 * rec.mrSize - header;
        if (!rec.mrOk || expectBytes <= 0 || static_cast<size_t>(expectBytes) > rec.left())
        {
            APP_LOG(expectBytes);
            break;
        }
        if (srcX != 0 || srcY != 0)
        {
            APP_LOG(srcX, srcY);
            continue;
        }
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        memoryBufferSet(&mb, rec.mrBytes.data() + rec.mrPos, static_cast<int>(expectBytes));
        SioInputStream* dib = sioMemoryInputCreate(&mb);
        BitmapLayout bd;
        bmLayoutInit(&bd);
        unsigned char* buffer = nullptr;
        int r = dib ? wmfReadDibImage(&bd, &buffer, dib, expectBytes) : -1;
        if (dib)
            sioInputClose(dib);
        memoryBufferClean(&mb);
        if (r)
        {
            APP_LOG(expectBytes);
            break;
        }
        if (static_cast<uint32_t>(srcXExt) == bd.bdPixelsWide &&
            static_cast<uint32_t>(srcYExt) == bd.bdPixelsHigh)
        {
            // A later bitmap replaces an earlier one, which is released first. The plain copy of
            // bd hands its contents to candidate, so bd must not be cleaned in this branch.
            free(candidateBuffer);
            bmLayoutClean(&candidate);
            candidate = bd;
            candidateBuffer = buffer;
        }
        else
        {
            APP_LOG(srcXExt, bd.bdPixelsWide, srcYExt, bd.bdPixelsHigh);
            free(buffer);
            bmLayoutClean(&bd);
        }
    }
    if (rval == 0)
    {
        *bdOut = candidate;
        *pBuffer = candidateBuffer;
        // The pixels and the layout now belong to the caller, so the cleanup below is not run.
        return 0;
    }
    free(candidateBuffer);
    bmLayoutClean(&candidate);
    if (rval < 0)
        APP_LOG_FAIL();
    return rval;
}

namespace
{
// Whether a record draws something other than a stretched bitmap.
bool drawsOtherThanBitmaps(int function)
{
    // The list also holds functions that appMetafileDrawRecord refuses, such as 0x0922, so that a
    // picture using them is not taken for a lone bitmap. A function not listed here counts as
    // drawing nothing else.
    switch (function)
    {
    case 0x0213: case 0x0325: case 0x0324: case 0x0538: case 0x041B: case 0x061C:
    case 0x0418: case 0x0817: case 0x081A: case 0x0830: case 0x0521: case 0x0A32:
    case 0x061D: case 0x0922: case 0x0940: case 0x0B23: case 0x0D33: case 0x041F:
    case 0x0419: case 0x0548: case 0x0228: case 0x012B: case 0x0429: case 0x012A:
        return true;
    default:
        return false;
    }
}

// 1 when the metafile draws nothing but its bitmap records, 0 when it draws
// more, -1 when its records cannot be read.
int drawsOnlyBitmaps(SioInputStream* sis)
{
    int objectCount;
    if (mfSkipHeader(sis, &objectCount))
        return -1;
    MetafileRecord rec;
    for (;;)
    {
        if (mfReadRecord(sis, &rec))
            return -1;
        // A metafile without any bitmap gives 1 as well; wmfExtractBitmap then finds none and
        // returns 1 itself.
        if (rec.mrFunction == 0)
            return 1;
        if (drawsOtherThanBitmaps(rec.mrFunction))
            return 0;
    }
}

// Initialises mb in every case, so the caller can clean it even when nullptr comes back. The
// stream has to be closed before mb is cleaned.
SioInputStream* bytesStream(MemoryBuffer* mb, const unsigned char* bytes, int count)
{
    memoryBufferInit(mb);
    if (memoryBufferSet(mb, bytes, count))
        return nullptr;
    return sioMemoryInputCreate(mb);
}

// The drawing module in the folder of the running executable (never a folder
// that the current directory or the environment chooses), loaded once.
AppMetafileDrawBytes loadDrawingModule()
{
    char self[PATH_MAX];
    // readlink adds no terminator, so the path is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
    {
        APP_LOG(errno);
        return nullptr;
    }
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        APP_LOG(path.c_str());
        return nullptr;
    }
    // Everything after the last slash is replaced: /usr/bin/tool becomes
    // /usr/bin/libRtfmillMetafile.so.
    path.replace(slash + 1, std::string::npos, APP_METAFILE_MODULE);
    // RTLD_NOW resolves the module's functions at once, so a missing one shows up here and not in
    // the middle of a drawing. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // later.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        APP_LOG(dlerror());
        return nullptr;
    }
    void* draw = dlsym(module, APP_METAFILE_DRAW_SYMBOL);
    if (!draw)
    {
        APP_LOG(path.c_str(), dlerror());
        dlclose(module);
        return nullptr;
    }
    // The module stays open from here on, because the returned pointer leads into it.
    return reinterpret_cast<AppMetafileDrawBytes>(draw);
}

// The module's drawing function; nullptr when it cannot be loaded, and then
// no metafile is drawn.
AppMetafileDrawBytes drawingModule()
{
    // The static is initialised on the first call only. A failed load is remembered too and is not
    // tried again.
    static const AppMetafileDrawBytes draw = loadDrawingModule();
    return draw;
}
} // namespace

// Reads the bytes twice through streams of their own: the first pass consumes its stream to decide
// whether only bitmaps are drawn, the second extracts. Returns 0 with a bitmap, 1 when there is
// none to extract alone, -1 on failure.
int wmfExtractBitmapFromBytes(BitmapLayout* bd, unsigned char** pBuffer,
                              const unsigned char* bytes, int count)
{
    MemoryBuffer mb;
    SioInputStream* sis = bytesStream(&mb, bytes, count);
    int only = sis ? drawsOnlyBitmaps(sis) : -1;
    if (sis)
        sioInputClose(sis);
    memoryBufferClean(&mb);
    if (only <= 0)
        return only < 0 ? -1 : 1;
    sis = bytesStream(&mb, bytes, count);
    int rval = sis ? wmfExtractBitmap(bd, pBuffer, sis) : -1;
    if (sis)
        sioInputClose(sis);
    memoryBufferClean(&mb);
    return rval;
}

int appMetafileBytesToBitmap(BitmapLayout* bdOut, unsigned char** pBuffer,
                             const unsigned char* bytes, int count, int wide, int high)
{
    // A picture of a page needs no more than this; larger sizes from a
    // document are scaled down, keeping the aspect.
    const int maxSide = 4096;
    if (wide > maxSide || high > maxSide)
    {
        APP_LOG(wide, high);
        // A size of 8192 x 2048 gives a factor of 0.5 and so 4096 x 1024. The lower limit of 1
        // matters for thin pictures: 100000 x 10 would otherwise end with a height of 0.
        double f = static_cast<double>(maxSide) / std::max(wide, high);
        wide = std::max(1, static_cast<int>(wide * f));
        high = std::max(1, static_cast<int>(high * f));
    }
    // This has to follow the scaling and precede the drawing, as the module takes its sizes as
    // checked.
    if (bmCheckPictureSize(wide, high, 32))
        return -1;
    AppMetafileDrawBytes draw = drawingModule();
    if (!draw)
        return -1;
    return draw(bdOut, pBuffer, bytes, count, wide, high);
}

// Decodes the hex digits of a picture and draws the bytes at a size worked out from twips and
// percent scales. At 50 percent, 2880 twips become 1440 and so 96 pixels.
int appMetafileToBitmap(BitmapLayout* bd, unsigned char** pBuffer, const MemoryBuffer* hexData,
                        int twipsWide, int twipsHigh, int xScale, int yScale)
{
    // Twips to 80-per-inch pixels, rounded, then to 96 per inch: 1440 twips give 96.
    long w = static_cast<long>(twipsWide) * xScale / 100;
    long h = static_cast<long>(twipsHigh) * yScale / 100;
    long wide = static_cast<long>(((w + 9) / 18) * 1.2);
    long high = static_cast<long>(((h + 9) / 18) * 1.2);
    // Also keeps the values within int for the casts at the end.
    if (wide <= 0 || high <= 0 || wide > 1000000 || high > 1000000)
    {
        APP_LOG(wide, high);
        return -1;
    }
    // Two hex digits make one byte, so half the length is enough, with a few bytes to spare. The
    // read is bounded by this size.
    std::vector<unsigned char> bytes(hexData->mbSize / 2 + 8, 0);
    SioInputStream* mem = sioMemoryInputCreate(hexData);
    SioInputStream* hex = mem ? sioHexInputCreate(mem) : nullptr;
    int count = hex ? sioInputReadBytes(hex, bytes.data(), static_cast<int>(bytes.size())) : -1;
    // The hex stream reads through the memory stream and so is closed first.
    if (hex)
        sioInputClose(hex);
    if (mem)
        sioInputClose(mem);
    if (count <= 0)
    {
        APP_LOG(count);
        return -1;
    }
    return appMetafileBytesToBitmap(bd, pBuffer, bytes.data(), count, static_cast<int>(wide),
                                    static_cast<int>(high));
}
