// Helpers for picture tests: owned bitmaps, temporary files, outside tools.
#pragma once

#include "bitmap/bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

struct TestBitmap
{
    BitmapLayout bd;
    unsigned char* buffer = nullptr;
    TestBitmap() { bmLayoutInit(&bd); }
    ~TestBitmap()
    {
        free(buffer);
        bmLayoutClean(&bd);
    }
    TestBitmap(const TestBitmap&) = delete;
    TestBitmap& operator=(const TestBitmap&) = delete;

    // An RGB (or palette when colors > 0) picture with the buffer allocated.
    void make(uint32_t wide, uint32_t high, int encoding, int bitsPerPixel = 8, int colors = 0)
    {
        bd.bdPixelsWide = wide;
        bd.bdPixelsHigh = high;
        bd.bdBitsPerSample = 8;
        bd.bdColorEncoding = static_cast<unsigned char>(encoding);
        bd.bdUnit = BMunitINCH;
        bd.bdXResolution = bd.bdYResolution = 96;
        if (encoding == BMcoRGB8PALETTE)
        {
            bd.bdBitsPerPixel = bitsPerPixel;
            bd.bdColorCount = colors;
            bd.bdRGB8Palette = static_cast<RGB8Color*>(calloc(256, sizeof(RGB8Color)));
        }
        else if (encoding != BMcoRGB)
            bd.bdBitsPerSample = bitsPerPixel;
        ASSERT_EQ(0, bmCalculateSizes(&bd));
        buffer = static_cast<unsigned char*>(calloc(bd.bdBufferLength + 8, 1));
    }
    unsigned char* row(uint32_t r) { return buffer + r * bd.bdBytesPerRow; }
};

inline std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "/" + std::to_string(getpid()) + "_" + name;
}

inline std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// The ImageMagick converter of the system (not a wrapper earlier on the path).
inline std::string magickConvert()
{
    return access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "convert";
}

// Pixels of a binary PPM (P6, maxval 255) as RGB bytes.
inline bool parsePpm(const std::string& data, int* wide, int* high, std::string* rgb)
{
    std::istringstream in(data);
    std::string magic;
    int maxval;
    in >> magic >> *wide >> *high >> maxval;
    if (magic != "P6" || maxval != 255)
        return false;
    in.get();
    *rgb = data.substr(static_cast<size_t>(in.tellg()));
    return static_cast<long>(rgb->size()) == 3L * *wide * *high;
}
