// Reading a TrueType font file: the table directory, where each table's bytes
// lie, and the tables the printer needs. Every count and offset taken from the file is
// checked against the bytes that are really there.
#include "appUtil/appLog.h"
#include "appUtil/psTtf.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Real fonts have a few dozen tables and at most a few megabytes of glyphs.
#define TTF_MAX_TABLES 1024
#define TTF_MAX_TABLE_BYTES (256L * 1024 * 1024)
// A file larger than this is refused before memory is taken for it, and readStream stops when its
// buffer has grown to this size.
#define TTF_MAX_FILE_BYTES (1024UL * 1024 * 1024)

namespace
{
// A bounds-checked big-endian reader over a table's bytes: reads past the end
// give 0 and set the failure flag.
struct TableReader
{
    const unsigned char* bytes;
    unsigned long length;
    unsigned long pos;
    // Once set it stays set, so a caller can read a row of fields and test it once at the end.
    bool failed;

    // Written as a subtraction, since pos + n could wrap for a huge n taken from the file. The
    // methods keep pos at or below length.
    bool has(unsigned long n) const { return pos <= length && n <= length - pos; }
    unsigned u8()
    {
        if (!has(1))
        {
            failed = true;
            return 0;
        }
        return bytes[pos++];
    }
    unsigned u16()
    {
        if (!has(2))
        {
            failed = true;
            // Going to the end makes the reads that follow fail too, instead of picking up a
            // single byte left over.
            pos = length;
            return 0;
        }
        unsigned v = (bytes[pos] << 8) | bytes[pos + 1];
        pos += 2;
        return v;
    }
    // The cast brings back the sign: 0xFF38 becomes -200.
    int s16() { return static_cast<short>(u16()); }
    unsigned long u32()
    {
        // The high half needs a statement of its own. Both calls move pos, and C++ does not fix
        // which operand of | is evaluated first.
        unsigned long hi = u16();
        return (hi << 16) | u16();
    }
    void skip(unsigned long n)
    {
        if (!has(n))
        {
            failed = true;
            pos = length;
            return;
        }
        pos += n;
    }
    void seek(unsigned long p)
    {
        // A seek to exactly the end is allowed; the next read then fails.
        if (p > length)
        {
            failed = true;
            pos = length;
            return;
        }
        pos = p;
    }
};

TrueTypeTableEntry* findTable(TrueTypeFont* ttf, const char* tag)
{
    // The result points into the font's own table array and lives as long as that does. Tags are
    // compared with all four characters, blanks included, as in "cvt ".
    for (unsigned i = 0; i < ttf->ttfTableCount; i++)
        if (!strcmp(ttf->ttfTables[i].ttteTag, tag))
            return &ttf->ttfTables[i];
    return nullptr;
}

// A table left in the file reads as an empty one.
TableReader readerOf(const TrueTypeTableEntry* ttte)
{
    // Length 0 makes the first read fail cleanly, where the directory's length would lead it
    // through a null pointer.
    return TableReader{ttte->ttteBytes, ttte->ttteBytes ? ttte->ttteLength : 0, 0, false};
}

// Reads what is left of the stream into memory: the font's bytes, held by
// the font. A stream gives no size ahead, so the memory grows with what
// really arrives.
int readStream(TrueTypeFont* ttf, SioInputStream* sis)
{
    unsigned long have = 0, room = 0;
    unsigned char* bytes = nullptr;
    for (;;)
    {
        // Growing before reading keeps room above have, so chunk is never 0 and a result of 0 from
        // the read can be taken as the end of the stream.
        if (have == room)
        {
            // Room starts at 65536 and doubles, reaching the limit after 14 doublings. A stream
            // that fills that much is refused.
            if (room >= TTF_MAX_FILE_BYTES)
            {
                free(bytes);
                APP_LOG(room);
                return -1;
            }
            room = std::max(2 * room, 65536UL);
            // When realloc fails the old block is still there and still owned here, so its pointer
            // must not be overwritten before it is freed.
            unsigned char* fresh = static_cast<unsigned char*>(realloc(bytes, room));
            if (!fresh)
            {
                free(bytes);
                APP_LOG(room, fresh);
                return -1;
            }
            bytes = fresh;
        }
        // At most 1 MiB at a time, which also keeps the count within an int.
        int chunk = static_cast<int>(std::min<unsigned long>(room - have, 1 << 20));
        int got = sioInputReadBytes(sis, bytes + have, chunk);
        if (got < 0)
        {
            free(bytes);
            APP_LOG(have, got);
            return -1;
        }
        if (got == 0)
            break;
        have += got;
    }
    // Only a complete read hands the memory to the font, and psTtfClean frees it from then on.
    ttf->ttfData = bytes;
    ttf->ttfDataLength = have;
    return 0;
}

// Where the bytes of a font come from: all in memory already, or a file
// whose bytes are read into ttf->ttfData at their own offsets as they are
// needed (the first `have` of them at once).
struct FontSource
{
    // Negative when all the bytes are in memory already; haveBytes then has nothing to read.
    int fd;
    unsigned long have;
};

// Bytes [at, at + length) of the font in memory; false when the file cannot
// give them.
bool haveBytes(TrueTypeFont* ttf, const FontSource& source, unsigned long at, unsigned long length)
{
    // With 16384 bytes read at first, 300 bytes at 16000 are there already. 500 bytes at 16000
    // reach past them, and the whole range is read, the known part once more into the same place.
    if (source.fd < 0 || at + length <= source.have)
        return true;
    unsigned long done = 0;
    while (done < length)
    {
        // pread takes its own offset, so reads can come in any order. It may deliver less than was
        // asked for, hence the loop.
        ssize_t n = pread(source.fd, ttf->ttfData + at + done, length - done, at + done);
        // A signal interrupted the call before it read anything; the same read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the file ends before the range does, as when it has been cut since its size
        // was taken.
        if (n <= 0)
        {
            APP_LOG(at, length, errno);
            return false;
        }
        done += static_cast<unsigned long>(n);
    }
    return true;
}

// Whether a table is read for the parts asked for: the metrics and the glyph
// locations always, the rest as asked.
bool tableWanted(const char* tag, unsigned parts)
{
    // Part 0 marks the tables that are always read. "maxp", "cvt ", "fpgm" and "prep" have no
    // reader in readFontData; only their bytes are brought into memory.
    static const struct
    {
        const char* tag;
        unsigned part;
    } tables[] = {
        {"head", 0},
        {"hhea", 0},
        {"hmtx", 0},
        {"loca", 0},
        {"name", PS_TTF_NAMES},
        {"post", PS_TTF_GLYPH_NAMES},
        {"cmap", PS_TTF_CMAP},
        {"kern", PS_TTF_KERNING},
        {"OS/2", PS_TTF_OS2},
        {"glyf", PS_TTF_OUTLINES},
        {"maxp", PS_TTF_OUTLINES},
        {"cvt ", PS_TTF_OUTLINES},
        {"fpgm", PS_TTF_OUTLINES},
        {"prep", PS_TTF_OUTLINES},
    };
    // Everything means the tags missing from the list as well, such as "GPOS".
    if (parts == PS_TTF_ALL)
        return true;
    for (const auto& t : tables)
        if (!strcmp(t.tag, tag))
            return t.part == 0 || (parts & t.part);
    return false;
}

// Has to run before readLoca, which takes the width of its entries from tthtIndexToLocFormat.
int readHead(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "head");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    TableReader r = readerOf(ttte);
    ttf->tthtVersion = r.u32();
    ttf->tthtFontRevision = r.u32();
    r.skip(4 + 4 + 2); // checkSumAdjustment, magicNumber, flags
    ttf->tthtUnitsPerEm = r.u16();
    r.skip(16); // created, modified
    ttf->tthtXMin = r.s16();
    ttf->tthtYMin = r.s16();
    ttf->tthtXMax = r.s16();
    ttf->tthtYMax = r.s16();
    r.skip(2 + 2 + 2); // macStyle, lowestRecPPEM, fontDirectionHint
    ttf->tthtIndexToLocFormat = r.s16();
    // One test covers all the reads above, because the failure flag is never cleared.
    if (r.failed || ttf->tthtUnitsPerEm == 0)
    {
        APP_LOG(ttte->ttteLength, ttf->tthtUnitsPerEm);
        return -1;
    }
    return 0;
}

