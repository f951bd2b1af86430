// EPS pictures: a PostScript program with an EPS header and a bounding box,
// kept as its bytes and placed at the size of the box.
#include "Scrivel/docObject.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Bounding boxes beyond this many points (35 metres) are not pictures.
#define DOC_MAX_EPS_POINTS 100000

// An EPS file with a preview for the desktop starts with a binary header of
// 30 bytes: C5 D0 D3 C6, then the offset and length of the PostScript
// program, of a metafile and of a TIFF preview (four-byte little-endian
// numbers), and a checksum. Only the program is kept: 0 when the bytes are
// that program (or the file has no such header), -1 when the header points
// outside the file.
static int docEpsKeepProgram(std::vector<unsigned char>* bytes)
{
    static const unsigned char magic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    const size_t headerSize = 30;
    if (bytes->size() < sizeof magic || memcmp(bytes->data(), magic, sizeof magic) != 0)
        return 0;
    if (bytes->size() < headerSize)
        return -1;
    auto word = [&](size_t at)
    {
        const unsigned char* p = bytes->data() + at;
        return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 |
               static_cast<uint64_t>(p[2]) << 16 | static_cast<uint64_t>(p[3]) << 24;
    };
    const uint64_t offset = word(4), length = word(8);
    if (offset < headerSize || length == 0 || offset + length > bytes->size())
        return -1;
    bytes->erase(bytes->begin() + static_cast<std::ptrdiff_t>(offset + length), bytes->end());
    bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(offset));
    return 0;
}

// The next line of the program from *pAt: at most max bytes of it copied
// with a terminating zero; *pAt moves past its end. 0 at the end of the bytes.
static int docEpsNextLine(char* line, int max, size_t* pAt, const std::vector<unsigned char>& b)
{
    size_t at = *pAt;
    if (at >= b.size())
        return 0;
    size_t end = at;
    while (end < b.size() && b[end] != '\n' && b[end] != '\r')
        end++;
    size_t n = std::min(end - at, static_cast<size_t>(max - 1));
    memcpy(line, b.data() + at, n);
    line[n] = 0;
    if (end < b.size() && b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n')
        end++;
    *pAt = end + 1;
    return 1;
}

int docObjectSetEps(InsertedObject* io, std::vector<unsigned char>* bytes, const char* name)
{
    if (docEpsKeepProgram(bytes))
    {
        APP_LOG(name, bytes->size());
        return -1;
    }
    char line[513];
    size_t at = 0;
    int major, minor, epsMajor, epsMinor;
    int gotEpsHeader =
        docEpsNextLine(line, sizeof line, &at, *bytes) &&
        sscanf(line, "%%!PS-Adobe-%d.%d EPSF-%d.%d", &major, &minor, &epsMajor, &epsMinor) == 4;
    if (!gotEpsHeader)
    {
        APP_LOG(name, gotEpsHeader);
        return -1;
    }
    // The first box given counts: "(atend)" defers it to the trailer.
    int gotBBox = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    while (!gotBBox && docEpsNextLine(line, sizeof line, &at, *bytes))
        gotBBox = sscanf(line, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1) == 4;
    if (!gotBBox)
    {
        APP_LOG(name, gotEpsHeader, gotBBox);
        return -1;
    }
    if (x0 < -DOC_MAX_EPS_POINTS || y0 < -DOC_MAX_EPS_POINTS || x1 > DOC_MAX_EPS_POINTS ||
        y1 > DOC_MAX_EPS_POINTS || x1 <= x0 || y1 <= y0)
    {
        APP_LOG(name, x0, y0, x1, y1);
        return -1;
    }
    if (docObjectSetName(io, name, static_cast<int>(strlen(name))))
        return -1;
    io->ioData.swap(*bytes);
    io->ioKind = DOCokEPS;
    // The box is the picture: its lower left corner is placed at the
    // object's, wherever the program draws.
    io->ioEpsX0 = x0;
    io->ioEpsY0 = y0;
    io->ioTwipsWide = 20 * (x1 - x0);
    io->ioTwipsHigh = 20 * (y1 - y0);
    io->ioPicWide = x1 - x0;
    io->ioPicHigh = y1 - y0;
    io->ioScaleToFit = 1;
    return 0;
}

int docIncludeEpsFile(InsertedObject* io, const char* fileName)
{
    std::vector<unsigned char> bytes;
    if (docReadPictureFileBytes(&bytes, fileName))
        return -1;
    const char* slash = strrchr(fileName, '/');
    return docObjectSetEps(io, &bytes, slash ? slash + 1 : fileName);
}
