// Decoding and re-encoding a 4-megapixel JPEG through the bitmap library,
// against the same work done with libjpeg alone.
#include "appUtil/sioMemory.h"
#include "bitmap/bmjpeg.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace
{
const int kWide = 2304, kHigh = 1728; // 3.98 megapixels

// A photograph-like test picture: smooth gradients with some texture.
const std::vector<unsigned char>& sourceJpeg()
{
    // Built at the first call and kept for the process, so both benchmarks decode the same bytes
    // and neither times the making of the picture.
    static std::vector<unsigned char> jpeg;
    if (!jpeg.empty())
        return jpeg;
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = kWide;
    bd.bdPixelsHigh = kHigh;
    bd.bdBitsPerSample = 8;
    bd.bdColorEncoding = BMcoRGB;
    bd.bdUnit = BMunitPIXEL;
    bmCalculateSizes(&bd);
    std::vector<unsigned char> pixels(bd.bdBufferLength);
    for (int y = 0; y < kHigh; y++)
        for (int x = 0; x < kWide; x++)
        {
            unsigned char* p = &pixels[3 * (static_cast<size_t>(y) * kWide + x)];
            p[0] = static_cast<unsigned char>(x * 255 / kWide);
            p[1] = static_cast<unsigned char>(y * 255 / kHigh);
            // The low byte of the mixed products changes from pixel to pixel: x = 1, y = 1 gives 7
            // ^ 13 = 10, while x = 2, y = 1 gives 14 ^ 13 = 3.
            p[2] = static_cast<unsigned char>(((x * 7) ^ (y * 13)) & 0xff);
        }
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    SioOutputStream* sos = sioMemoryOutputCreate(&mb);
    bmJpegWriteStream(&bd, pixels.data(), sos);
    sioOutputClose(sos);
    // The bytes are copied out before memoryBufferClean ends the life of the output buffer.
    jpeg.assign(mb.mbBytes, mb.mbBytes + mb.mbSize);
    memoryBufferClean(&mb);
    return jpeg;
}

// Each pass decodes the JPEG from memory and encodes the pixels again into a fresh memory buffer,
// with no file access in the timing. Opening, closing and freeing are timed too.
void BM_BitmapLibrary(benchmark::State& state)
{
    const std::vector<unsigned char>& jpeg = sourceJpeg();
    MemoryBuffer in;
    memoryBufferInit(&in);
    memoryBufferSet(&in, jpeg.data(), static_cast<int>(jpeg.size()));
    for (auto _ : state)
    {
        SioInputStream* sis = sioMemoryInputCreate(&in);
        BitmapLayout bd;
        unsigned char* buffer = nullptr;
        bmJpegReadStream(&bd, &buffer, sis);
        sioInputClose(sis);
        MemoryBuffer out;
        memoryBufferInit(&out);
        SioOutputStream* sos = sioMemoryOutputCreate(&out);
        bmJpegWriteStream(&bd, buffer, sos);
        sioOutputClose(sos);
        benchmark::DoNotOptimize(out.mbSize);
        memoryBufferClean(&out);
        // The pixel buffer belongs to the caller and comes from malloc, apart from the layout, so
        // it is released on its own.
        free(buffer);
        bmLayoutClean(&bd);
    }
    memoryBufferClean(&in);
}
BENCHMARK(BM_BitmapLibrary)->Unit(benchmark::kMillisecond);

// The same round trip with plain libjpeg calls: all rows are decoded into one buffer and then
// compressed with the library's default settings.
void BM_LibjpegAlone(benchmark::State& state)
{
    const std::vector<unsigned char>& jpeg = sourceJpeg();
    for (auto _ : state)
    {
        jpeg_decompress_struct d;
        jpeg_error_mgr err;
        d.err = jpeg_std_error(&err);
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, jpeg.data(), jpeg.size());
        jpeg_read_header(&d, TRUE);
        jpeg_start_decompress(&d);
        // The output size and component count are final only after jpeg_start_decompress, so the
        // buffer cannot be sized earlier.
        size_t stride = static_cast<size_t>(d.output_width) * d.output_components;
        std::vector<unsigned char> pixels(stride * d.output_height);
        while (d.output_scanline < d.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, which therefore serves as both loop
            // counter and row index.
            JSAMPROW row = &pixels[d.output_scanline * stride];
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        jpeg_compress_struct c;
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* outBuffer = nullptr;
        unsigned long outSize = 0;
        // libjpeg allocates the output itself and sets outBuffer and outSize when compression
        // finishes. Destroying the compressor does not release that memory, hence the free below.
        jpeg_mem_dest(&c, &outBuffer, &outSize);
        c.image_width = d.output_width;
        c.image_height = d.output_height;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height)
        {
            JSAMPROW row = &pixels[c.next_scanline * stride];
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        benchmark::DoNotOptimize(outSize);
        jpeg_destroy_compress(&c);
        jpeg_destroy_decompress(&d);
        free(outBuffer);
    }
}
BENCHMARK(BM_LibjpegAlone)->Unit(benchmark::kMillisecond);
} // namespace
