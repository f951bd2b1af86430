/*
 * Ties file extensions to picture readers and writers through two constant tables, and reads a
 * picture by looking its extension up. The first table has a row per extension with its functions;
 * the second lists finer file types, each pointing to a row of the first by index. A read goes
 * from extension to row to reader, and then from the private type the reader reports to an index
 * in the second table, which the caller gets back with the buffer and the layout.
 */
#include "bitmap/bmio.h"
#include "appUtil/appLog.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmeps.h"
#include "bitmap/bmformats.h"
#include "bitmap/bmgif.h"
#include "bitmap/bmjpeg.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Stands in the write slot of formats that can be read but not written, so a call through the
// table fails with a log entry instead of going through a null pointer.
int bmWriteRefuse(const char*, const unsigned char*, const BitmapLayout*, int)
{
    APP_LOG(-1);
    return -1;
}
int bmCanWriteNever(const BitmapLayout*, int)
{
    return -1;
}
// Zero means yes and -1 means no, the reverse of a boolean.
int bmCanWriteAlways(const BitmapLayout*, int)
{
    return 0;
}
} // namespace

// Row positions matter: bftFormat in the table below holds them as plain numbers, so a row
// inserted in the middle shifts the meaning of those after it. Three null functions mark a format
// that is listed but neither read nor written; eps and wmf lack just the reader.
const BitmapFormat bitmapFormatTable[BITMAP_FORMAT_COUNT] = {
    {nullptr, nullptr, nullptr, "png", "*.png", "pngFile", "Portable Network Graphics ( *.png )"},
    {bmJpegWriteFile, bmJpegCanWrite, bmJpegReadFile, "jpeg", "*.jpeg", "jpegFile", "JPEG ( *.jpeg )"},
    {bmJpegWriteFile, bmJpegCanWrite, bmJpegReadFile, "jpg", "*.jpg", "jpgFile", "JPEG ( *.jpg )"},
    {bmWriteBmpFile, bmCanWriteAlways, bmReadBmpFile, "bmp", "*.bmp", "bmpFile", "Microsoft Bitmap ( *.bmp )"},
    {bmWriteGifFile, bmGifCanWrite, bmReadGifFile, "gif", "*.gif", "gifFile", "Compuserve GIF ( *.gif )"},
    {nullptr, nullptr, nullptr, "xwd", "*.xwd", "xwdFile", "X-Window Dump ( *.xwd )"},
    {bmWriteEpsFile, bmEpsCanWrite, nullptr, "eps", "*.eps", "epsFile", "Encapsulated Postscript ( *.eps )"},
    {bmWriteXbmFile, bmXbmCanWrite, bmReadXbmFile, "xbm", "*.xbm", "xbmFile", "X-Windows bitmap ( *.xbm )"},
    {bmWriteIcoFile, bmIcoCanWrite, bmReadIcoFile, "ico", "*.ico", "icoFile", "Microsoft Icon ( *.ico )"},
    {nullptr, nullptr, nullptr, "tiff", "*.tiff", "tiffFile", "Tagged Image Format ( *.tiff )"},
    {nullptr, nullptr, nullptr, "tif", "*.tif", "tifFile", "Tagged Image Format ( *.tif )"},
    {bmWriteRefuse, bmCanWriteNever, bmReadPcxFile, "pcx", "*.pcx", "pcxFile", "Zsoft PC Paintbrush ( *.pcx )"},
    {nullptr, nullptr, nullptr, "xpm", "*.xpm", "xpmFile", "X11 Pixmap ( *.xpm )"},
    {bmWriteRefuse, bmCanWriteNever, bmReadPnmFile, "pgm", "*.pgm", "pgmFile", "Portable Gray Map ( *.pgm )"},
    {bmWriteRefuse, bmCanWriteNever, bmReadPnmFile, "pbm", "*.pbm", "pbmFile", "Portable Bitmap ( *.pbm )"},
    {bmWriteRefuse, bmCanWriteNever, bmReadPnmFile, "ppm", "*.ppm", "ppmFile", "Portable Pixmap ( *.ppm )"},
    {bmWriteWbmpFile, bmWbmpCanWrite, bmReadWbmpFile, "wbmp", "*.wbmp", "wbmpFile", "WAP Wireless Bitmap Format ( *.wbmp )"},
    {bmWriteWmfFile, bmCanWriteAlways, nullptr, "wmf", "*.wmf", "wmfFile", "Windows Meta File ( *.wmf )"},
};