int readName(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "name");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    TableReader r = readerOf(ttte);
    ttf->ttntFormat = r.u16();
    unsigned recordCount = r.u16();
    ttf->ttntStringOffset = r.u16();
    // The records must all be there before memory is taken for them, so a false count cannot ask
    // for more than the table holds.
    if (r.failed || !r.has(12UL * recordCount))
    {
        APP_LOG(recordCount, ttte->ttteLength);
        return -1;
    }
    // The spare entry keeps the size above 0, for which calloc could return null without having
    // failed. The zeros leave ttnrSavedBytes null in records whose string is left out, and free
    // accepts that.
    ttf->ttntRecords = static_cast<TrueTypeNameRecord*>(calloc(recordCount + 1, sizeof(TrueTypeNameRecord)));
    if (!ttf->ttntRecords)
    {
        APP_LOG(recordCount, ttf->ttntRecords);
        return -1;
    }
    // Set before the strings are copied, so that psTtfClean finds those already made if a later
    // one fails.
    ttf->ttntRecordCount = recordCount;
    for (unsigned i = 0; i < recordCount; i++)
    {
        TrueTypeNameRecord* ttnr = &ttf->ttntRecords[i];
        ttnr->ttnrPlatformID = r.u16();
        ttnr->ttnrEncodingID = r.u16();
        ttnr->ttnrLanguageID = r.u16();
        ttnr->ttnrNameID = r.u16();
        ttnr->ttnrLength = r.u16();
        ttnr->ttnrOffset = r.u16();
        // A record's offset counts from the string area, not from the table: with ttntStringOffset
        // 126 and a record offset of 20 the string starts at byte 146.
        unsigned long at = static_cast<unsigned long>(ttf->ttntStringOffset) + ttnr->ttnrOffset;
        // The first test must come first, or the subtraction in the second could wrap to a huge
        // number.
        if (at > ttte->ttteLength || ttnr->ttnrLength > ttte->ttteLength - at)
            continue; // a string outside the table is left out
        ttnr->ttnrSavedBytes = static_cast<unsigned char*>(malloc(ttnr->ttnrLength + 1));
        if (!ttnr->ttnrSavedBytes)
        {
            APP_LOG(ttnr->ttnrLength, ttnr->ttnrSavedBytes);
            return -1;
        }
        memcpy(ttnr->ttnrSavedBytes, ttte->ttteBytes + at, ttnr->ttnrLength);
        // The added 0 is not part of ttnrLength. Names in two-byte encodings hold zero bytes of
        // their own, so the length has to be used for them.
        ttnr->ttnrSavedBytes[ttnr->ttnrLength] = 0;
    }
    return 0;
}

