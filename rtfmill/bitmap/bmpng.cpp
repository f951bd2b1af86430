/*
 * Decodes PNG bytes held in memory into top-down rows of 8-bit RGB with libpng's simplified
 * interface. The header is read first, its size is checked before memory is requested, and only
 * then are the pixels decoded. On success the caller owns the buffer.
 */
#include "bitmap/bmpng.h"

#include "appUtil/appLog.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

int bmPngReadBytes(BitmapLayout* bdOut, unsigned char** pBuffer, const unsigned char* bytes,
                   long count)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (count <= 0 || !png_image_begin_read_from_memory(&image, bytes, static_cast<size_t>(count)))
    {
        APP_LOG(count, image.message);
        png_image_free(&image);
        return -1;
    }
    image.format = PNG_FORMAT_RGB;
    if (bmCheckPictureSize(image.width, image.height, 24))
    {
        png_image_free(&image);
        return -1;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = image.width;
    bd.bdPixelsHigh = image.height;
    bd.bdBitsPerSample = 8;
    bd.bdColorEncoding = BMcoRGB;
    bd.bdUnit = BMunitM;
    // The resolution is fixed, not taken from the picture: 3780 per metre is about 96 per inch.
    bd.bdXResolution = bd.bdYResolution = 3780;
    unsigned char* buffer = nullptr;
    if (bmCalculateSizes(&bd) ||
        !(buffer = static_cast<unsigned char*>(malloc(bd.bdBufferLength ? bd.bdBufferLength : 1))))
    {
        APP_LOG(bd.bdBufferLength);
        png_image_free(&image);
        bmLayoutClean(&bd);
        return -1;
    }
    png_color white = {255, 255, 255};
    // The RGB format has no alpha channel, so libpng blends transparent pixels onto this white. A
    // successful finish also releases the image's own memory.
    if (!png_image_finish_read(&image, &white, buffer, static_cast<png_int_32>(bd.bdBytesPerRow),
                               nullptr))
    {
        APP_LOG(image.message);
        png_image_free(&image);
        free(buffer);
        bmLayoutClean(&bd);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    return 0;
}