// The last two numbers are the private type and the row in bitmapFormatTable: 40, 3 for BMP means
// private type 40 of row 3, "bmp".
const BitmapFileType bitmapFileTypeTable[BITMAP_FILE_TYPE_COUNT] = {
    {"PNG  Portable Network Graphics", "png1File", 0, 0},
    {"JPG  Independent JPEG Group (.jpg)", "jpg1File", 1, 2},
    {"JPEG  Independent JPEG Group (.jpeg)", "jpeg1File", 1, 1},
    {"BMP  Microsoft Windows 3.x bitmap", "bmp3File", 40, 3},
    {"GIF  Compuserve GIF", "gif87File", 87, 4},
    {"XWD  X/11 Window dump", "xwd11File", 11, 5},
    {"XWD  X/10 Window dump", "xwd10File", 10, 5},
    {"EPS  Encapsulated Postscript", "eps1File", 1, 6},
    {"EPS  Encapsulated Postscript (Level 2)", "eps2File", 2, 6},
    {"XBM  X/11 Bitmap File", "xbm11File", 11, 7},
    {"ICO  Microsoft 3.x Windows Icon", "ico3File", 40, 8},
    {"TIFF  No compression", "tiffPlainFile", 50, 9},
    {"TIFF  CCITT run length", "tiffCcittRleFile", 51, 9},
    {"TIFF  Fax 3 format", "tiffFax3File", 52, 9},
    {"TIFF  Fax 4 format", "tiffFax4File", 53, 9},
    {"TIFF  Lempel-Ziv & Welch", "tiffLzwFile", 54, 9},
    {"TIFF  NeXT 2-bit RLE", "tiffNextFile", 55, 9},
    {"TIFF  Run length, aligned", "tiffRleFile", 56, 9},
    {"TIFF  Packbits", "tiffPackbitsFile", 57, 9},
    {"TIFF  Thunderscan", "tiffThunderFile", 68, 9},
    {"TIFF  JPEG", "tiffJpegFile", 59, 9},
    {"PCX  Zsoft PC Paintbrush file", "pcx1File", 0, 11},
    {"XPM  X11 Pixmap File", "xpm1File", 0, 12},
    {"PGM  Gray Map (Text)", "pgm2File", 2, 13},
    {"PGM  Gray Map (Raw)", "pgm5File", 5, 13},
    {"PBM  Bitmap (Text)", "pgm1File", 1, 14},
    {"PBM  Bitmap (Raw)", "pgm4File", 4, 14},
    {"PPM  Pixmap (Text)", "pgm3File", 3, 14},
    {"PPM  Pixmap (Raw)", "pgm6File", 6, 14},
    {"WBMP  Wireless Bitmap", "wbmp0File", 0, 16},
    {"WMF  Windows Meta File", "wmfFile", 0, 17},
};

// The caller's buffer pointer and file type are set on success alone; the layout is handed
// straight to the reader.
int bmReadFileByExtension(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                          int* pFileType)
{
    const char* dot = strrchr(filename, '.');
    if (!dot)
    {
        const char* extension = nullptr;
        APP_LOG(extension);
        return -1;
    }
    const char* extension = dot + 1;
    for (int fileType = 0; fileType < BITMAP_FORMAT_COUNT; fileType++)
    {
        const BitmapFormat* bmf = &bitmapFormatTable[fileType];
        // Formats without a reader are passed over as if unknown. The comparison is
        // case-sensitive, so "BMP" does not find "bmp".
        if (!bmf->bmfRead || strcmp(extension, bmf->bmfExtension))
            continue;
        unsigned char* buffer = nullptr;
        int privateType = -1;
        // Nothing is freed when the reader fails, so a reader must release its own buffer before
        // returning an error, as the JPEG one does.
        if (bmf->bmfRead(filename, &buffer, bd, &privateType))
        {
            APP_LOG(fileType);
            return -1;
        }
        for (int t = 0; t < BITMAP_FILE_TYPE_COUNT; t++)
        {
            const BitmapFileType* bft = &bitmapFileTypeTable[t];
            // Readers are compared rather than row numbers, so extensions that share a reader
            // share its file types, and the first match wins: a .jpeg file with private type 1
            // gets index 1, the .jpg entry.
            if (bitmapFormatTable[bft->bftFormat].bmfRead == bmf->bmfRead &&
                bft->bftPrivateType == privateType)
            {
                *pFileType = t;
                *pBuffer = buffer;
                return 0;
            }
        }
        APP_LOG(privateType);
        // The read itself succeeded, so the buffer and the layout's contents are owned here and
        // have to be released.
        free(buffer);
        bmLayoutClean(bd);
        return -1;
    }
    APP_LOG(extension);
    return -1;
}