int readPost(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "post");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    TableReader r = readerOf(ttte);
    // The version is read as two halves: 0x00020000 gives upper 2 and lower 0.
    ttf->ttptFormatUpper = r.s16();
    ttf->ttptFormatLower = r.u16();
    ttf->ttptItalicAngleUpper = r.s16();
    ttf->ttptItalicAngleLower = r.u16();
    ttf->ttptUnderlinePosition = r.s16();
    ttf->ttptUnderlineThickness = r.s16();
    ttf->ttptIsFixedPitch = r.u16();
    // Passes the low half of the fixed pitch field and four 32-bit memory figures, to reach the
    // glyph name data at byte 32.
    r.skip(2 + 16);
    if (r.failed)
    {
        APP_LOG(ttte->ttteLength);
        return -1;
    }
    // Only format 2 is read for names. With the others the font is still good, but ttptIndices
    // stays null; format 3.0, which has no names by design, is not even logged.
    if (ttf->ttptFormatUpper != 2)
    {
        if (ttf->ttptFormatUpper != 3 || ttf->ttptFormatLower != 0)
            APP_LOG(ttf->ttptFormatUpper, ttf->ttptFormatLower);
        return 0;
    }
    if (ttf->ttptFormatLower != 0)
    {
        APP_LOG(ttf->ttptFormatLower);
        return 0;
    }
    unsigned idxCount = r.u16();
    if (r.failed || !r.has(2UL * idxCount))
    {
        APP_LOG(idxCount, ttte->ttteLength);
        return -1;
    }
    ttf->ttptIndices = static_cast<unsigned short*>(calloc(idxCount + 1, sizeof(unsigned short)));
    if (!ttf->ttptIndices)
    {
        APP_LOG(idxCount, ttf->ttptIndices);
        return -1;
    }
    ttf->ttptIndexCount = idxCount;
    // The custom names are as many as the highest index asks for.
    unsigned stringCount = 0;
    for (unsigned i = 0; i < idxCount; i++)
    {
        ttf->ttptIndices[i] = static_cast<unsigned short>(r.u16());
        // Indices 0 to 257 name the standard Macintosh glyphs and 258 is the first string of the
        // table. A highest index of 260 therefore asks for 3 strings.
        if (ttf->ttptIndices[i] > 257)
            stringCount = std::max(stringCount, ttf->ttptIndices[i] - 257u);
    }
    ttf->ttptStrings = static_cast<char**>(calloc(stringCount + 1, sizeof(char*)));
    if (!ttf->ttptStrings)
    {
        APP_LOG(stringCount, ttf->ttptStrings);
        return -1;
    }
    for (unsigned s = 0; s < stringCount; s++)
    {
        // Each string is a length byte followed by that many characters, with no end mark, so they
        // can only be read one after the other.
        unsigned size = r.u8();
        if (r.failed || !r.has(size))
        {
            APP_LOG(size);
            return -1;
        }
        ttf->ttptStrings[s] = static_cast<char*>(malloc(size + 1));
        if (!ttf->ttptStrings[s])
        {
            APP_LOG(size, ttf->ttptStrings[s]);
            return -1;
        }
        memcpy(ttf->ttptStrings[s], r.bytes + r.pos, size);
        ttf->ttptStrings[s][size] = 0;
        r.skip(size);
        // Counts only the strings really stored. When a later one fails, psTtfClean frees just
        // these.
        ttf->ttptStringCount = s + 1;
    }
    return 0;
}

int readHhea(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "hhea");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    TableReader r = readerOf(ttte);
    r.skip(4);
    ttf->hheaAscender = r.s16();
    ttf->hheaDescender = r.s16();
    ttf->hheaLineGap = r.s16();
    // These 22 bytes lead from offset 10 to offset 32, where the last two fields of the 36-byte
    // table lie.
    r.skip(2 * 6 + 2 * 5);
    ttf->hheaMetricDataFormat = r.s16();
    // readHmtx needs this count to tell the full metrics from the short ones, so this table is
    // read first.
    ttf->hheaMetricCount = r.u16();
    if (r.failed)
    {
        APP_LOG(ttte->ttteLength);
        return -1;
    }
    return 0;
}

int readLoca(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "loca");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    int size;
    if (ttf->tthtIndexToLocFormat == 0)
        size = 2;
    else if (ttf->tthtIndexToLocFormat == 1)
        size = 4;
    else
    {
        APP_LOG(ttf->tthtIndexToLocFormat);
        return -1;
    }
    // A length that is no multiple of the entry size does not fit the format given in the head
    // table, and the font is refused.
    if (ttte->ttteLength % size)
    {
        APP_LOG(ttte->ttteLength);
        return -1;
    }
    // The table has one entry more than there are glyphs. The last one marks the end of the last
    // glyph.
    unsigned long count = ttte->ttteLength / size;
    if (count > 65536)
    {
        APP_LOG(count);
        return -1;
    }
    ttf->ttfLocations = static_cast<unsigned long*>(calloc(count + 1, sizeof(unsigned long)));
    if (!ttf->ttfLocations)
    {
        APP_LOG(count, ttf->ttfLocations);
        return -1;
    }
    ttf->ttfLocationCount = static_cast<unsigned>(count);
    TableReader r = readerOf(ttte);
    // The short form stores half the offset, so a stored 100 means byte 200. Both forms end up as
    // byte offsets from the start of the glyf table.
    for (unsigned long i = 0; i < count; i++)
        ttf->ttfLocations[i] = size == 2 ? 2UL * r.u16() : r.u32();
    return 0;
}

