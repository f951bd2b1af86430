/*
 * Keeps the positions of laid-out lines as packed bytes, so that a line can be drawn again without
 * a new layout. docLayoutKeepLine hands a line to keep, which encodes it into a scratch buffer,
 * finds room for it in large blocks and records it under its paragraph with a check of what it was
 * laid out from. find computes that check anew from the paragraph as it now stands and decodes the
 * bytes when the two agree; otherwise it returns 0 and leaves the output alone. Lines refer to
 * faces by their number in a table shared by all paragraphs, so a number must keep its meaning as
 * long as a line is kept.
 */
#include "docLayout/docLayoutKeptLines.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>
#include <string_view>

namespace
{
// The line as the layout leaves it, without what the paragraph layout notes
// on it after its line hooks have run.
TextLine comparable(const TextLine* tl)
{
    TextLine line;
    // checkOf mixes the raw bytes of this struct, so whatever is not copied below has to be zero
    // rather than chance. A field the layout sets must be added here if a change in it should make
    // a kept line useless.
    memset(&line, 0, sizeof line);
    line.tlStroff = tl->tlStroff;
    line.tlFirstParticule = tl->tlFirstParticule;
    line.tlStrlen = tl->tlStrlen;
    line.tlParticuleCount = tl->tlParticuleCount;
    line.tlWordCount = tl->tlWordCount;
    line.tlTopPosition = tl->tlTopPosition;
    line.tlLineAscentTwips = tl->tlLineAscentTwips;
    line.tlLineHeightTwips = tl->tlLineHeightTwips;
    line.tlLineStride = tl->tlLineStride;
    line.tlHasPageBreak = tl->tlHasPageBreak;
    line.tlHasInkInside = tl->tlHasInkInside;
    line.tlFrameX0Twips = tl->tlFrameX0Twips;
    line.tlFrameX1Twips = tl->tlFrameX1Twips;
    return line;
}

// The line's particules with the one after it, and the bytes of their text,
// as they stand in the paragraph.
struct LineContent
{
    // Both this pointer and the text point into the paragraph, so they hold good until its
    // particules or string change.
    const ParaParticule* particules;
    size_t count;
    std::string_view text;
};

LineContent lineContent(const DocTreeItem* para, int part, int count)
{
    const auto& all = para->biParaParticules;
    // The extra one is the particule after the line. Of 10 particules, part 4 and count 3 give 4
    // of them (4 to 7), while part 7 and count 3 stop at the end with 3. The part may not lie
    // beyond the particules, or the subtraction below wraps around.
    const size_t end = std::min(all.size(), static_cast<size_t>(part) + count + 1);
    LineContent lc{all.data() + part, end - part, {}};
    if (lc.count == 0)
        return lc;
    const ParaParticule& last = lc.particules[lc.count - 1];
    const size_t from = static_cast<size_t>(std::max(0, lc.particules[0].tpStroff));
    const size_t to = std::min(para->biParaString.size(),
                               static_cast<size_t>(std::max(0, last.tpStroff + last.tpStrlen)));
    if (from < to)
        lc.text = std::string_view(para->biParaString).substr(from, to - from);
    return lc;
}

// A 64-bit mix of words: what a line was laid out from, in eight bytes.
struct Mix
{
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void word(uint64_t w)
    {
        // Each of the three steps can be undone, so from the same state two different words never
        // lead to the same h; the order of the words counts as well.
        h ^= w;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    void bytes(const void* data, size_t n)
    {
        // The length goes first because the tail is filled up with zeros: "a" and "a" followed by
        // a zero byte load as the same word and differ by their lengths 1 and 2.
        word(n);
        const unsigned char* b = static_cast<const unsigned char*>(data);
        for (; n >= 8; b += 8, n -= 8)
        {
            uint64_t w;
            memcpy(&w, b, 8);
            word(w);
        }
        if (n)
        {
            uint64_t w = 0;
            memcpy(&w, b, n);
            word(w);
        }
    }
};

// Variable-length numbers: seven bits a byte, signed ones zigzagged.
void putNumber(std::vector<unsigned char>& out, int64_t value)
{
    // Zigzag puts small negative numbers next to small positive ones: 0, -1, 1, -2 become 0, 1, 2,
    // 3. So 300 becomes 600 and is written as the bytes 0xD8 0x04, low bits first, the high bit
    // saying that more follow.
    uint64_t v = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
    while (v >= 0x80)
    {
        out.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}

// Leaves `in` just after the number. It stops at the first byte without the high bit and knows no
// other end, so it must start where putNumber started.
int64_t getNumber(const unsigned char*& in)
{
    uint64_t v = 0;
    int shift = 0;
    for (;; shift += 7)
    {
        const unsigned char b = *in++;
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            break;
    }
    // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// What a particule's positions hold besides its width, when it differs
// from what most particules have.
enum : unsigned char
{
    kX0 = 1,       // the particule does not start where the one before ended
    kVisible = 2,  // its ink ends elsewhere than its width
    kDecimal = 4,  // a decimal point stands inside it
    kTab = 8,      // a tab's kind, number and position
    kJustify = 16, // its justification weight and shift
    kFace = 32,    // another face than the particule before
};
} // namespace

uint64_t DocLayoutKeptLines::checkOf(const TextLine* tl, const DocTreeItem* para, int part,
                                     int count, const ParaGeometry* pg)
{
    Mix mix;
    const TextLine line = comparable(tl);
    mix.bytes(&line, sizeof line);
    mix.bytes(pg, sizeof *pg);
    // The sizes of the whole paragraph count too, so text added or removed anywhere in it makes
    // the line's check differ, even when the line itself reads the same.
    mix.word(para->biParaParticules.size());
    mix.word(para->biParaString.size());
    const LineContent lc = lineContent(para, part, count);
    mix.word(lc.count);
    for (size_t i = 0; i < lc.count; i++)
    {
        const ParaParticule& tp = lc.particules[i];
        // Going through uint32_t keeps a negative offset from spreading its sign over the upper
        // half, where the length goes.
        mix.word(static_cast<uint32_t>(tp.tpStroff) | uint64_t{static_cast<uint32_t>(tp.tpStrlen)} << 32);
        mix.word(static_cast<uint32_t>(tp.tpKind) |
                 uint64_t{static_cast<uint32_t>(tp.tpTextAttrNr)} << 32);
        mix.word(static_cast<uint32_t>(tp.tpObjectNumber));
    }
    mix.bytes(lc.text.data(), lc.text.size());
    return mix.h;
}

// Writes for each particule a byte of flags, its width, and then what the flags announce. x is
// where the particule before ended and face is its face number; both start at 0, as in decode.
// Three plain particules at 0, 200 and 500 with widths 200, 300 and 100, all in face 0, take 3
// bytes each: flags 0 and a two-byte width.
void DocLayoutKeptLines::encode(const ParticuleData* pd, int count)
{
    m_scratch.clear();
    int64_t x = 0;
    size_t face = 0;
    for (int i = 0; i < count; i++)
    {
        const ParticuleData& p = pd[i];
        auto known = m_faceNumbers.find(p.pdFaceInfo);
        size_t number;
        if (known != m_faceNumbers.end())
            number = known->second;
        else
        {
            number = m_faces.size();
            m_faces.push_back(p.pdFaceInfo);
            m_faceNumbers.emplace(p.pdFaceInfo, number);
        }
        unsigned char flags = 0;
        if (p.pdX0Twips != x)
            flags |= kX0;
        if (p.pdVisibleWidthTwips != p.pdWidthTwips)
            flags |= kVisible;
        if (p.pdDecimalWidthTwips != p.pdWidthTwips)
            flags |= kDecimal;
        // These are the values decode fills in when the flag is missing, so the two must change
        // together.
        if (p.pdTabKind != -1 || p.pdTabNumber != -1 || p.pdTabPositionTwips != 0)
            flags |= kTab;
        if (p.pdJustifyWeight != 0 || p.pdJustifyShift != 0)
            flags |= kJustify;
        if (number != face)
            flags |= kFace;
        m_scratch.push_back(flags);
        putNumber(m_scratch, p.pdWidthTwips);
        if (flags & kX0)
            putNumber(m_scratch, p.pdX0Twips - x);
        // Widened before subtracting, so that the difference cannot overflow an int.
        if (flags & kVisible)
            putNumber(m_scratch, int64_t{p.pdVisibleWidthTwips} - p.pdWidthTwips);
        if (flags & kDecimal)
            putNumber(m_scratch, int64_t{p.pdDecimalWidthTwips} - p.pdWidthTwips);
        if (flags & kTab)
        {
            putNumber(m_scratch, p.pdTabKind);
            putNumber(m_scratch, p.pdTabNumber);
            putNumber(m_scratch, p.pdTabPositionTwips);
        }
        if (flags & kJustify)
        {
            putNumber(m_scratch, p.pdJustifyWeight);
            putNumber(m_scratch, p.pdJustifyShift);
        }
        if (flags & kFace)
            putNumber(m_scratch, static_cast<int64_t>(number));
        x = int64_t{p.pdX0Twips} + p.pdWidthTwips;
        face = number;
    }
}

// Reads back what encode wrote, field by field in the same order. The width comes first because
// the visible and decimal widths are stored as differences from it.
void DocLayoutKeptLines::decode(ParticuleData* pd, int count, const unsigned char* in) const
{
    int64_t x = 0;
    size_t face = 0;
    for (int i = 0; i < count; i++)
    {
        ParticuleData& p = pd[i];
        const unsigned char flags = *in++;
        const int64_t width = getNumber(in);
        p.pdWidthTwips = static_cast<int>(width);
        p.pdX0Twips = static_cast<int>(flags & kX0 ? x + getNumber(in) : x);
        p.pdVisibleWidthTwips = static_cast<int>(flags & kVisible ? width + getNumber(in) : width);
        p.pdDecimalWidthTwips = static_cast<int>(flags & kDecimal ? width + getNumber(in) : width);
        p.pdTabKind = -1;
        p.pdTabNumber = -1;
        p.pdTabPositionTwips = 0;
        if (flags & kTab)
        {
            p.pdTabKind = static_cast<int>(getNumber(in));
            p.pdTabNumber = static_cast<int>(getNumber(in));
            p.pdTabPositionTwips = static_cast<int>(getNumber(in));
        }
        p.pdJustifyWeight = 0;
        p.pdJustifyShift = 0;
        if (flags & kJustify)
        {
            p.pdJustifyWeight = static_cast<int>(getNumber(in));
            p.pdJustifyShift = static_cast<int>(getNumber(in));
        }
        // Without the flag the face of the particule before carries on.
        if (flags & kFace)
            face = static_cast<size_t>(getNumber(in));
        p.pdFaceInfo = m_faces[face];
        x = int64_t{p.pdX0Twips} + p.pdWidthTwips;
    }
}

// Finds room for the bytes at the end of the last block and returns their position counted over
// all blocks: 40 bytes into the third block is 2 * kBlockBytes + 40. A line never runs over into
// the next block. SIZE_MAX means that it is larger than a block or that there was no memory for a
// new one.
size_t DocLayoutKeptLines::place(size_t bytes)
{
    if (bytes > kBlockBytes)
        return SIZE_MAX;
    if (m_blocks.empty() || m_used + bytes > kBlockBytes)
    {
        if (!m_blocks.empty() && m_blocks.back().live == 0)
            m_blocks.back().bytes.reset();
        Block block;
        block.bytes.reset(new (std::nothrow) unsigned char[kBlockBytes]);
        if (!block.bytes)
            return SIZE_MAX;
        m_blocks.push_back(std::move(block));
        m_used = 0;
    }
    const size_t at = (m_blocks.size() - 1) * kBlockBytes + m_used;
    m_used += bytes;
    m_blocks.back().live += bytes;
    return at;
}

// Takes the line's bytes off its block and frees the block's memory when no line is left in it.
// The last block is spared, as place still appends there. The emptied Block stays in the list,
// because the positions of later lines count the blocks before them.
void DocLayoutKeptLines::forget(const Line& line)
{
    const size_t b = line.at / kBlockBytes;
    Block& block = m_blocks[b];
    block.live -= line.bytes;
    if (block.live == 0 && b + 1 < m_blocks.size())
        block.bytes.reset();
}

void DocLayoutKeptLines::keep(const TextLine* tl, const DocTreeItem* para, int part, int count,
                              const ParaGeometry* pg, const ParticuleData* pd)
{
    Paragraph& kept = m_paragraphs[para];
    std::vector<Line>& lines = kept.lines;
    // The lines stay sorted by their first particule, which the binary search here and in find
    // relies on.
    auto at = std::lower_bound(lines.begin(), lines.end(), part,
                               [](const Line& l, int p) { return l.part < p; });
    const bool there = at != lines.end() && at->part == part;
    if (there)
        forget(*at);
    // pd is indexed by the paragraph's particules, while the encoded bytes begin with the line's
    // first one.
    if (count > 0)
        encode(pd + part, count);
    const size_t where = count > 0 ? place(m_scratch.size()) : SIZE_MAX;
    // An older entry for this line has to go as well: its bytes were given up above, and find
    // would otherwise still read them.
    if (where == SIZE_MAX)
    {
        // Laid out again when drawn.
        if (there)
            lines.erase(at);
        return;
    }
    std::copy(m_scratch.begin(), m_scratch.end(),
              m_blocks[where / kBlockBytes].bytes.get() + where % kBlockBytes);
    const Line line{part, count, checkOf(tl, para, part, count, pg), where, m_scratch.size()};
    if (there)
        *at = line;
    else
        lines.insert(at, line);
}

// Fills pd from the line's first particule on and returns how many it filled, or 0 when the line
// must be laid out. The line is looked up by tlFirstParticule, so keep must have been given that
// same number as its part.
int DocLayoutKeptLines::find(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg,
                             ParticuleData* pd) const
{
    auto paragraph = m_paragraphs.find(para);
    if (paragraph == m_paragraphs.end())
        return 0;
    const std::vector<Line>& lines = paragraph->second.lines;
    const int part = tl->tlFirstParticule;
    auto found = std::lower_bound(lines.begin(), lines.end(), part,
                                  [](const Line& l, int p) { return l.part < p; });
    if (found == lines.end() || found->part != part)
        return 0;
    const Line& line = *found;
    // The range is tested first, since checkOf needs a part inside the paragraph. A line kept with
    // part 8 and count 3 fails here once the paragraph has 10 particules, as 11 > 10.
    if (part < 0 || static_cast<size_t>(part) + line.count > para->biParaParticules.size() ||
        checkOf(tl, para, part, line.count, pg) != line.check)
        return 0;
    decode(pd + part, line.count, m_blocks[line.at / kBlockBytes].bytes.get() + line.at % kBlockBytes);
    return line.count;
}

void DocLayoutKeptLines::release(const DocTreeItem* para)
{
    auto paragraph = m_paragraphs.find(para);
    if (paragraph == m_paragraphs.end())
        return;
    // The bytes are given up before the entry goes, since the entry alone knows where they are.
    // The paragraph serves as a key by its address and is not read here.
    for (const Line& line : paragraph->second.lines)
        forget(line);
    m_paragraphs.erase(paragraph);
}

int docLayoutKeepLine(const TextLine* tl, DocTreeItem* para, DocBuffer*, int part, int count,
                      DrawingData* dd, void*, ParaGeometry* pg, const ParticuleData* pd)
{
    // Without a store to keep it in, the line is passed over, and the result is 0 either way.
    if (dd && dd->ddKeptLines)
        dd->ddKeptLines->keep(tl, para, part, count, pg, pd);
    return 0;
}
