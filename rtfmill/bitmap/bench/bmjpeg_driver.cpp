// Bench driver: a 4-megapixel photograph decoded from JPEG to PPM, and encoded
// from PPM to JPEG, through Rtfmill's bitmap library, as whole processes to
// set beside djpeg and cjpeg on the same files.
//
//   bmjpeg_driver prepare <dir>            writes photo.ppm, photo.jpg and small.jpg
//   bmjpeg_driver decode <in.jpg> <out.ppm>
//   bmjpeg_driver encode <in.ppm> <out.jpg>
#include "bench/DriverReport.h"
#include "bitmap/bmformats.h"
#include "bitmap/bmjpeg.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

const int kWide = 2304, kHigh = 1728;

void Encode(const unsigned char* pixels, int wide, int high, int stride,
            const std::filesystem::path& file)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = wide;
    c.image_height = high;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(&pixels[static_cast<size_t>(c.next_scanline) * stride * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

// Smooth gradients with some texture, like a photograph; through libjpeg
// alone, so that the input owes nothing to the code measured.
int Prepare(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    std::vector<unsigned char> pixels(static_cast<size_t>(kWide) * kHigh * 3);
    for (int y = 0; y < kHigh; y++)
        for (int x = 0; x < kWide; x++)
        {
            unsigned char* p = &pixels[3 * (static_cast<size_t>(y) * kWide + x)];
            p[0] = static_cast<unsigned char>(x * 255 / kWide);
            p[1] = static_cast<unsigned char>(y * 255 / kHigh);
            p[2] = static_cast<unsigned char>(((x * 7) ^ (y * 13)) & 0xff);
        }
    FILE* ppm = std::fopen((dir / "photo.ppm").c_str(), "wb");
    std::fprintf(ppm, "P6\n%d %d\n255\n", kWide, kHigh);
    std::fwrite(pixels.data(), 1, pixels.size(), ppm);
    std::fclose(ppm);

    Encode(pixels.data(), kWide, kHigh, kWide, dir / "photo.jpg");
    // A picture of a size that documents hold: the photograph's top left corner.
    Encode(pixels.data(), 480, 320, kWide, dir / "small.jpg");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: bmjpeg_driver <mode> <args>");
    const std::string mode = argv[1];
    if (mode == "prepare")
        return Prepare(argv[2]);
    if (argc < 4)
        return bench::Fail("two files needed");
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int privateFormat = 0;
    if (mode == "decode")
    {
        if (bmJpegReadFile(argv[2], &buffer, &bd, &privateFormat))
            return bench::Fail("not decoded");
        FILE* out = std::fopen(argv[3], "wb");
        std::fprintf(out, "P6\n%u %u\n255\n", unsigned(bd.bdPixelsWide), unsigned(bd.bdPixelsHigh));
        std::fwrite(buffer, 1, bd.bdBufferLength, out);
        std::fclose(out);
    }
    else if (mode == "encode")
    {
        if (bmReadPnmFile(argv[2], &buffer, &bd, &privateFormat) ||
            bmJpegWriteFile(argv[3], buffer, &bd, 0))
            return bench::Fail("not encoded");
    }
    else
        return bench::Fail("unknown mode " + mode);
    std::free(buffer);
    bmLayoutClean(&bd);
    return 0;
}