int readHmtx(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "hmtx");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    // An odd length is only logged; the division below drops the last byte.
    if (ttte->ttteLength % 2)
        APP_LOG(ttte->ttteLength, ttf->hheaMetricDataFormat, ttf->hheaMetricCount);
    unsigned long longs = ttf->hheaMetricCount;
    if (4 * longs > ttte->ttteLength)
    {
        APP_LOG(ttte->ttteLength, ttf->hheaMetricCount);
        return -1;
    }
    // The first entries have 4 bytes (advance and bearing), the rest only a 2-byte bearing. With 3
    // full entries and 20 bytes there are 3 + (20 - 12) / 2 = 7 metrics.
    unsigned long count = longs + (ttte->ttteLength - 4 * longs) / 2;
    ttf->ttfHorizontalMetrics =
        static_cast<TrueTypeHorizontalMetric*>(calloc(count + 1, sizeof(TrueTypeHorizontalMetric)));
    if (!ttf->ttfHorizontalMetrics)
    {
        APP_LOG(count, ttf->ttfHorizontalMetrics);
        return -1;
    }
    ttf->ttfHorizontalMetricCount = static_cast<unsigned>(count);
    TableReader r = readerOf(ttte);
    // Kept outside the loop because the glyphs after the last full entry share its advance, as in
    // a fixed-pitch font that stores the width once.
    unsigned advance = 0;
    for (unsigned long i = 0; i < count; i++)
    {
        if (i < longs)
            advance = r.u16();
        ttf->ttfHorizontalMetrics[i].tthmAdvanceWidth = advance;
        ttf->ttfHorizontalMetrics[i].tthmLeftSideBearing = r.s16();
    }
    return 0;
}

int readGlyf(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "glyf");
    if (!ttte)
    {
        int tab = 0;
        APP_LOG(tab, ttf->ttfTableCount);
        return -1;
    }
    // Without any location the subtraction below would wrap.
    if (ttf->ttfLocationCount < 1)
    {
        APP_LOG(ttf->ttfLocationCount);
        return -1;
    }
    // The glyphs' headers are read where they are used (psTtfGlyph): most
    // of a large font is never looked at.
    ttf->ttfGlyphCount = ttf->ttfLocationCount - 1;
    return 0;
}

int readCmap(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "cmap");
    if (!ttte)
    {
        APP_LOG(ttte);
        return -1;
    }
    TableReader r = readerOf(ttte);
    ttf->ttctVersion = r.u16();
    unsigned count = r.u16();
    if (r.failed || !r.has(8UL * count))
    {
        APP_LOG(count, ttte->ttteLength);
        return -1;
    }
    ttf->ttctEncodingRecords =
        static_cast<TrueTypeCmapSubtable*>(calloc(count + 1, sizeof(TrueTypeCmapSubtable)));
    if (!ttf->ttctEncodingRecords)
    {
        APP_LOG(count, ttf->ttctEncodingRecords);
        return -1;
    }
    // Lets psTtfClean go over all records after a failure. Those not reached hold a null glyph
    // array.
    ttf->ttctEncodingRecordCount = count;
    for (unsigned i = 0; i < count; i++)
    {
        TrueTypeCmapSubtable* ttcr = &ttf->ttctEncodingRecords[i];
        ttcr->ttcrPlatformID = r.u16();
        ttcr->ttcrEncodingID = r.u16();
        ttcr->ttcrOffset = r.u32();
    }
    for (unsigned i = 0; i < count; i++)
    {
        TrueTypeCmapSubtable* ttcr = &ttf->ttctEncodingRecords[i];
        // Each subtable gets a reader of its own, since the offsets may come in any order and one
        // bad subtable must not fail the others.
        TableReader s = readerOf(ttte);
        s.seek(ttcr->ttcrOffset);
        ttcr->ttcrFormat = s.u16();
        if (s.failed)
        {
            // 0xffff marks a subtable that could not be read. Its record stays in the list and the
            // font remains usable.
            ttcr->ttcrFormat = 0xffff;
            continue;
        }
        switch (ttcr->ttcrFormat)
        {
        case 0:
            ttcr->ttcrLength = s.u16();
            ttcr->ttcrLanguage = s.u16();
            for (int c = 0; c < 256; c++)
                ttcr->ttcr0GlyphIds[c] = static_cast<unsigned char>(s.u8());
            break;
        case 4:
            ttcr->ttcrLength = s.u16();
            ttcr->ttcrLanguage = s.u16();
            ttcr->ttcr4SegCountX2 = s.u16();
            ttcr->ttcr4SearchRange = s.u16();
            ttcr->ttcr4EntrySelector = s.u16();
            ttcr->ttcr4RangeShift = s.u16();
            // The segment arrays are not copied. What is kept is their offset in the cmap table,
            // so the table's bytes must stay in memory. For 10 segments ttcr4SegCountX2 is 20, and
            // the check asks for 4 * 20 + 2 = 82 bytes.
            ttcr->ttcr4EndCodeOffset = s.pos;
            // endCode, pad, startCode, idDelta and idRangeOffset must all be there.
            if (!s.has(4UL * ttcr->ttcr4SegCountX2 + 2))
                s.failed = true;
            break;
        case 6:
            ttcr->ttcrLength = s.u16();
            ttcr->ttcrLanguage = s.u16();
            ttcr->ttcr6FirstCode = s.u16();
            ttcr->ttcr6EntryCount = s.u16();
            // Checked before calloc, so that the array is made only when all its entries are in
            // the table.
            if (s.failed || !s.has(2UL * ttcr->ttcr6EntryCount))
            {
                s.failed = true;
                break;
            }
            ttcr->ttcr6GlyphIndices =
                static_cast<unsigned short*>(calloc(ttcr->ttcr6EntryCount + 1, sizeof(unsigned short)));
            if (!ttcr->ttcr6GlyphIndices)
            {
                APP_LOG(ttcr->ttcr6EntryCount, ttcr->ttcr6GlyphIndices);
                return -1;
            }
            for (unsigned k = 0; k < ttcr->ttcr6EntryCount; k++)
                ttcr->ttcr6GlyphIndices[k] = static_cast<unsigned short>(s.u16());
            break;
        case 12:
            s.skip(2); // reserved
            ttcr->ttcrLength = static_cast<unsigned>(std::min(s.u32(), 0xffffffffUL));
            ttcr->ttcrLanguage = static_cast<unsigned>(std::min(s.u32(), 0xffffffffUL));
            ttcr->ttcr12GroupCount = s.u32();
            // As in format 4 only the place of the groups is kept.
            ttcr->ttcr12GroupsOffset = s.pos;
            // Each group: startCharCode, endCharCode, startGlyphID.
            if (!s.has(12UL * ttcr->ttcr12GroupCount))
                s.failed = true;
            break;
        default:
            // Other formats keep their number, but nothing more of them is read.
            APP_LOG(ttcr->ttcrFormat);
            break;
        }
        if (s.failed)
        {
            APP_LOG(ttcr->ttcrFormat, ttcr->ttcrOffset);
            ttcr->ttcrFormat = 0xffff;
        }
    }
    return 0;
}

