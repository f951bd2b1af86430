/*
 * Turns the header of a 7z archive into a list of entries without touching file data.
 * ReadSevenZipEntries checks the 32-byte start header, loads the header it points to and, when
 * that one is itself packed, unpacks it through liblzma and parses the result. ReadHeader then
 * takes the streams before the files, since ReadFilesInfo hands out StreamsInfo::streamSizes in
 * order to the entries that have data. The parse functions share one CCursor and must read in
 * exactly the archive's order, as a field skipped or read twice shifts all that follows. A false
 * from one of them gives up the whole listing.
 */
#include "folivo/engine/archive/SevenZipHeader.h"

#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::archive
{

namespace
{

// A fuzzing build reads past wrong checksums, so that the fuzzer reaches the
// parsing behind them.
bool SameCrc(uint32_t computed, uint32_t stored)
{
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    (void)computed;
    (void)stored;
    return true;
#else
    return computed == stored;
#endif
}

// An array without a closing NUL, so that sizeof is exactly 6, the length to compare.
constexpr char kSignature[] = {'7', 'z', '\xBC', '\xAF', '\x27', '\x1C'};
// Offsets stored in the archive count from the end of this block, so it is added before each read
// at such an offset.
constexpr uint64_t kStartHeaderBytes = 32;

// Property ids of the 7z header.
enum : uint8_t
{
    // Zero is also what a failed CCursor gives, so a property loop that runs out of bytes stops as
    // if it had met the end. Only ok() tells the two apart, hence the check after such loops.
    kEnd = 0x00,
    kHeader = 0x01,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kAnti = 0x10,
    kName = 0x11,
    kCTime = 0x12,
    kATime = 0x13,
    kMTime = 0x14,
    kWinAttributes = 0x15,
    kComment = 0x16,
    kEncodedHeader = 0x17,
    kStartPos = 0x18,
    kDummy = 0x19,
};

// Windows attribute bits that tell an entry's type, and the flag that says the
// upper 16 bits hold a Unix mode.
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrDevice = 0x40;
constexpr uint32_t kAttrReparsePoint = 0x400;
constexpr uint32_t kAttrUnixExtension = 0x8000;

// A cursor over header bytes. A read past the end marks it failed and gives
// zeros, so that a parse can go on and check `ok` at its end.
class CCursor
{
public:
    // The cursor looks into the caller's bytes without copying them, so they must outlive it.
    // `maxCount` limits only Count().
    CCursor(std::string_view bytes, size_t maxCount) : m_bytes(bytes), m_maxCount(maxCount) {}

    bool ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    size_t Left() const { return m_ok ? m_bytes.size() - m_pos : 0; }

    uint8_t Byte()
    {
        // Failure sticks: once it is set, later reads give zeros even if bytes are left.
        if (!m_ok || m_pos >= m_bytes.size())
        {
            m_ok = false;
            return 0;
        }
        return static_cast<uint8_t>(m_bytes[m_pos++]);
    }
    uint32_t UInt32()
    {
        uint32_t value = 0;
        // Little-endian: the bytes 01 02 00 00 give 0x0201, or 513.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    uint64_t UInt64()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
        return value;
    }
    // The 7z variable-length number: the high bits of the first byte tell how
    // many bytes follow.
    uint64_t Number()
    {
        const uint8_t first = Byte();
        uint8_t mask = 0x80;
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
        {
            // The first clear bit ends the length prefix, and the bits below it are the top of the
            // value. For 81 02, bit 0x80 is set, so 02 becomes the low byte; bit 0x40 is clear, so
            // the remaining 1 goes above it: 0x102, or 258.
            if ((first & mask) == 0)
                return value | (static_cast<uint64_t>(first & (mask - 1)) << (8 * i));
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
            mask >>= 1;
        }
        // Reached only for a first byte of 0xFF: the value is then the eight bytes after it.
        return value;
    }
    // A count of things each at least `minBytes` long that must still fit,
    // and of no more than the most entries taken.
    size_t Count(size_t minBytes = 1)
    {
        const uint64_t n = Number();
        // Checked before a caller sizes a vector by the count, so a short header cannot ask for a
        // huge one. Dividing what is left, instead of multiplying `n`, cannot overflow.
        if (n > m_maxCount || (minBytes != 0 && n > Left() / minBytes))
        {
            m_ok = false;
            return 0;
        }
        return static_cast<size_t>(n);
    }
    std::string_view Bytes(uint64_t n)
    {
        // `m_pos` never goes beyond the size, so the subtraction cannot wrap, whereas adding a
        // huge `n` to `m_pos` could.
        if (!m_ok || n > m_bytes.size() - m_pos)
        {
            m_ok = false;
            return {};
        }
        const std::string_view part = m_bytes.substr(m_pos, static_cast<size_t>(n));
        m_pos += static_cast<size_t>(n);
        return part;
    }
    // `count` bits, the first in the high bit of the first byte.
    std::vector<bool> Bits(size_t count)
    {
        // Allocates before reading, so `count` must already be limited. A byte of 0xA0 with a
        // count of 3 gives true, false, true; the unused low bits are ignored.
        std::vector<bool> bits(count);
        uint8_t byte = 0;
        for (size_t i = 0; i < count; ++i)
        {
            if (i % 8 == 0)
                byte = Byte();
            bits[i] = (byte & (0x80 >> (i % 8))) != 0;
        }
        return bits;
    }
    // A byte that says "all defined", or the bits of the defined ones.
    std::vector<bool> Defined(size_t count)
    {
        // A failed read gives 0 and so ends in Bits(), which then yields only false values.
        if (Byte() != 0)
            return std::vector<bool>(count, true);
        return Bits(count);
    }

    size_t MaxCount() const { return m_maxCount; }

private:
    std::string_view m_bytes;
    size_t m_maxCount;
    // Stays between 0 and the size of `m_bytes`; Bytes() relies on that.
    size_t m_pos = 0;
    bool m_ok = true;
};

// On overflow it leaves the total as it was and returns false; nothing is clamped to the largest
// value.
bool AddSaturating(uint64_t* total, uint64_t value)
{
    if (value > ~0ULL - *total)
        return false;
    *total += value;
    return true;
}

// One unpacking step of a folder. The strings are copies, not views: UnpackHeader still needs them
// while it writes over the header text they were parsed from.
struct Coder
{
    std::string id;
    std::string properties;
    uint64_t inStreams = 1;
    uint64_t outStreams = 1;
};

// A set of coders wired together, giving one final stream. `unpackSizes` has one size per out
// stream over all the coders; ReadFolder sets its length and ReadUnpackInfo its values.
struct Folder
{
    std::vector<Coder> coders;
    std::vector<uint64_t> boundOut; // the out streams that feed another coder
    std::vector<uint64_t> unpackSizes;
    size_t packedStreams = 1;
    uint64_t unpackSize = 0; // the size of the folder's final out stream
    bool crcDefined = false;
    uint32_t crc = 0;
};

struct StreamsInfo
{
    // Counted from the end of the start header, not from the start of the archive.
    uint64_t packPos = 0;
    std::vector<uint64_t> packSizes;
    std::vector<Folder> folders;
    // The sizes of the unpacked streams, in order (one per file with data).
    std::vector<uint64_t> streamSizes;
};

// The checksums are not kept, but the cursor has to pass four bytes for each defined one to land
// on the next property.
bool SkipDigests(CCursor& in, size_t count)
{
    const std::vector<bool> defined = in.Defined(count);
    for (bool d : defined)
    {
        if (d)
            in.UInt32();
    }
    return in.ok();
}

bool ReadPackInfo(CCursor& in, StreamsInfo* info)
{
    info->packPos = in.Number();
    const size_t count = in.Count();
    for (uint8_t type = in.Byte(); in.ok() && type != kEnd; type = in.Byte())
    {
        if (type == kSize)
        {
            info->packSizes.resize(count);
            for (uint64_t& size : info->packSizes)
                size = in.Number();
        }
        else if (type == kCrc)
        {
            // The result can be dropped, because a failure stays in the cursor and ends the loop.
            SkipDigests(in, count);
        }
        else
        {
            return false;
        }
    }
    // With a count above zero the sizes must have been given; with none, no kSize property is
    // needed.
    return in.ok() && info->packSizes.size() == count;
}

bool ReadFolder(CCursor& in, Folder* folder)
{
    const size_t coders = in.Count();
    // Together with the limit of 64 streams per coder, this keeps the totals to at most 4096,
    // which bounds `unpackSizes` too.
    if (coders == 0 || coders > 64)
        return false;
    uint64_t inTotal = 0;
    uint64_t outTotal = 0;
    for (size_t i = 0; i < coders && in.ok(); ++i)
    {
        // The low four bits are the length of the id, 0x10 says that stream counts follow, 0x20
        // that properties do. So 0x23 means a three-byte id and properties, with the default of
        // one stream in and one out.
        const uint8_t flags = in.Byte();
        if (flags & 0xC0) // alternative methods: never written by 7-Zip
            return false;
        Coder coder;
        coder.id = in.Bytes(flags & 0x0F);
        if (flags & 0x10)
        {
            coder.inStreams = in.Number();
            coder.outStreams = in.Number();
            if (coder.inStreams > 64 || coder.outStreams > 64)
                return false;
        }
        if (flags & 0x20)
            coder.properties = in.Bytes(in.Number());
        inTotal += coder.inStreams;
        outTotal += coder.outStreams;
        folder->coders.push_back(std::move(coder));
    }
    // Every out stream but the final one uses up an in stream. Without this check the subtraction
    // for `packedStreams` could wrap to a huge number.
    if (!in.ok() || outTotal == 0 || inTotal < outTotal - 1)
        return false;
    for (uint64_t i = 0; i + 1 < outTotal; ++i)
    {
        const uint64_t inIndex = in.Number();
        const uint64_t outIndex = in.Number();
        if (inIndex >= inTotal || outIndex >= outTotal)
            return false;
        folder->boundOut.push_back(outIndex);
    }
    // The in streams that no coder feeds come from the archive: with 7 in and 4 out streams, 3 are
    // bound and 4 are packed.
    folder->packedStreams = static_cast<size_t>(inTotal - (outTotal - 1));
    if (folder->packedStreams > 1)
    {
        // The indexes are read only to move past them and to check their range. With a single
        // packed stream none is stored.
        for (size_t i = 0; i < folder->packedStreams; ++i)
        {
            if (in.Number() >= inTotal)
                return false;
        }
    }
    folder->unpackSizes.resize(static_cast<size_t>(outTotal));
    return in.ok();
}

bool ReadUnpackInfo(CCursor& in, StreamsInfo* info)
{
    if (in.Byte() != kFolder)
        return false;
    const size_t count = in.Count();
    if (in.Byte() != 0) // folders kept elsewhere
        return false;
    info->folders.resize(count);
    for (Folder& folder : info->folders)
    {
        if (!ReadFolder(in, &folder))
            return false;
    }
    if (in.Byte() != kCodersUnpackSize)
        return false;
    // A second pass, because the archive stores the sizes only after the descriptions of all
    // folders.
    for (Folder& folder : info->folders)
    {
        for (uint64_t& size : folder.unpackSizes)
            size = in.Number();
        // The final out stream is the one that feeds no other coder.
        size_t finals = 0;
        for (size_t out = 0; out < folder.unpackSizes.size(); ++out)
        {
            bool bound = false;
            for (uint64_t b : folder.boundOut)
                bound = bound || b == out;
            if (!bound)
            {
                folder.unpackSize = folder.unpackSizes[out];
                ++finals;
            }
        }
        // Also catches an out stream bound twice: with three out streams and the bindings 1 and 1,
        // both 0 and 2 are left over.
        if (finals != 1)
            return false;
    }
    for (uint8_t type = in.Byte(); in.ok() && type != kEnd; type = in.Byte())
    {
        if (type != kCrc)
            return false;
        const std::vector<bool> defined = in.Defined(count);
        for (size_t i = 0; i < count; ++i)
        {
            info->folders[i].crcDefined = defined[i];
            if (defined[i])
                info->folders[i].crc = in.UInt32();
        }
    }
    return in.ok();
}

bool ReadSubStreamsInfo(CCursor& in, StreamsInfo* info)
{
    // A folder holds one stream unless kNumUnpackStream says otherwise.
    std::vector<uint64_t> perFolder(info->folders.size(), 1);
    uint8_t type = in.Byte();
    if (type == kNumUnpackStream)
    {
        uint64_t total = 0;
        for (uint64_t& n : perFolder)
        {
            n = in.Number();
            // A folder of n streams stores n - 1 sizes of at least one byte each, so a total above
            // the bytes left plus the number of folders cannot be genuine. This stops the loop
            // below from growing `streamSizes` without data behind it.
            if (!AddSaturating(&total, n) || total > in.MaxCount() ||
                total > in.Left() + info->folders.size())
                return false;
        }
        type = in.Byte();
    }
    const bool sizesGiven = type == kSize;
    for (size_t f = 0; f < info->folders.size() && in.ok(); ++f)
    {
        const uint64_t n = perFolder[f];
        if (n == 0)
            continue;
        uint64_t sum = 0;
        if (n > 1 && !sizesGiven)
            return false;
        // The last size of a folder is not stored but is what remains: for a folder of 100 bytes
        // with three streams and the stored sizes 30 and 50, it is 20.
        for (uint64_t i = 0; i + 1 < n; ++i)
        {
            const uint64_t size = in.Number();
            if (!AddSaturating(&sum, size) || !in.ok())
                return false;
            info->streamSizes.push_back(size);
        }
        // Keeps the subtraction below from wrapping.
        if (sum > info->folders[f].unpackSize)
            return false;
        info->streamSizes.push_back(info->folders[f].unpackSize - sum);
    }
    // `type` still holds kSize, whose values have just been read. Without sizes it already holds
    // the next property and must not be read again.
    if (sizesGiven)
        type = in.Byte();
    for (; in.ok() && type != kEnd; type = in.Byte())
    {
        if (type != kCrc)
            return false;
        size_t digests = 0;
        for (size_t f = 0; f < info->folders.size(); ++f)
        {
            // A folder with a single stream and a CRC of its own has no second checksum here.
            // Counting it would put the cursor four bytes or more off.
            if (!(perFolder[f] == 1 && info->folders[f].crcDefined))
                digests += static_cast<size_t>(perFolder[f]);
        }
        if (!SkipDigests(in, digests))
            return false;
    }
    return in.ok();
}

bool ReadStreamsInfo(CCursor& in, StreamsInfo* info)
{
    bool sawSubStreams = false;
    for (uint8_t type = in.Byte(); in.ok() && type != kEnd; type = in.Byte())
    {
        bool read = false;
        // Packed streams must come before the folders, and folders before the sub streams, since
        // ReadSubStreamsInfo splits the folders known by then.
        if (type == kPackInfo && info->packSizes.empty() && info->folders.empty())
            read = ReadPackInfo(in, info);
        else if (type == kUnpackInfo && info->folders.empty() && !sawSubStreams)
            read = ReadUnpackInfo(in, info);
        else if (type == kSubStreamsInfo && !sawSubStreams)
            read = sawSubStreams = ReadSubStreamsInfo(in, info);
        if (!read)
            return false;
    }
    if (!in.ok())
        return false;
    // Without sub streams each folder is one file's data.
    if (!sawSubStreams)
    {
        for (const Folder& folder : info->folders)
            info->streamSizes.push_back(folder.unpackSize);
    }
    // Every folder takes its own packed streams.
    uint64_t packed = 0;
    for (const Folder& folder : info->folders)
        packed += folder.packedStreams;
    return packed <= info->packSizes.size() || info->folders.empty();
}

// UTF-16LE to UTF-8; false for an unpaired surrogate.
bool AppendUtf8(std::string_view utf16, std::string* out)
{
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
    {
        uint32_t c = static_cast<uint8_t>(utf16[i]) | static_cast<uint8_t>(utf16[i + 1]) << 8;
        // A high surrogate must be followed by a low one, and the pair makes one character: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            i += 2;
            if (i + 1 >= utf16.size())
                return false;
            const uint32_t low =
                static_cast<uint8_t>(utf16[i]) | static_cast<uint8_t>(utf16[i + 1]) << 8;
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            return false;
        }
        if (c < 0x80)
        {
            *out += static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            *out += static_cast<char>(0xC0 | (c >> 6));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            *out += static_cast<char>(0xE0 | (c >> 12));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            *out += static_cast<char>(0xF0 | (c >> 18));
            *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// The names of `count` files: NUL-terminated UTF-16LE strings filling `bytes`.
bool ReadNames(std::string_view bytes, size_t count, std::vector<ListedEntry>* entries)
{
    size_t file = 0;
    size_t start = 0;
    // Steps by whole UTF-16 units, so that zeros in two neighbouring units are not taken for a
    // terminator: in 61 00 00 00 the second and third bytes are zero, but the name ends only at
    // the third.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        if (bytes[i] != 0 || bytes[i + 1] != 0)
            continue;
        // The count is checked first, as `entries` has exactly `count` elements to write to.
        if (file == count || !AppendUtf8(bytes.substr(start, i - start), &(*entries)[file].path))
            return false;
        ++file;
        start = i + 2;
    }
    // Also refuses a last name without a terminator and an odd byte at the end, both of which
    // leave `start` short of the size.
    return file == count && start == bytes.size();
}

// A Unix mode as 7za prints it ("drwxr-xr-x"); the type letter is "?" for a
// type that is not a file, folder, link, device, pipe or socket.
std::string ModeText(uint32_t mode)
{
    char type = '?';
    switch (mode & 0170000)
    {
    case 0100000: type = '-'; break;
    case 0040000: type = 'd'; break;
    case 0120000: type = 'l'; break;
    case 0020000: type = 'c'; break;
    case 0060000: type = 'b'; break;
    case 0010000: type = 'p'; break;
    case 0140000: type = 's'; break;
    }
    std::string text(1, type);
    const char letters[] = "rwxrwxrwx";
    // 0400 is the owner's read bit and each shift moves to the next one, so 0644 gives
    // "rw-r--r--". Set-id and sticky bits are not shown.
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400 >> i)) ? letters[i] : '-';
    return text;
}

// The letters come first, then a space and the mode: 0x41ED8010 has the directory bit and the mode
// 040755, which gives "D drwxr-xr-x". With none of the known bits the text is empty.
std::string AttributeText(uint32_t attributes)
{
    std::string text;
    if (attributes & kAttrDirectory)
        text += 'D';
    if (attributes & kAttrReparsePoint)
        text += 'L';
    if (attributes & kAttrDevice)
        text += 'd';
    if (attributes & kAttrUnixExtension)
    {
        if (!text.empty())
            text += ' ';
        text += ModeText(attributes >> 16);
    }
    return text;
}

bool ReadFilesInfo(CCursor& in, const StreamsInfo& streams, std::vector<ListedEntry>* entries)
{
    // Each file needs at least its name's terminator.
    const size_t count = in.Count(2);
    entries->assign(count, {});
    std::vector<bool> emptyStream(count, false);
    std::vector<bool> emptyFile;
    size_t emptyStreams = 0;
    bool named = false;
    // The property types met so far: each may come once, but for the padding
    // that 7-Zip puts in front of several.
    uint64_t seen = 0;
    for (uint64_t type = in.Number(); in.ok() && type != kEnd; type = in.Number())
    {
        // Each property is parsed by a cursor of its own, which cannot read into the next one. The
        // outer cursor is already past it, so whatever the property leaves unread is skipped.
        CCursor property(in.Bytes(in.Number()), count);
        // The limit on `type` comes first, since a shift by 64 or more is undefined.
        if (!in.ok() || type >= 64 || (type != kDummy && (seen & (1ULL << type))))
            return false;
        seen |= 1ULL << type;
        switch (type)
        {
        case kEmptyStream:
            emptyStream = property.Bits(count);
            emptyStreams = 0;
            for (bool e : emptyStream)
                emptyStreams += e;
            // Gives `emptyFile` one flag per entry without data, so that the last loop can index
            // it even when no kEmptyFile property follows.
            emptyFile.assign(emptyStreams, false);
            break;
        case kEmptyFile:
            emptyFile = property.Bits(emptyStreams);
            break;
        case kAnti:
            for (bool anti : property.Bits(emptyStreams))
            {
                if (anti) // a mark that deletes a file: not in a project
                    return false;
            }
            break;
        case kName:
            if (property.Byte() != 0 ||
                !ReadNames(property.Bytes(property.Left()), count, entries))
                return false;
            named = true;
            break;
        case kWinAttributes:
        {
            const std::vector<bool> defined = property.Defined(count);
            if (property.Byte() != 0)
                return false;
            for (size_t i = 0; i < count; ++i)
            {
                if (!defined[i])
                    continue;
                // Only files marked as defined have a value here; reading one for the others would
                // shift the rest.
                const uint32_t attributes = property.UInt32();
                // A Unix mode without a file type: left to 7za to judge.
                if ((attributes & kAttrUnixExtension) && (attributes >> 16 & 0170000) == 0)
                    return false;
                (*entries)[i].attributes = AttributeText(attributes);
            }
            break;
        }
        // Accepted but not listed; the outer cursor has already passed their bytes.
        case kCTime:
        case kATime:
        case kMTime:
        case kComment:
        case kStartPos:
        case kDummy:
            break;
        default:
            return false;
        }
        if (!property.ok())
            return false;
    }
    if (!in.ok() || (!named && count > 0))
        return false;
    size_t stream = 0;
    size_t empty = 0;
    // Two positions move along with the files: one in the sizes, one in the empty-file flags. With
    // sizes 10 and 20 and only the second of three entries empty, the first gets 10, the second
    // takes a flag and the third gets 20.
    for (size_t i = 0; i < count; ++i)
    {
        ListedEntry& entry = (*entries)[i];
        if (emptyStream[i])
        {
            // An entry without data is a folder unless marked as an empty file.
            entry.folder = !emptyFile[empty++];
            continue;
        }
        if (stream == streams.streamSizes.size())
            return false;
        entry.size = streams.streamSizes[stream++];
    }
    // Streams left over mean that sizes and files do not match, so the sizes already given out
    // cannot be relied on.
    return stream == streams.streamSizes.size();
}

bool ReadHeader(CCursor& in, std::vector<ListedEntry>* entries)
{
    StreamsInfo streams;
    uint8_t type = in.Byte();
    if (type == kMainStreamsInfo)
    {
        if (!ReadStreamsInfo(in, &streams))
            return false;
        type = in.Byte();
    }
    if (type == kFilesInfo)
    {
        if (!ReadFilesInfo(in, streams, entries))
            return false;
        type = in.Byte();
    }
    else if (!streams.streamSizes.empty())
    {
        // Stream sizes without a file list belong to no entry. A header with neither is valid and
        // lists nothing.
        return false;
    }
    return in.ok() && type == kEnd;
}

// Unpacks a header packed by a single LZMA or LZMA2 coder.
bool UnpackHeader(const Folder& folder, std::string_view packed, std::string* out)
{
    // The size is limited here because the output is allocated in full before any unpacking.
    if (folder.coders.size() != 1 || folder.unpackSize > kMaxSevenZipHeaderBytes)
        return false;
    const Coder& coder = folder.coders.front();
    lzma_filter filters[2] = {};
    if (coder.id == std::string("\x03\x01\x01", 3))
        filters[0].id = LZMA_FILTER_LZMA1;
    else if (coder.id == std::string("\x21", 1))
        filters[0].id = LZMA_FILTER_LZMA2;
    else
        return false;
    // Ends the filter chain, which liblzma reads up to this mark.
    filters[1].id = LZMA_VLI_UNKNOWN;
    if (lzma_properties_decode(&filters[0], nullptr,
                               reinterpret_cast<const uint8_t*>(coder.properties.data()),
                               coder.properties.size()) != LZMA_OK)
        return false;
    // No distance reaches back past the start of the output: a dictionary as
    // large as the header is enough, whatever the archive asks for.
    auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // A header of 10,000 bytes with a 64 MiB dictionary gets one of 10,000 bytes; a header of 100
    // bytes gets at most liblzma's minimum of 4096.
    options->dict_size = static_cast<uint32_t>(std::min<uint64_t>(
        options->dict_size, std::max<uint64_t>(folder.unpackSize, LZMA_DICT_SIZE_MIN)));
    lzma_stream stream = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    // lzma_properties_decode allocated the options with malloc, as no allocator was given. The
    // decoder no longer needs them once it is set up, so they are freed whether or not that
    // worked.
    free(filters[0].options);
    if (started != LZMA_OK)
        return false;
    out->assign(static_cast<size_t>(folder.unpackSize), '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(packed.data());
    stream.avail_in = packed.size();
    stream.next_out = reinterpret_cast<uint8_t*>(out->data());
    stream.avail_out = out->size();
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK && stream.avail_out > 0)
    {
        const size_t before = stream.avail_in + stream.avail_out;
        // LZMA_FINISH tells the decoder that no more input will come, while it may still have
        // output to write.
        ret = lzma_code(&stream, stream.avail_in ? LZMA_RUN : LZMA_FINISH);
        if (ret == LZMA_OK && stream.avail_in + stream.avail_out == before)
            break; // no progress: the packed data ran out
    }
    // A raw LZMA stream need not carry an end mark, so a full output with LZMA_OK counts as whole.
    // The CRC then decides whether the content is right.
    const bool whole = stream.avail_out == 0 && (ret == LZMA_OK || ret == LZMA_STREAM_END);
    lzma_end(&stream);
    return whole && folder.crcDefined &&
           SameCrc(lzma_crc32(reinterpret_cast<const uint8_t*>(out->data()), out->size(), 0),
                   folder.crc);
}

} // namespace

