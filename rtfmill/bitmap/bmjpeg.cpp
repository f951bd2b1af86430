/*
 * Decodes and encodes JPEG through libjpeg, row by row, over the converter's own streams. When
 * reading, bmJpegDecodeRows fills the layout from the header and hands the rows to a callback; the
 * whole-picture readers use one that gathers them in a single buffer. When writing, a callback
 * supplies the rows, which are turned into grey or RGB samples where needed and compressed. Fatal
 * libjpeg errors are logged and jump back to the setjmp in the decode or encode function, which
 * destroys the codec object and returns -1, so callers see plain return codes.
 */
#include "bitmap/bmjpeg.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFileio.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#define JPEG_BLOCK 4096

namespace
{
// libjpeg's error manager, with an exit that jumps back to the caller.
struct BmJpegError
{
    // Must stay the first member: libjpeg holds a pointer to it, which bmJpegErrorExit casts back
    // to the whole struct.
    jpeg_error_mgr pub;
    jmp_buf setjmpBuffer;
};

// libjpeg requires that this does not return. The jump skips the frames in between without running
// destructors, and its value 1 makes setjmp come back nonzero.
void bmJpegErrorExit(j_common_ptr cinfo)
{
    BmJpegError* err = reinterpret_cast<BmJpegError*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    appLog("jpeg: %s\n", message);
    longjmp(err->setjmpBuffer, 1);
}

// Takes the place of libjpeg's default, which prints to stderr. It returns, so decoding goes on
// after a warning.
void bmJpegOutputMessage(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    appLog("jpeg: %s\n", message);
}

struct BmJpegInputSource
{
    // First for the same reason as in BmJpegError: the callbacks cast cinfo->src back to this
    // struct.
    jpeg_source_mgr pub;
    SioInputStream* bjisSis;
    JOCTET* bjisBuffer;
    // Set until the first block is delivered; tells an empty input from one that stops midway.
    int bjisStartOfFile;
};

void bmJpegInitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<BmJpegInputSource*>(cinfo->src)->bjisStartOfFile = 1;
}

// Returns TRUE even at the end of the data, as FALSE would tell libjpeg to suspend and wait for
// more.
boolean bmJpegFillInputBuffer(j_decompress_ptr cinfo)
{
    BmJpegInputSource* bjis = reinterpret_cast<BmJpegInputSource*>(cinfo->src);
    int n = sioInputReadBytes(bjis->bjisSis, bjis->bjisBuffer, JPEG_BLOCK);
    if (n <= 0)
    {
        // With no data at all there is no picture to save, so this is fatal and does not return.
        if (bjis->bjisStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker: the picture decoded so far is kept.
        bjis->bjisBuffer[0] = 0xFF;
        bjis->bjisBuffer[1] = JPEG_EOI;
        n = 2;
    }
    bjis->pub.next_input_byte = bjis->bjisBuffer;
    bjis->pub.bytes_in_buffer = n;
    bjis->bjisStartOfFile = 0;
    return TRUE;
}

// Skips across block borders. With 100 bytes left and a count of 5000, 4900 remain after the first
// pass and 804 after a full block of 4096, which are then stepped over in the next block. Past the
// end of the input the fill still yields 2 bytes a time, so the loop ends.
void bmJpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    BmJpegInputSource* bjis = reinterpret_cast<BmJpegInputSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(bjis->pub.bytes_in_buffer))
    {
        count -= static_cast<long>(bjis->pub.bytes_in_buffer);
        bmJpegFillInputBuffer(cinfo);
    }
    bjis->pub.next_input_byte += count;
    bjis->pub.bytes_in_buffer -= count;
}

// Nothing to release: the stream belongs to the caller and the buffer to libjpeg's pool.
void bmJpegTermSource(j_decompress_ptr) {}