int readKern(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "kern");
    // Kerning is optional, so a font without this table is no failure.
    if (!ttte)
        return 0;
    TableReader r = readerOf(ttte);
    ttf->ttktVersion = r.u16();
    unsigned subCount = r.u16();
    // Only the Windows form of the table (version 0) is read.
    if (r.failed || ttf->ttktVersion != 0)
        return 0;
    // A subtable has at least 14 bytes with its header, so the table's length limits how many
    // there can be, whatever the count says.
    subCount = std::min<unsigned long>(subCount, ttte->ttteLength / 14);
    ttf->ttktKernSubs =
        static_cast<TrueTypeKernSubtable*>(calloc(subCount + 1, sizeof(TrueTypeKernSubtable)));
    if (!ttf->ttktKernSubs)
    {
        APP_LOG(subCount, ttf->ttktKernSubs);
        return -1;
    }
    // The first subtable follows the table's version and count, 2 bytes each.
    unsigned long at = 4;
    for (unsigned i = 0; i < subCount; i++)
    {
        TrueTypeKernSubtable* ttks = &ttf->ttktKernSubs[i];
        // The position comes from the lengths of the subtables before, not from where reading
        // stopped, so a subtable whose pairs were passed over does no harm to the next.
        r.seek(at);
        ttks->ttksVersion = r.u16();
        ttks->ttksLength = r.u16();
        ttks->ttksCoverage = r.u16();
        unsigned pairCount = r.u16();
        r.skip(6);
        // A length below the header size would put the next subtable inside this one, and a length
        // of 0 would read the same one again. The subtables found so far are kept.
        if (r.failed || ttks->ttksLength < 14)
            break;
        // Counted before the pairs are allocated, so that psTtfClean reaches them. A subtable
        // passed over below still counts, with a null ttksPairs and a pair count of 0.
        ttf->ttktSubtableCount = i + 1;
        at += ttks->ttksLength;
        if (pairCount == 0)
            continue;
        // Plain horizontal kerning in pairs only.
        if ((ttks->ttksCoverage & 0xff) > 1 || (ttks->ttksCoverage >> 8) != 0)
        {
            APP_LOG(ttks->ttksCoverage, pairCount);
            continue;
        }
        // The limit is the end of the whole table: 100 pairs claimed with 300 bytes left become
        // 50.
        pairCount = std::min<unsigned long>(pairCount, (r.length - r.pos) / 6);
        ttks->ttksPairs = static_cast<TrueTypeKernPair*>(calloc(pairCount + 1, sizeof(TrueTypeKernPair)));
        if (!ttks->ttksPairs)
        {
            APP_LOG(pairCount, ttks->ttksPairs);
            return -1;
        }
        ttks->ttksPairCount = pairCount;
        for (unsigned k = 0; k < pairCount; k++)
        {
            ttks->ttksPairs[k].ttkpLeft = r.u16();
            ttks->ttksPairs[k].ttkpRight = r.u16();
            ttks->ttksPairs[k].ttkpValue = r.s16();
        }
    }
    return 0;
}

// Returns nothing because the table is optional. Only os2Present tells whether it was read to the
// end.
void readOs2(TrueTypeFont* ttf)
{
    TrueTypeTableEntry* ttte = findTable(ttf, "OS/2");
    if (!ttte)
    {
        int sisOS_2 = 0;
        APP_LOG(sisOS_2);
        return;
    }
    TableReader r = readerOf(ttte);
    ttf->os2Version = r.u16();
    r.skip(2);
    ttf->os2WeightClass = r.u16();
    ttf->os2WidthClass = r.u16();
    // 8 bytes have been read or skipped so far; 50 more lead to the vendor tag at byte 58.
    r.skip(24 + 10 + 16);
    char vendor[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        vendor[i] = static_cast<char>(r.u8());
    if (r.failed)
        return;
    // Trailing blanks go; the first byte always stays.
    for (int i = 3; i > 0 && (vendor[i] == ' ' || vendor[i] == 0); i--)
        vendor[i] = 0;
    // All five bytes are copied, so the tag has its end mark: "AB" followed by two blanks is
    // stored as "AB".
    memcpy(ttf->os2Vendor, vendor, sizeof vendor);
    ttf->os2Present = 1;
}
} // namespace

