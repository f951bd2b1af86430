// Writes the character-width files that the UMD writer lays its page tables out
// with: the advance width in pixels of every BMP character of a CJK font, at
// each font size the page tables use.
//
//   fontwidth <font file> <face index> <output folder>
//
// Output: S60CHS.S16.wdt and S60CHS.S12.wdt (sizes 16 and 12), sunfon.6.wdt to
// sunfon.15.wdt (sizes 6 to 15). Each file is a run of records, all integers
// little-endian: 16-bit first code unit, 16-bit last code unit, 16-bit count,
// then count width bytes: one width for the whole range (count 1) or one per
// code unit. Characters as wide as the font size (all ideographs) get no record,
// since the reader falls back to the font size; nor do characters the font
// lacks. Files stay far below the reader's 50000-byte limit.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Width
{
    uint32_t unit;
    uint8_t width;
};

void Put16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// Equal widths in runs of at least this many characters get one record.
constexpr size_t kMinUniformRun = 8;

void WriteStretch(const std::vector<Width>& s, std::vector<unsigned char>& out)
{
    size_t i = 0;
    std::vector<Width> mixed;
    auto flushMixed = [&]
    {
        if (mixed.empty())
            return;
        Put16(out, mixed.front().unit);
        Put16(out, mixed.back().unit);
        Put16(out, static_cast<uint32_t>(mixed.size()));
        for (const Width& w : mixed)
            out.push_back(w.width);
        mixed.clear();
    };
    while (i < s.size())
    {
        size_t j = i;
        while (j + 1 < s.size() && s[j + 1].width == s[i].width)
            j++;
        const size_t run = j - i + 1;
        if (run >= kMinUniformRun)
        {
            flushMixed();
            Put16(out, s[i].unit);
            Put16(out, s[j].unit);
            Put16(out, 1);
            out.push_back(s[i].width);
        }
        else
        {
            mixed.insert(mixed.end(), s.begin() + static_cast<long>(i),
                         s.begin() + static_cast<long>(j) + 1);
        }
        i = j + 1;
    }
    flushMixed();
}

bool WriteWidthFile(FT_Face face, int size, const std::string& path)
{
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0)
        return false;
    std::vector<Width> widths;
    for (uint32_t u = 0x20; u <= 0xFFFF; u++)
    {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const FT_UInt glyph = FT_Get_Char_Index(face, u);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
            continue;
        long px = (face->glyph->advance.x + 32) >> 6;
        if (px < 1)
            px = 1;
        if (px > 255)
            px = 255;
        if (px != size)
            widths.push_back({u, static_cast<uint8_t>(px)});
    }
    std::vector<unsigned char> out;
    std::vector<Width> stretch;
    for (const Width& w : widths)
    {
        if (!stretch.empty() && w.unit != stretch.back().unit + 1)
        {
            WriteStretch(stretch, out);
            stretch.clear();
        }
        stretch.push_back(w);
    }
    WriteStretch(stretch, out);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    std::printf("%s: %zu characters, %zu bytes\n", path.c_str(), widths.size(), out.size());
    return file.good() && out.size() < 49999;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: fontwidth <font file> <face index> <output folder>\n");
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    FT_Face face;
    if (FT_New_Face(library, argv[1], std::stol(argv[2]), &face) != 0)
    {
        std::fprintf(stderr, "cannot open %s face %s\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("font: %s %s\n", face->family_name, face->style_name);
    const std::string folder = argv[3];
    bool ok = WriteWidthFile(face, 16, folder + "/S60CHS.S16.wdt") &&
              WriteWidthFile(face, 12, folder + "/S60CHS.S12.wdt");
    for (int size = 6; ok && size <= 15; size++)
        ok = WriteWidthFile(face, size, folder + "/sunfon." + std::to_string(size) + ".wdt");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