bool ReadSevenZipEntries(const ArchiveBytes& read, uint64_t archiveSize,
                         std::vector<ListedEntry>* entries, size_t maxEntries)
{
    entries->clear();
    std::string start;
    if (archiveSize < kStartHeaderBytes || !read(0, kStartHeaderBytes, &start) ||
        start.compare(0, sizeof kSignature, kSignature, sizeof kSignature) != 0 ||
        start[6] != 0)
        return false;
    // From byte 12 on come the offset (8 bytes), the size (8) and the CRC (4) of the header, the
    // same 20 bytes that the start CRC covers. No counts are read here, hence the limit of 0.
    CCursor startHeader(std::string_view(start).substr(12), 0);
    const uint64_t offset = startHeader.UInt64();
    const uint64_t size = startHeader.UInt64();
    const uint32_t crc = startHeader.UInt32();
    const uint32_t startCrc = static_cast<uint8_t>(start[8]) | static_cast<uint8_t>(start[9]) << 8 |
                              static_cast<uint8_t>(start[10]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(start[11])) << 24;
    const uint64_t room = archiveSize - kStartHeaderBytes;
    // `offset` is compared first so that `room - offset` cannot wrap. In an archive of 1000 bytes
    // `room` is 968: at offset 900 a size of 68 fits and 69 does not.
    if (!SameCrc(lzma_crc32(reinterpret_cast<const uint8_t*>(start.data()) + 12, 20, 0),
                 startCrc) ||
        offset > room || size > room - offset || size == 0 || size > kMaxSevenZipHeaderBytes)
        return false;
    std::string header;
    if (!read(kStartHeaderBytes + offset, static_cast<size_t>(size), &header) ||
        !SameCrc(lzma_crc32(reinterpret_cast<const uint8_t*>(header.data()), header.size(), 0),
                 crc))
        return false;

    CCursor in(header, maxEntries);
    uint8_t type = in.Byte();
    if (type == kEncodedHeader)
    {
        StreamsInfo packedHeader;
        // UnpackHeader takes one run of packed bytes through one coder, so exactly one folder and
        // one packed stream are accepted.
        if (!ReadStreamsInfo(in, &packedHeader) || packedHeader.folders.size() != 1 ||
            packedHeader.packSizes.size() != 1)
            return false;
        const uint64_t packPos = packedHeader.packPos;
        const uint64_t packSize = packedHeader.packSizes.front();
        if (packPos > room || packSize > room - packPos || packSize > kMaxSevenZipHeaderBytes)
            return false;
        std::string packed;
        if (!read(kStartHeaderBytes + packPos, static_cast<size_t>(packSize), &packed) ||
            !UnpackHeader(packedHeader.folders.front(), packed, &header))
            return false;
        in = CCursor(header, maxEntries);
        // The cursor had to be made anew, because unpacking replaced the string it looked into.
        // Only one layer is unpacked: a further packed header fails the check for kHeader.
        type = in.Byte();
    }
    if (type != kHeader || !ReadHeader(in, entries))
    {
        // ReadHeader may have filled in some entries before it failed; the caller must not see
        // half a list.
        entries->clear();
        return false;
    }
    return true;
}

bool ReadSevenZipEntries(const std::filesystem::path& archive, std::vector<ListedEntry>* entries,
                         size_t maxEntries)
{
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    // Only a regular file has a size that can serve as the archive's length.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
    {
        const ArchiveBytes read = [fd](uint64_t offset, size_t size, std::string* out)
        {
            out->resize(size);
            size_t done = 0;
            while (done < size)
            {
                // pread may give fewer bytes than asked for, so it goes on from `done`. It takes
                // the offset as an argument and leaves the file position alone.
                const ssize_t got = ::pread(fd, out->data() + done, size - done,
                                            static_cast<off_t>(offset + done));
                if (got < 0 && errno == EINTR)
                    continue;
                // Zero means that the file ended early, for instance because it was cut short
                // after fstat.
                if (got <= 0)
                    return false;
                done += static_cast<size_t>(got);
            }
            return true;
        };
        // The lambda holds the bare descriptor, so the file is closed only after this call has
        // returned.
        ok = ReadSevenZipEntries(read, static_cast<uint64_t>(info.st_size), entries, maxEntries);
    }
    ::close(fd);
    return ok;
}

} // namespace engine::archive