void psTtfInit(TrueTypeFont* ttf)
{
    // Has to come before the first read or clean, as psTtfClean frees whatever the pointers hold.
    memset(ttf, 0, sizeof *ttf);
}

void psTtfClean(TrueTypeFont* ttf)
{
    // The ttteBytes pointers lead into this block, so they end with it and are not freed on their
    // own. A read that fails leaves its memory in the font, which makes a clean necessary after
    // failure too.
    free(ttf->ttfData);
    free(ttf->ttfTables);
    for (unsigned i = 0; ttf->ttntRecords && i < ttf->ttntRecordCount; i++)
        free(ttf->ttntRecords[i].ttnrSavedBytes);
    free(ttf->ttntRecords);
    free(ttf->ttptIndices);
    for (unsigned i = 0; ttf->ttptStrings && i < ttf->ttptStringCount; i++)
        free(ttf->ttptStrings[i]);
    free(ttf->ttptStrings);
    for (unsigned i = 0; ttf->ttctEncodingRecords && i < ttf->ttctEncodingRecordCount; i++)
        free(ttf->ttctEncodingRecords[i].ttcr6GlyphIndices);
    free(ttf->ttctEncodingRecords);
    for (unsigned i = 0; ttf->ttktKernSubs && i < ttf->ttktSubtableCount; i++)
        free(ttf->ttktKernSubs[i].ttksPairs);
    free(ttf->ttktKernSubs);
    free(ttf->ttfLocations);
    free(ttf->ttfHorizontalMetrics);
    // The array shows whether ttfFile is open. The number itself cannot, since a cleared font
    // holds 0, which is a valid descriptor. The test must come before the array is freed.
    if (ttf->ttfGlyphsRead)
        close(ttf->ttfFile);
    free(ttf->ttfGlyphsRead);
    // With all pointers null again the font can be cleaned twice or used for another read.
    psTtfInit(ttf);
}

int psTtfReadFont(TrueTypeFont* ttf, SioInputStream* sis)
{
    return psTtfReadFontIndex(ttf, sis, 0);
}