// Has to run between jpeg_read_header and jpeg_start_decompress: it needs the header fields, and
// it may set the output colour space that decompression then uses.
int bmJpegLayoutFromHeader(BitmapLayout* bd, j_decompress_ptr cinfo)
{
    bd->bdPixelsWide = cinfo->image_width;
    bd->bdPixelsHigh = cinfo->image_height;
    bd->bdBitsPerSample = cinfo->data_precision;
    switch (cinfo->density_unit)
    {
    // Unit 0 means the densities give just an aspect ratio, yet values from 5 up are taken as dots
    // per inch. A ratio such as 1:1 falls to the pixel unit, and is logged only if the file did
    // claim inches.
    case 0:
    case 1:
        if (cinfo->X_density >= 5 && cinfo->Y_density >= 5)
        {
            bd->bdUnit = BMunitINCH;
            bd->bdXResolution = cinfo->X_density;
            bd->bdYResolution = cinfo->Y_density;
        }
        else
        {
            if (cinfo->density_unit == 1)
                APP_LOG(cinfo->density_unit, cinfo->X_density, cinfo->Y_density);
            bd->bdUnit = BMunitPIXEL;
            bd->bdXResolution = bd->bdYResolution = 1;
        }
        break;
    case 2:
        if (cinfo->X_density >= 2 && cinfo->Y_density >= 2)
        {
            bd->bdUnit = BMunitM;
            // From dots per centimetre to dots per metre: 28 becomes 2800.
            bd->bdXResolution = 100 * cinfo->X_density;
            bd->bdYResolution = 100 * cinfo->Y_density;
        }
        else
        {
            APP_LOG(cinfo->density_unit, cinfo->X_density, cinfo->Y_density);
            bd->bdUnit = BMunitPIXEL;
            bd->bdXResolution = bd->bdYResolution = 1;
        }
        break;
    default:
        APP_LOG(cinfo->density_unit);
        return -1;
    }
    if (cinfo->jpeg_color_space == JCS_GRAYSCALE)
        cinfo->out_color_space = JCS_GRAYSCALE;
    switch (cinfo->out_color_space)
    {
    case JCS_GRAYSCALE:
        bd->bdColorEncoding = BMcoWHITEBLACK;
        bd->bdSamplesPerPixel = 1;
        break;
    case JCS_RGB:
        bd->bdColorEncoding = BMcoRGB;
        bd->bdSamplesPerPixel = 3;
        break;
    // CMYK pictures end here, since libjpeg leaves their output as CMYK by default.
    default:
        APP_LOG(cinfo->out_color_space);
        return -1;
    }
    if (bd->bdBitsPerSample != 8)
    {
        APP_LOG(bd->bdBitsPerSample);
        return -1;
    }
    bd->bdBitsPerPixel = bd->bdSamplesPerPixel * bd->bdBitsPerSample;
    // Checked before the row and buffer lengths are multiplied out from the same numbers.
    if (bmCheckPictureSize(bd->bdPixelsWide, bd->bdPixelsHigh, bd->bdBitsPerPixel))
        return -1;
    bd->bdBytesPerRow = (bd->bdBitsPerPixel * bd->bdPixelsWide + 7) / 8;
    bd->bdBufferLength = bd->bdPixelsHigh * bd->bdBytesPerRow;
    return 0;
}

