// Bench driver: a 4-megapixel photograph decoded from JPEG to PPM, and encoded
// from PPM to JPEG, through Rtfmill's bitmap library, as whole processes to
// set beside djpeg and cjpeg on the same files.
//
//   bmjpeg_driver prepare <dir>            writes photo.ppm, photo.jpg and small.jpg
//   bmjpeg_driver decode <in.jpg> <out.ppm>   row by row, as djpeg does
//   bmjpeg_driver encode <in.ppm> <out.jpg>   row by row, as cjpeg does
#include "bench/DriverReport.h"
#include "appUtil/sioFileio.h"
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

// Decoded rows straight into the PPM file, the header first.
int WritePpmRow(void* through, const BitmapLayout* bd, int y, const unsigned char* row)
{
    FILE* out = static_cast<FILE*>(through);
    if (y == 0)
        std::fprintf(out, "P6\n%u %u\n255\n", unsigned(bd->bdPixelsWide), unsigned(bd->bdPixelsHigh));
    return std::fwrite(row, 1, bd->bdBytesPerRow, out) == bd->bdBytesPerRow ? 0 : -1;
}

struct PpmRows
{
    FILE* in;
    std::vector<unsigned char> row;
};

const unsigned char* ReadPpmRow(void* through, int)
{
    PpmRows* rows = static_cast<PpmRows*>(through);
    return std::fread(rows->row.data(), 1, rows->row.size(), rows->in) == rows->row.size()
               ? rows->row.data()
               : nullptr;
}

// A binary PPM of 8-bit samples, as djpeg writes and cjpeg reads, row by row.
int EncodePpm(const char* from, const char* to)
{
    FILE* in = std::fopen(from, "rb");
    unsigned wide = 0, high = 0, maximum = 0;
    if (!in || std::fscanf(in, "P6 %u %u %u", &wide, &high, &maximum) != 3 || maximum != 255 ||
        std::fgetc(in) == EOF)
        return bench::Fail("not a PPM");
    BitmapLayout bd;
    bmLayoutInit(&bd);
    bd.bdPixelsWide = wide;
    bd.bdPixelsHigh = high;
    bd.bdBitsPerSample = 8;
    bd.bdSamplesPerPixel = 3;
    bd.bdColorEncoding = BMcoRGB;
    bd.bdUnit = BMunitPIXEL;
    bmCalculateSizes(&bd);
    PpmRows rows{in, std::vector<unsigned char>(bd.bdBytesPerRow)};
    SioOutputStream* sos = sioFileOutputCreate(to);
    const bool ok = sos && !bmJpegWriteRows(&bd, ReadPpmRow, &rows, sos);
    const bool closed = sos && !sioOutputClose(sos);
    std::fclose(in);
    bmLayoutClean(&bd);
    return ok && closed ? 0 : bench::Fail("not encoded");
}

int DecodeJpeg(const char* from, const char* to)
{
    SioInputStream* sis = sioFileInputCreate(from);
    FILE* out = std::fopen(to, "wb");
    if (!sis || !out)
        return bench::Fail("cannot open");
    BitmapLayout bd;
    bmLayoutInit(&bd);
    const bool ok = !bmJpegReadRows(&bd, sis, WritePpmRow, out);
    sioInputClose(sis);
    const bool closed = std::fclose(out) == 0;
    bmLayoutClean(&bd);
    return ok && closed ? 0 : bench::Fail("not decoded");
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
    if (mode == "decode")
        return DecodeJpeg(argv[2], argv[3]);
    if (mode == "encode")
        return EncodePpm(argv[2], argv[3]);
    return bench::Fail("unknown mode " + mode);
}