namespace
{
// The font `index` of the bytes in ttf->ttfData: the table directory, each
// table's place in the bytes, and the parts asked for of what the printer
// needs.
int readFontData(TrueTypeFont* ttf, int index, unsigned parts, const FontSource& source)
{
    // The reader spans the whole file, even where bytes have not been read yet. Its own checks
    // cover only the file's length, so have must be called before each new stretch.
    TableReader file{ttf->ttfData, ttf->ttfDataLength, 0, false};
    // Only bytes that were read are looked at.
    auto have = [&](unsigned long at, unsigned long length)
    {
        // The length is cut at the end of the file, so a short file does not fail here but at the
        // reader's flag. Only a start past the end gives false.
        return at <= ttf->ttfDataLength &&
               haveBytes(ttf, source, at, std::min(length, ttf->ttfDataLength - at));
    };
    unsigned long directoryAt = 0;
    // 12 bytes hold either the head of a table directory or that of a collection.
    if (!have(0, 12))
        return -1;
    if (file.has(4) && !memcmp(ttf->ttfData, "ttcf", 4))
    {
        // A collection: its header, then the offsets of the fonts' own
        // directories. The tables of every font follow the directories.
        file.skip(4);
        unsigned long version = file.u32();
        unsigned long fontCount = file.u32();
        if (file.failed || index < 0 || static_cast<unsigned long>(index) >= fontCount)
        {
            APP_LOG(version, fontCount, index);
            return -1;
        }
        // For index 2 the offsets at 12, 16 and 20 are brought in; the skip of 8 then leads to the
        // one at 20.
        if (!have(12, 4UL * (index + 1)))
            return -1;
        file.skip(4UL * index);
        directoryAt = file.u32();
        unsigned long filePos = 12 + 4UL * (index + 1);
        // A directory cannot start inside the header or the offsets already passed.
        if (file.failed || directoryAt < filePos)
        {
            APP_LOG(directoryAt, filePos);
            return -1;
        }
        file.seek(directoryAt);
        if (!have(directoryAt, 12))
            return -1;
    }
    else if (index != 0)
    {
        // A file that is no collection holds one font, number 0.
        APP_LOG(index);
        return -1;
    }
    // The reader now stands at the chosen directory: at directoryAt in a collection, or still at
    // 0, since has and memcmp do not move it.
    ttf->ttfVersion = file.u32();
    unsigned tableCount = file.u16();
    ttf->ttfSearchRange = file.u16();
    ttf->ttfEntrySelector = file.u16();
    ttf->ttfRangeShift = file.u16();
    if (file.failed)
    {
        APP_LOG_FAIL();
        return -1;
    }
    if (tableCount == 0 || tableCount > TTF_MAX_TABLES)
    {
        APP_LOG(tableCount);
        return -1;
    }
    // Asked before have, which would quietly cut the length at the end of the file.
    if (!file.has(16UL * tableCount))
    {
        APP_LOG(tableCount, ttf->ttfDataLength);
        return -1;
    }
    if (!have(file.pos, 16UL * tableCount))
        return -1;
    // The zeros matter: a table whose ttteBytes stays null is one that was not read.
    ttf->ttfTables = static_cast<TrueTypeTableEntry*>(calloc(tableCount, sizeof(TrueTypeTableEntry)));
    if (!ttf->ttfTables)
    {
        APP_LOG(tableCount, ttf->ttfTables);
        return -1;
    }
    ttf->ttfTableCount = tableCount;
    for (unsigned i = 0; i < tableCount; i++)
    {
        TrueTypeTableEntry* ttte = &ttf->ttfTables[i];
        memcpy(ttte->ttteTag, ttf->ttfData + file.pos, 4);
        // The file has no end mark after the four characters; this one lets the tags be compared
        // with strcmp.
        ttte->ttteTag[4] = 0;
        file.skip(4);
        ttte->ttteChecksum = file.u32();
        // Counted from the start of the file, in a collection too, and not from the font's
        // directory.
        ttte->ttteOffset = file.u32();
        ttte->ttteLength = file.u32();
    }
    // In order of offset one pass can find any overlap, by comparing each table with the end of
    // the one before. Entries with equal offsets keep their order from the directory.
    std::stable_sort(ttf->ttfTables, ttf->ttfTables + tableCount,
                     [](const TrueTypeTableEntry& a, const TrueTypeTableEntry& b) {
                         return a.ttteOffset < b.ttteOffset;
                     });
    // The tables follow the directory one after the other, none inside another.
    unsigned long filePos = directoryAt + 12 + 16UL * tableCount;
    for (unsigned i = 0; i < tableCount; i++)
    {
        TrueTypeTableEntry* ttte = &ttf->ttfTables[i];
        // After a table at 1000 with 200 bytes the next may start at 1200 or later. Gaps are
        // accepted, as tables are commonly padded.
        if (ttte->ttteOffset < filePos)
        {
            APP_LOG(filePos, ttte->ttteOffset);
            return -1;
        }
        // The offset is compared with the file's length before it is subtracted from it, so the
        // difference cannot wrap. Tables nobody asked for are checked as well.
        if (ttte->ttteLength > TTF_MAX_TABLE_BYTES || ttte->ttteOffset > ttf->ttfDataLength ||
            ttte->ttteLength > ttf->ttfDataLength - ttte->ttteOffset)
        {
            APP_LOG(ttte->ttteTag, ttte->ttteOffset, ttte->ttteLength);
            return -1;
        }
        filePos = ttte->ttteOffset + ttte->ttteLength;
        if (!tableWanted(ttte->ttteTag, parts))
            continue;
        // A subset reads its glyphs when it knows them.
        const bool glyphsLater = parts != PS_TTF_ALL && !strcmp(ttte->ttteTag, "glyf");
        if (!glyphsLater && !haveBytes(ttf, source, ttte->ttteOffset, ttte->ttteLength))
            return -1;
        // For a glyf table left for later this already points to its place, though the bytes there
        // are not filled in yet. They must not be used before psTtfReadGlyphs has read the glyph.
        ttte->ttteBytes = ttf->ttfData + ttte->ttteOffset;
    }

    // The order counts: head before loca (entry width), hhea before hmtx (number of full metrics),
    // loca before glyf (glyph count). The first failure ends the chain.
    if (readHead(ttf) || ((parts & PS_TTF_NAMES) && readName(ttf)) ||
        ((parts & PS_TTF_GLYPH_NAMES) && readPost(ttf)) || readHhea(ttf) || readLoca(ttf) ||
        readHmtx(ttf) || readGlyf(ttf) || ((parts & PS_TTF_CMAP) && readCmap(ttf)) ||
        ((parts & PS_TTF_KERNING) && readKern(ttf)))
        return -1;
    if (parts & PS_TTF_OS2)
        readOs2(ttf);
    if (parts != PS_TTF_ALL && (parts & PS_TTF_OUTLINES) && source.fd >= 0)
    {
        // One byte per glyph, 1 once it has been asked for. This is the last step that can fail,
        // so the array exists only in a font whose file readFileParts keeps open, and psTtfClean
        // relies on that.
        ttf->ttfGlyphsRead = static_cast<unsigned char*>(calloc(ttf->ttfGlyphCount + 1, 1));
        if (!ttf->ttfGlyphsRead)
        {
            APP_LOG(ttf->ttfGlyphCount);
            return -1;
        }
    }
    return 0;
}

// The font file's header and table directories come with the first read.
const unsigned long kFirstBytes = 16384;

int readFileParts(TrueTypeFont* ttf, const char* fileName, int index, unsigned parts)
{
    // The descriptor may stay open as long as the font does. O_CLOEXEC keeps programs started
    // meanwhile from inheriting it.
    int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        APP_LOG(fileName, errno);
        return -1;
    }
    struct stat st;
    // Reading at offsets needs a regular file with a known size. An empty one is refused here too.
    if (fstat(fd, &st) || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<unsigned long>(st.st_size) > TTF_MAX_FILE_BYTES)
    {
        APP_LOG(fileName, st.st_size);
        close(fd);
        return -1;
    }
    // Room for the whole file, of which only the tables asked for are read
    // (and only the pages they lie in are ever touched).
    const unsigned long size = static_cast<unsigned long>(st.st_size);
    // With room for the whole file each byte can lie at its own file offset, so table offsets work
    // the same for a full and a partial read.
    ttf->ttfData = static_cast<unsigned char*>(malloc(size));
    if (!ttf->ttfData)
    {
        APP_LOG(fileName, size);
        close(fd);
        return -1;
    }
    ttf->ttfDataLength = size;
    FontSource source{fd, 0};
    const unsigned long first = parts == PS_TTF_ALL ? size : std::min(size, kFirstBytes);
    // source.have is still 0 here, so that haveBytes really reads. Only afterwards may it say that
    // these bytes are present.
    int res = haveBytes(ttf, source, 0, first) ? 0 : -1;
    source.have = first;
    if (!res)
        res = readFontData(ttf, index, parts, source);
    // A font whose glyphs are still to be read keeps its file.
    if (!res && ttf->ttfGlyphsRead)
        ttf->ttfFile = fd;
    else
        close(fd);
    // On failure what was allocated stays in the font for psTtfClean, while the file is closed
    // already.
    return res;
}
} // namespace