// The decode proper, row by row into one row of libjpeg's own memory (freed
// with it, also when an error jumps back here); kept apart so that nothing
// with a destructor lives in the frame that longjmp returns to.
int bmJpegDecodeRows(BitmapLayout* bd, SioInputStream* sis, BmJpegRowConsumer consume,
                     void* through)
{
    jpeg_decompress_struct cinfo;
    BmJpegError jerr;
    BmJpegInputSource bjis;

    // The error manager has to be in place before the first libjpeg call, and the setjmp before
    // any call that can fail.
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = bmJpegErrorExit;
    jerr.pub.output_message = bmJpegOutputMessage;
    if (setjmp(jerr.setjmpBuffer))
    {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    // Zeroing leaves bytes_in_buffer at 0, so libjpeg's first read calls bmJpegFillInputBuffer.
    memset(&bjis, 0, sizeof bjis);
    bjis.bjisSis = sis;
    // The permanent pool lasts until jpeg_destroy_decompress, so each exit below frees this block,
    // the error jump included.
    bjis.bjisBuffer = static_cast<JOCTET*>((*cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, JPEG_BLOCK));
    bjis.pub.init_source = bmJpegInitSource;
    bjis.pub.fill_input_buffer = bmJpegFillInputBuffer;
    bjis.pub.skip_input_data = bmJpegSkipInputData;
    bjis.pub.resync_to_restart = jpeg_resync_to_restart;
    bjis.pub.term_source = bmJpegTermSource;
    cinfo.src = &bjis.pub;

    // TRUE makes a file that has tables but no image an error.
    jpeg_read_header(&cinfo, TRUE);
    if (bmJpegLayoutFromHeader(bd, &cinfo))
    {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_start_decompress(&cinfo);
    // Consumers take bdBytesPerRow bytes from each row, so what libjpeg will deliver must agree
    // with the layout made from the header.
    if (cinfo.output_width != bd->bdPixelsWide ||
        cinfo.output_components != bd->bdSamplesPerPixel)
    {
        APP_LOG(cinfo.output_width, cinfo.output_components);
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                JPOOL_IMAGE, bd->bdBytesPerRow, 1);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // Taken before the read, which advances output_scanline.
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        // A nonzero result from the consumer stops the decode. jpeg_finish_decompress would raise
        // an error with rows still unread, so this exit destroys the object directly.
        if (consume(through, bd, y, row[0]))
        {
            jpeg_destroy_decompress(&cinfo);
            return -1;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

// The whole frame: one buffer, allocated once the layout is known.
struct BmJpegFrame
{
    unsigned char* buffer;
};

// Allocates at row 0, because the buffer length is known only once the header has been read inside
// the decode.
int bmJpegFrameRow(void* through, const BitmapLayout* bd, int y, const unsigned char* row)
{
    BmJpegFrame* frame = static_cast<BmJpegFrame*>(through);
    if (y == 0)
    {
        frame->buffer = static_cast<unsigned char*>(malloc(bd->bdBufferLength));
        if (!frame->buffer)
        {
            APP_LOG(bd->bdBufferLength);
            return -1;
        }
    }
    memcpy(frame->buffer + static_cast<size_t>(y) * bd->bdBytesPerRow, row, bd->bdBytesPerRow);
    return 0;
}

int bmJpegDecode(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis)
{
    BmJpegFrame frame = {nullptr};
    // A failure after row 0 leaves a partly filled buffer to free. The null check catches a decode
    // that delivered no row.
    if (bmJpegDecodeRows(bd, sis, bmJpegFrameRow, &frame) || !frame.buffer)
    {
        free(frame.buffer);
        return -1;
    }
    *pBuffer = frame.buffer;
    return 0;
}
} // namespace

// The caller's layout is set on success alone, but the consumer may already have had rows when
// this returns -1, so it must be able to discard them.
int bmJpegReadRows(BitmapLayout* bdOut, SioInputStream* sis, BmJpegRowConsumer consume,
                   void* through)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    if (bmJpegDecodeRows(&bd, sis, consume, through))
    {
        APP_LOG(sis);
        bmLayoutClean(&bd);
        return -1;
    }
    *bdOut = bd;
    return 0;
}

// On success the layout and the malloc'ed buffer pass to the caller; on failure neither output is
// touched.
int bmJpegReadStream(BitmapLayout* bdOut, unsigned char** pBuffer, SioInputStream* sis)
{
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    if (bmJpegDecode(&bd, &buffer, sis))
    {
        APP_LOG(sis);
        bmLayoutClean(&bd);
        return -1;
    }
    *bdOut = bd;
    *pBuffer = buffer;
    return 0;
}

// Reports private format 1, the value both JPEG entries of bitmapFileTypeTable carry. The stream
// is closed before the result is tested, so that a failed decode closes it too.
int bmJpegReadFile(const char* filename, unsigned char** pBuffer, BitmapLayout* bd,
                   int* privateFormat)
{
    SioInputStream* sis = sioFileInputCreate(filename);
    if (!sis)
    {
        APP_LOG(filename, sis);
        return -1;
    }
    int rval = bmJpegReadStream(bd, pBuffer, sis);
    sioInputClose(sis);
    if (rval)
    {
        APP_LOG(filename);
        return -1;
    }
    *privateFormat = 1;
    return 0;
}

// Relies on the order of the colour encodings: those up to BMcoRGB8PALETTE are the ones
// bmJpegWriteRow can convert.
int bmJpegCanWrite(const BitmapLayout* bd, int)
{
    return bd->bdBitsPerSample == 8 && bd->bdColorEncoding <= BMcoRGB8PALETTE ? 0 : -1;
}

namespace
{
struct BmJpegOutputDestination
{
    // First member, as the callbacks cast cinfo->dest back to this struct.
    jpeg_destination_mgr pub;
    SioOutputStream* bjodSos;
    JOCTET bjodBlock[JPEG_BLOCK];
};

void bmJpegInitDestination(j_compress_ptr cinfo)
{
    BmJpegOutputDestination* bjod = reinterpret_cast<BmJpegOutputDestination*>(cinfo->dest);
    bjod->pub.next_output_byte = bjod->bjodBlock;
    bjod->pub.free_in_buffer = JPEG_BLOCK;
}

// Writes the whole block without looking at free_in_buffer, which libjpeg does not keep current at
// this call. The buffer is full by definition here.
boolean bmJpegEmptyOutputBuffer(j_compress_ptr cinfo)
{
    BmJpegOutputDestination* bjod = reinterpret_cast<BmJpegOutputDestination*>(cinfo->dest);
    if (sioOutputWriteBytes(bjod->bjodSos, bjod->bjodBlock, JPEG_BLOCK) != JPEG_BLOCK)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    bjod->pub.next_output_byte = bjod->bjodBlock;
    bjod->pub.free_in_buffer = JPEG_BLOCK;
    return TRUE;
}

// Called from jpeg_finish_compress to write the last, partly filled block: with 96 bytes free,
// 4096 - 96 = 4000 go out. Destroying the compressor without finishing does not come here.
void bmJpegTermDestination(j_compress_ptr cinfo)
{
    BmJpegOutputDestination* bjod = reinterpret_cast<BmJpegOutputDestination*>(cinfo->dest);
    int n = JPEG_BLOCK - static_cast<int>(bjod->pub.free_in_buffer);
    if (n > 0 && sioOutputWriteBytes(bjod->bjodSos, bjod->bjodBlock, n) != n)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// One layout row as the compressor's grey or RGB samples.
int bmJpegWriteRow(unsigned char* scratch, const unsigned char* row, const BitmapLayout* bd)
{
    uint32_t w = bd->bdPixelsWide;
    switch (bd->bdColorEncoding)
    {
    // Here 0 is white, while JPEG grey has 0 as black, so a sample of 10 becomes 245. With alpha,
    // grey and alpha bytes alternate, and the step of 2 skips the alpha.
    case BMcoBLACKWHITE:
        for (uint32_t i = 0; i < w; i++)
            scratch[i] = static_cast<unsigned char>(255 - row[bd->bdHasAlpha ? 2 * i : i]);
        return 0;
    case BMcoWHITEBLACK:
        for (uint32_t i = 0; i < w; i++)
            scratch[i] = row[bd->bdHasAlpha ? 2 * i : i];
        return 0;
    case BMcoRGB:
        for (uint32_t i = 0; i < w; i++)
        {
            const unsigned char* p = row + (bd->bdHasAlpha ? 4 * i : 3 * i);
            // JPEG has no transparency, so pixels with alpha below 128 turn white and the others
            // keep their colour undimmed.
            bool opaque = !bd->bdHasAlpha || p[3] >= 128;
            for (int s = 0; s < 3; s++)
                scratch[3 * i + s] = opaque ? p[s] : 255;
        }
        return 0;
    case BMcoRGB8PALETTE:
    {
        // Expand with alpha into a wider scratch, then drop the alpha.
        std::vector<unsigned char> wide(4 * w + 8);
        if (bmExpandPaletteRow(wide.data(), row, static_cast<int>(w), bd->bdBitsPerPixel,
                               bd->bdRGB8Palette, bd->bdHasAlpha))
            return -1;
        int width = bd->bdHasAlpha ? 4 : 3;
        for (uint32_t i = 0; i < w; i++)
            for (int s = 0; s < 3; s++)
                scratch[3 * i + s] = wide[width * i + s];
        return 0;
    }
    default:
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
}

// The caller allocates scratch and frees it after the return, so it is not lost when an error
// jumps back here.
int bmJpegEncode(const BitmapLayout* bd, BmJpegRowProducer produce, void* through,
                 SioOutputStream* sos, unsigned char* scratch)
{
    jpeg_compress_struct cinfo;
    BmJpegError jerr;
    BmJpegOutputDestination bjod;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = bmJpegErrorExit;
    jerr.pub.output_message = bmJpegOutputMessage;
    if (setjmp(jerr.setjmpBuffer))
    {
        jpeg_destroy_compress(&cinfo);
        return -1;
    }
    jpeg_create_compress(&cinfo);
    cinfo.image_width = bd->bdPixelsWide;
    cinfo.image_height = bd->bdPixelsHigh;
    bool grey = bd->bdColorEncoding <= BMcoWHITEBLACK;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space to be set already, and resets the densities, so they must be filled in
    // afterwards.
    jpeg_set_defaults(&cinfo);
    switch (bd->bdUnit)
    {
    case BMunitM:
        cinfo.density_unit = 2;
        // From dots per metre to dots per centimetre, rounded to nearest: 2835 gives 2885 / 100 =
        // 28.
        cinfo.X_density = static_cast<UINT16>((bd->bdXResolution + 50) / 100);
        cinfo.Y_density = static_cast<UINT16>((bd->bdYResolution + 50) / 100);
        break;
    case BMunitINCH:
        cinfo.density_unit = 1;
        cinfo.X_density = static_cast<UINT16>(bd->bdXResolution);
        cinfo.Y_density = static_cast<UINT16>(bd->bdYResolution);
        break;
    case BMunitPOINT:
        cinfo.density_unit = 1;
        // 72 points to the inch, so 2 pixels per point become 144 per inch.
        cinfo.X_density = static_cast<UINT16>(72 * bd->bdXResolution);
        cinfo.Y_density = static_cast<UINT16>(72 * bd->bdYResolution);
        break;
    // The defaults stay, unit 0 and 1 by 1, which bmJpegLayoutFromHeader reads back as the pixel
    // unit.
    case BMunitPIXEL:
        break;
    default:
        APP_LOG(bd->bdUnit);
        break;
    }
    memset(&bjod, 0, sizeof bjod);
    bjod.bjodSos = sos;
    bjod.pub.init_destination = bmJpegInitDestination;
    bjod.pub.empty_output_buffer = bmJpegEmptyOutputBuffer;
    bjod.pub.term_destination = bmJpegTermDestination;
    cinfo.dest = &bjod.pub;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, so rows are asked for once each, from the
        // top down. A null row gives up the whole picture.
        const unsigned char* row = produce(through, static_cast<int>(cinfo.next_scanline));
        if (!row)
        {
            jpeg_destroy_compress(&cinfo);
            return -1;
        }
        JSAMPROW sample = const_cast<JSAMPROW>(row);
        // These two layouts already match what libjpeg expects, so the producer's row is passed on
        // without a copy.
        bool direct = (bd->bdColorEncoding == BMcoWHITEBLACK || bd->bdColorEncoding == BMcoRGB) &&
                      !bd->bdHasAlpha;
        if (!direct)
        {
            if (bmJpegWriteRow(scratch, row, bd))
            {
                APP_LOG_FAIL();
                jpeg_destroy_compress(&cinfo);
                return -1;
            }
            sample = scratch;
        }
        int res = jpeg_write_scanlines(&cinfo, &sample, 1);
        if (res != 1)
        {
            APP_LOG(res);
            jpeg_destroy_compress(&cinfo);
            return -1;
        }
    }
    // Still able to fail: it flushes through bmJpegTermDestination, and a write error there jumps
    // back to the setjmp above.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

// The context is an array of two pointers, layout first and buffer second, in the order
// bmJpegWriteStream builds it.
const unsigned char* bmJpegBufferRow(void* through, int y)
{
    const BitmapLayout* bd = static_cast<const BitmapLayout*>(static_cast<void**>(through)[0]);
    const unsigned char* buffer = static_cast<const unsigned char*>(static_cast<void**>(through)[1]);
    return buffer + static_cast<size_t>(y) * bd->bdBytesPerRow;
}
} // namespace

int bmJpegWriteStream(const BitmapLayout* bd, const unsigned char* buffer, SioOutputStream* sos)
{
    const void* through[2] = {bd, buffer};
    return bmJpegWriteRows(bd, bmJpegBufferRow, const_cast<void**>(through), sos);
}

int bmJpegWriteRows(const BitmapLayout* bd, BmJpegRowProducer produce, void* through,
                    SioOutputStream* sos)
{
    // Palette pictures are exempt, because bmExpandPaletteRow unpacks their indices to full
    // colours whatever their width.
    if (bd->bdBitsPerSample != 8 && bd->bdColorEncoding != BMcoRGB8PALETTE)
    {
        APP_LOG(bd->bdBitsPerSample);
        return -1;
    }
    if (bd->bdColorEncoding > BMcoRGB8PALETTE)
    {
        APP_LOG(bd->bdColorEncoding);
        return -1;
    }
    if (bmCheckPictureSize(bd->bdPixelsWide, bd->bdPixelsHigh, bd->bdBitsPerPixel))
        return -1;
    // Three bytes per pixel is the widest converted row; a width of 5 gives 15 + 16 = 31 bytes.
    unsigned char* scratch = static_cast<unsigned char*>(malloc(3 * bd->bdPixelsWide + 16));
    if (!scratch)
    {
        APP_LOG(bd->bdBytesPerRow, scratch);
        return -1;
    }
    int rval = bmJpegEncode(bd, produce, through, sos, scratch);
    free(scratch);
    return rval;
}

int bmJpegWriteFile(const char* filename, const unsigned char* buffer, const BitmapLayout* bd,
                    int)
{
    SioOutputStream* sos = sioFileOutputCreate(filename);
    if (!sos)
    {
        APP_LOG(filename, sos);
        return -1;
    }
    int rval = bmJpegWriteStream(bd, buffer, sos);
    // A failed close counts as a failed write. On failure the file is left where it is.
    if (sioOutputClose(sos))
        rval = -1;
    if (rval)
        APP_LOG(filename);
    return rval;
}