int psTtfReadGlyphs(const TrueTypeFont* ttf, const std::vector<unsigned>& glyphs)
{
    const TrueTypeTableEntry* glyf = psTtfTable(ttf, "glyf");
    // Without the array there is nothing to fetch later, so this counts as success.
    if (!ttf->ttfGlyphsRead || !glyf)
        return 0;
    // The bytes of each glyph not read yet, in the order they lie; glyphs
    // close to each other are read together.
    std::vector<std::pair<unsigned long, unsigned long>> ranges;
    for (unsigned g : glyphs)
    {
        // Numbers beyond the font are passed over without an error. Only the listed glyphs are
        // read; the parts a composite glyph refers to are not followed.
        if (g >= ttf->ttfGlyphCount || ttf->ttfGlyphsRead[g])
            continue;
        // Set at once, so that a glyph listed twice gives only one range.
        ttf->ttfGlyphsRead[g] = 1;
        unsigned long from = ttf->ttfLocations[g], to = ttf->ttfLocations[g + 1];
        // Empty glyphs have nothing to read, and a range that runs backwards or past the table is
        // left out.
        if (to > from && to <= glyf->ttteLength)
            ranges.push_back({from, to});
    }
    std::sort(ranges.begin(), ranges.end());
    // Past a gap this long a read of its own costs less than reading it.
    const unsigned long kGap = 4096;
    // Nothing is declared as present, so every range is read from the file.
    const FontSource source{ttf->ttfFile, 0};
    // The font is const to its callers, yet its bytes and read marks are filled in on demand. Even
    // a const call can therefore change it.
    TrueTypeFont* font = const_cast<TrueTypeFont*>(ttf);
    for (size_t i = 0; i < ranges.size();)
    {
        unsigned long from = ranges[i].first, to = ranges[i].second;
        // Ranges 0-1000 and 4000-5000 are joined, as 4000 is within 1000 + 4096; one starting at
        // 20000 gets its own read. The larger end is kept because a range that starts later may
        // end earlier.
        for (i++; i < ranges.size() && ranges[i].first <= to + kGap; i++)
            to = std::max(to, ranges[i].second);
        if (!haveBytes(font, source, glyf->ttteOffset + from, to - from))
            return -1;
    }
    return 0;
}

TrueTypeGlyph psTtfGlyph(const TrueTypeFont* ttf, unsigned g)
{
    // The glyph is fetched on first use. When that fails the caller gets a header of zeros with
    // the location still set.
    if (ttf->ttfGlyphsRead && !ttf->ttfGlyphsRead[g] && psTtfReadGlyphs(ttf, {g}))
        return TrueTypeGlyph{0, 0, 0, 0, 0, ttf->ttfLocations[g]};
    // g must be below ttfGlyphCount: its location and the one after it are used without a check.
    unsigned long at = ttf->ttfLocations[g];
    TrueTypeGlyph glyph{0, 0, 0, 0, 0, at};
    // An empty glyph (a space) has no header of its own: what lies at its
    // location belongs to the next glyph.
    if (ttf->ttfLocations[g + 1] <= at)
        return glyph;
    // If the outlines were not asked for, the glyf table has no bytes, the reader fails and a
    // header of zeros comes back.
    TableReader r = readerOf(findTable(const_cast<TrueTypeFont*>(ttf), "glyf"));
    r.seek(at);
    glyph.ttgNumberOfContours = r.s16();
    glyph.ttgXMin = r.s16();
    glyph.ttgYMin = r.s16();
    glyph.ttgXMax = r.s16();
    glyph.ttgYMax = r.s16();
    if (r.failed)
    {
        APP_LOG(g, at);
        return TrueTypeGlyph{0, 0, 0, 0, 0, at};
    }
    return glyph;
}

int psTtfReadFontIndex(TrueTypeFont* ttf, SioInputStream* sis, int index)
{
    if (readStream(ttf, sis))
        return -1;
    // The descriptor -1 tells haveBytes that everything is in memory, so no file is kept and no
    // glyph is left for later.
    return readFontData(ttf, index, PS_TTF_ALL, FontSource{-1, ttf->ttfDataLength});
}

int psTtfReadFontFile(TrueTypeFont* ttf, const char* fileName, int index)
{
    // All bytes are read at once and the file is closed again before this returns.
    return readFileParts(ttf, fileName, index, PS_TTF_ALL);
}

int psTtfReadFontFileParts(TrueTypeFont* ttf, const char* fileName, int index, unsigned parts)
{
    // When parts has PS_TTF_OUTLINES without being PS_TTF_ALL, the font holds its file open until
    // psTtfClean, and glyph bytes come in through psTtfReadGlyphs or psTtfGlyph.
    return readFileParts(ttf, fileName, index, parts);
}
