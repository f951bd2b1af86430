// The object, its setters and the writer of CUMDFileManager; the reader is in
// UMDFileManagerRead.cpp, the page tables in UMDFileManagerPages.cpp.
#include "kiln/umd/UMDFileManager.h"

#include "kiln/Notify.h"
#include "kiln/umd/UmdBlockPacker.h"
#include "kiln/umd/UmdBookText.h"
#include "kiln/umd/UmdEnvironment.h"
#include "kiln/umd/UmdPageLayout.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <memory>

namespace
{
constexpr uint32_t kMagic = 0xDE9A9B89;
// Each reference is written twice, in a section's payload and at the head of the additional record
// with its data. That is how the two are paired, so the four values have to differ.
constexpr uint32_t kRefChapterOffsets = 0x35F1;
constexpr uint32_t kRefChapterTitles = 0x4CA2;
constexpr uint32_t kRefContent = 0x2C8C;
constexpr uint32_t kRefCover = 0x1E75;
// Block reference numbers run this far below the process-wide counter.
constexpr uint32_t kBlockRefOffset = 104016683;
// Fixed values of every file this writer makes (not below the format's minima).
constexpr uint16_t kFixedSeed = 0x2B1D;
constexpr uint32_t kFixedContentId = 104729131;
// Texts of sections 2 to 9: 2n + 5 must fit the length byte.
constexpr size_t kMaxSectionTextUnits = 125;
// Chapter titles: 2m must fit the count byte.
constexpr size_t kMaxTitleUnits = 127;
// Offsets and lengths in the file are 32-bit; far above any book.
constexpr size_t kMaxBookUnits = 0x20000000;
// The file is written through a buffer of this size: few writes, little memory.
constexpr size_t kWriteBuffer = 256 * 1024;

// The longest start of `text` that takes at most maxUnits UTF-16 code units.
std::wstring CutToUtf16Units(const std::wstring& text, size_t maxUnits)
{
    // A character above 0xFFFF counts as two units and is kept or dropped whole. With maxUnits 3,
    // two letters and such a character stop after the letters, since 2 + 2 is more than 3.
    size_t units = 0;
    size_t i = 0;
    for (; i < text.size(); i++)
    {
        const size_t n = static_cast<uint32_t>(text[i]) > 0xFFFF ? 2 : 1;
        if (units + n > maxUnits)
            break;
        units += n;
    }
    return text.substr(0, i);
}

std::wstring TwoDigits(int value)
{
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%02d", value);
    return buffer;
}
} // namespace

CUMDFileManager::CUMDFileManager() = default;

bool CUMDFileManager::setBookName(const std::wstring& title)
{
    m_title = title;
    return true;
}

// Title and author are taken over even when the cover fails, and the old cover is dropped first,
// so false leaves the book without a cover.
bool CUMDFileManager::setInfo(const std::wstring& title, const std::wstring& author,
                              const std::wstring& coverPath)
{
    m_title = title;
    m_author = author;
    m_cover.clear();
    if (coverPath.empty())
        return true;

    const std::filesystem::path path = plat::InProgramDir(coverPath);
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    FILE* file = regular ? std::fopen(path.c_str(), "rb") : nullptr;
    if (!file)
    {
        kiln::Notify(kiln::kNotifyError, L"封面文件不存在，请检查", L"错误");
        return false;
    }
    // One byte more than the limit is asked for, so a file that is too large gives itself away by
    // filling the whole buffer.
    std::vector<unsigned char> bytes(kMaxCoverBytes + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
    {
        kiln::Notify(kiln::kNotifyError, L"封面文件不存在，请检查", L"错误");
        return false;
    }
    // A cut picture would be stored broken; the phone formats keep covers
    // small, so a larger one is refused rather than truncated.
    if (n > static_cast<size_t>(kMaxCoverBytes))
    {
        kiln::Notify(kiln::kNotifyError, L"封面图片超过80000字节，请换一张较小的图片", L"错误");
        return false;
    }
    bytes.resize(n);
    m_cover = std::move(bytes);
    return true;
}

bool CUMDFileManager::AddCharpter(const std::wstring& title, const std::wstring& text)
{
    try
    {
        m_chapters.Add(CUMDChapter{text, title});
    }
    catch (...)
    {
        kiln::Notify(kiln::kNotifyError, L"添加章节出错!", L"error");
        return false;
    }
    return true;
}

int CUMDFileManager::ClearCharpter()
{
    m_chapters.Clear();
    return 1;
}

// Completes and checks the book before Make opens any file. The default title and author are
// stored in the members, so a second Make raises no notice for them. A book without chapters ends
// here with false.
bool CUMDFileManager::Initialize()
{
    if (m_title.empty())
    {
        kiln::Notify(kiln::kNotifyInfo, L"书名为空，自动设置为“no name”", L"Folivo提示");
        m_title = L"no name";
    }
    if (m_author.empty())
    {
        kiln::Notify(kiln::kNotifyInfo, L"书籍作者为空，自动设置为“Quillnest网友”", L"Folivo提示");
        m_author = L"Quillnest网友";
    }
    // The chapter texts stay as they are: CUmdBookText gives them the
    // paragraph ends the file stores as it reads them.
    if (m_chapters.IsEmpty())
        return false;
    TellCutTitles();
    return true;
}

void CUMDFileManager::TellCutTitles() const
{
    // The format's length bytes hold no longer texts: the writer keeps their
    // start, and the user hears which were cut.
    constexpr int kNamedChapters = 5;
    constexpr size_t kShownStart = 20;
    std::wstring cut;
    // Adds one line to the message when the text is too long. The limits are well above
    // kShownStart, so a text that gets this far has more than 20 characters.
    auto name = [&cut](const std::wstring& what, const std::wstring& text, size_t maxUnits)
    {
        const std::wstring kept = CutToUtf16Units(text, maxUnits);
        if (kept.size() == text.size())
            return false;
        cut += L"\n" + what + L"：“" + text.substr(0, kShownStart) + L"…”";
        return true;
    };
    name(L"书名", m_title, kMaxSectionTextUnits);
    name(L"作者", m_author, kMaxSectionTextUnits);
    int chapters = 0;
    // The count goes up for each title that is cut, but only the first five are named: with eight
    // cut titles the message lists five and then the total of 8.
    for (int i = 0; i < m_chapters.Size(); i++)
        if (CutToUtf16Units(m_chapters[i].m_title, kMaxTitleUnits).size() <
                m_chapters[i].m_title.size() &&
            ++chapters <= kNamedChapters)
            name(L"第" + std::to_wstring(i + 1) + L"章的标题", m_chapters[i].m_title, kMaxTitleUnits);
    if (chapters > kNamedChapters)
        cut += L"\n……共 " + std::to_wstring(chapters) + L" 个章节标题";
    if (cut.empty())
        return;
    kiln::Notify(kiln::kNotifyInfo,
                 L"UMD书的书名和作者最多 " + std::to_wstring(kMaxSectionTextUnits) +
                     L" 个字符，章节标题最多 " + std::to_wstring(kMaxTitleUnits) +
                     L" 个字符，以下文字已截短：" + cut,
                 L"Folivo提示");
}

// Works out what Make must know before it writes the first byte: the date, the chapter offsets,
// the text length and the blocks' reference numbers.
bool CUMDFileManager::Prepare()
{
    const std::tm date = CUmdEnvironment::LocalDate();
    m_year = std::to_wstring(date.tm_year + 1900);
    m_month = TwoDigits(date.tm_mon + 1);
    m_day = TwoDigits(date.tm_mday);
    CUmdEnvironment::SeedRandom(static_cast<unsigned>(CUmdEnvironment::Now()));
    m_seed = kFixedSeed;
    m_contentId = kFixedContentId;

    m_chapterOffsets.clear();
    m_blockRefs.clear();
    // The result has one entry per chapter and a last one with the total. Starts of 0, 100 and 250
    // units give the byte offsets 0 and 200 and a length of 500.
    const std::vector<size_t> starts = CUmdBookText::Starts(m_chapters);
    const size_t units = starts.back();
    // Checked before the casts below: twice the limit is 0x40000000, which still fits 32 bits.
    if (units > kMaxBookUnits)
        return false;
    for (size_t i = 0; i + 1 < starts.size(); i++)
        m_chapterOffsets.push_back(static_cast<uint32_t>(2 * starts[i]));
    // Bytes of the unpacked UTF-16 text, not the size of the file on disk.
    m_fileLength = static_cast<uint32_t>(2 * units);
    // The blocks' reference numbers, in block order; Make packs the blocks.
    const size_t blockCount =
        (units + CUmdBlockPacker::kUnitsPerBlock - 1) / CUmdBlockPacker::kUnitsPerBlock;
    m_blockRefs.reserve(blockCount);
    // Taken here because the numbers are needed twice, at the head of each block's record and in
    // the list behind the last block.
    for (size_t b = 0; b < blockCount; b++)
        m_blockRefs.push_back(CUmdEnvironment::TakeReference() - kBlockRefOffset);
    return true;
}

int CUMDFileManager::Deflate(const unsigned char* input, std::vector<unsigned char>& output,
                             int inputLength, int& outputLength)
{
    outputLength = 0;
    z_stream zs{};
    int rc = deflateInit(&zs, 9);
    if (rc != Z_OK)
        return rc;
    // deflateBound gives the largest packed size, so Z_FINISH can end the stream in one call,
    // without a loop.
    output.resize(deflateBound(&zs, static_cast<uLong>(inputLength)));
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(inputLength);
    zs.next_out = output.data();
    zs.avail_out = static_cast<uInt>(output.size());
    rc = deflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    deflateEnd(&zs);
    // Z_OK would mean that output ran full before the end, so it is reported as Z_BUF_ERROR and
    // not taken for success.
    if (rc != Z_STREAM_END)
    {
        output.clear();
        return rc == Z_OK ? Z_BUF_ERROR : rc;
    }
    output.resize(produced);
    outputLength = static_cast<int>(produced);
    return Z_OK;
}

void CUMDFileManager::zerr(int) {}

std::wstring CUMDFileManager::wstringReplace(const std::wstring& text, wchar_t from, wchar_t to)
{
    std::wstring result = text;
    for (wchar_t& c : result)
        if (c == from)
            c = to;
    return result;
}

// Searches from the start after each replacement, so matches that a replacement creates are
// replaced too: with two line breaks turned into one, a run of four shrinks to 3, 2 and then 1.
std::wstring& CUMDFileManager::replace_all(std::wstring& str, const std::wstring& from,
                                           const std::wstring& to)
{
    if (from.empty())
        return str;
    // Searching from the start again would never end when the replacement
    // brings the searched text back.
    if (to.find(from) != std::wstring::npos)
        return replace_all_distinct(str, from, to);
    for (size_t pos = str.find(from); pos != std::wstring::npos; pos = str.find(from))
        str.replace(pos, from.size(), to);
    return str;
}

// Goes on behind the inserted text, which is never searched itself. Replacing a by aa in aba gives
// aaba, then finds the last a at 3 and ends with aabaa.
std::wstring& CUMDFileManager::replace_all_distinct(std::wstring& str, const std::wstring& from,
                                                    const std::wstring& to)
{
    if (from.empty())
        return str;
    for (size_t pos = str.find(from); pos != std::wstring::npos;
         pos = str.find(from, pos + to.size()))
        str.replace(pos, from.size(), to);
    return str;
}

// Writes only the five-byte head; the caller must append exactly payloadLength bytes. The length
// byte counts the head too: a text of 125 units has 250 bytes of payload and puts 255 here, the
// most a byte can hold.
void CUMDFileManager::WriteSection(int16_t id, uint8_t flag, uint8_t payloadLength,
                                   CMByteOutputStream& out)
{
    out.WriteByte('#');
    out.WriteUInt16LE(static_cast<uint16_t>(id));
    out.WriteByte(flag);
    out.WriteByte(payloadLength + UMD_DCTS_HEAD_LEN);
}

// The id does not reach the file; the reference ties the record to its section. The 32-bit length
// counts the head along with the payload that the caller appends.
void CUMDFileManager::WriteAdditional(int16_t, uint32_t reference, uint32_t payloadLength,
                                      CMByteOutputStream& out)
{
    out.WriteByte('$');
    out.WriteUInt32LE(reference);
    out.WriteUInt32LE(payloadLength + UMD_DCTD_HEAD_LEN);
}

void CUMDFileManager::WriteTextSection(int16_t id, const std::wstring& text,
                                       CMByteOutputStream& out)
{
    const std::wstring cut = CutToUtf16Units(text, kMaxSectionTextUnits);
    WriteSection(id, 0, static_cast<uint8_t>(2 * plat::Utf16Length(cut)), out);
    out.WriteWideText(cut);
}

void CUMDFileManager::WritePageOffset(uint8_t fontSize, uint8_t screenWidth,
                                      const std::vector<uint32_t>& table, CMByteOutputStream& out,
                                      uint8_t platform)
{
    CUmdEnvironment::SeedRandom(static_cast<unsigned>(CUmdEnvironment::Now()));
    const uint32_t random = ~static_cast<uint32_t>(CUmdEnvironment::NextRandom()) & 0xFFF;
    const uint32_t reference = CUmdEnvironment::TakeReference() + BASE_REFN_PAGE_OFFSET + random;
    // The platform stands in the flag's place.
    WriteSection(DCTS_CMD_ID_PAGE_OFFSET, platform, 6, out);
    // These two bytes and the 32-bit reference are the 6 announced above.
    out.WriteByte(fontSize);
    out.WriteByte(screenWidth);
    out.WriteUInt32LE(reference);
    WriteAdditional(DCTS_CMD_ID_PAGE_OFFSET, reference, static_cast<uint32_t>(4 * table.size()),
                    out);
    for (uint32_t start : table)
        out.WriteUInt32LE(start);
}

// Writes the book front to back and never returns to an earlier byte, so each length has to be
// known before its record begins. Initialize and Prepare run before the file is opened, so a book
// they refuse leaves an existing file at the path untouched. Returns 1 on success and 0 otherwise.
int CUMDFileManager::Make(const std::wstring& path)
{
    if (!Initialize())
        return 0;

    // Runs on every way out from here, and last of all, since release is declared before the other
    // locals: layouts and piece are gone by the time the widths are cleared.
    struct Release
    {
        CUMDFileManager& book;
        ~Release()
        {
            book.m_chapterOffsets.clear();
            book.m_blockRefs.clear();
            book.m_widthS60.Clear();
            book.m_widthSP.Clear();
        }
    } release{*this};

    if (!Prepare())
        return 0;

    // The five page tables are laid out while the blocks are packed, each
    // block's text as it goes by; the tables of one font share its widths.
    struct PageTable
    {
        uint8_t platform;
        uint8_t fontSize;
        uint8_t screenWidth;
        uint8_t textWidth;
    };
    static const PageTable kTables[] = {
        {UMD_PLATFORM_ID_S60, S60_FONT_SIZE_BIG, 208, ACTUAL_WIDTH_S60_HORI},
        {UMD_PLATFORM_ID_S60, S60_FONT_SIZE_BIG, 176, ACTUAL_WIDTH_S60_VERT},
        {UMD_PLATFORM_ID_S60, S60_FONT_SIZE_SMALL, 208, ACTUAL_WIDTH_S60_HORI},
        {UMD_PLATFORM_ID_S60, S60_FONT_SIZE_SMALL, 176, ACTUAL_WIDTH_S60_VERT},
        {UMD_PLATFORM_ID_SP, SP_FONT_SIZE_10, 166, ACTUAL_WIDTH_SP},
    };
    std::vector<std::unique_ptr<CUmdUnitWidths>> fonts;
    std::vector<CUmdPageLayout> layouts;
    layouts.reserve(std::size(kTables));
    for (size_t i = 0; i < std::size(kTables); i++)
    {
        const PageTable& t = kTables[i];
        // Compares with the row before only, so rows of one font must stand together in kTables.
        // Rows 0 and 1 share one object, rows 2 and 3 another. The unique_ptr keeps an object's
        // address the same when fonts grows after a layout was given a reference to it.
        if (i == 0 || t.platform != kTables[i - 1].platform ||
            t.fontSize != kTables[i - 1].fontSize)
            fonts.push_back(std::make_unique<CUmdUnitWidths>(UnitWidths(t.platform, t.fontSize)));
        layouts.emplace_back(*fonts.back(), t.textWidth,
                             t.platform == UMD_PLATFORM_ID_S60 ? FIXED_LINE_PER_PAGE_S60
                                                               : FIXED_LINE_PER_PAGE_SP);
    }
    std::vector<const CUmdUnitWidths*> pieceFonts;
    for (const std::unique_ptr<CUmdUnitWidths>& font : fonts)
        pieceFonts.push_back(font.get());
    CUmdPiece piece(pieceFonts);

    const std::filesystem::path target = plat::InProgramDir(path);
    // Declared before made, so it is destroyed after it: the C library uses this buffer until
    // fclose.
    std::unique_ptr<char[]> buffer(new char[kWriteBuffer]);
    struct OpenFile
    {
        FILE* file;
        ~OpenFile()
        {
            if (file)
                std::fclose(file);
        }
    } made{std::fopen(target.c_str(), "wb")};
    if (!made.file)
        return 0;
    std::setvbuf(made.file, buffer.get(), _IOFBF, kWriteBuffer);

    // The sections go through `out` and on to the file in pieces; the packed
    // blocks go to the file directly.
    CMByteOutputStream out(65536);
    size_t written = 0;
    bool writeFailed = false;
    // Counts the bytes sent to the file, which the last section needs for the total. After one
    // failed write nothing more is written, and writeFailed stays set for the check at the end.
    auto put = [&](const void* bytes, size_t size)
    {
        if (!writeFailed && size > 0 && std::fwrite(bytes, 1, size, made.file) != size)
            writeFailed = true;
        written += size;
        return !writeFailed;
    };
    auto flush = [&]
    {
        const bool ok = put(out.Data(), static_cast<size_t>(out.Tell()));
        out.Reset(0);
        return ok;
    };

    out.WriteUInt32LE(kMagic);
    // VER_PKG_LEN has to match the payload that follows, one byte and the 16-bit seed.
    WriteSection(DCTS_CMD_ID_VERSION, 0, VER_PKG_LEN, out);
    out.WriteByte(1);
    out.WriteUInt16LE(m_seed);
    WriteTextSection(DCTS_CMD_ID_TITLE, m_title, out);
    WriteTextSection(DCTS_CMD_ID_AUTHOR, m_author, out);
    WriteTextSection(DCTS_CMD_ID_YEAR, m_year, out);
    WriteTextSection(DCTS_CMD_ID_MONTH, m_month, out);
    WriteTextSection(DCTS_CMD_ID_DAY, m_day, out);
    // Gender, publisher and vendor are left out when empty, while the five sections above are
    // written in any case.
    if (!m_gender.empty())
        WriteTextSection(DCTS_CMD_ID_GENDER, m_gender, out);
    if (!m_publisher.empty())
        WriteTextSection(DCTS_CMD_ID_PUBLISHER, m_publisher, out);
    if (!m_vendor.empty())
        WriteTextSection(DCTS_CMD_ID_VENDOR, m_vendor, out);
    WriteSection(DCTS_CMD_ID_FILE_LENGTH, 0, INT_LEN, out);
    out.WriteUInt32LE(m_fileLength);

    // The licence and content-id sections go behind randomly chosen blocks.
    CUmdEnvironment::SeedRandom(static_cast<unsigned>(CUmdEnvironment::Now()));
    const size_t blockCount = m_blockRefs.size();
    size_t r1 = 0;
    size_t r2 = 0;
    if (blockCount > 1)
    {
        // The mask gives at most blockCount - 1, so both sections find their block. With six
        // blocks the mask is 5 and the choice falls on 0, 1, 4 or 5; with a single block both stay
        // at 0.
        r1 = static_cast<size_t>(CUmdEnvironment::NextRandom()) & (blockCount - 1);
        r2 = static_cast<size_t>(CUmdEnvironment::NextRandom()) & (blockCount - 1);
    }

    m_currentRef = kRefChapterOffsets;
    WriteSection(DCTS_CMD_ID_CHAP_OFF, 0, INT_LEN, out);
    out.WriteUInt32LE(m_currentRef);
    WriteAdditional(DCTS_CMD_ID_CHAP_OFF, m_currentRef,
                    static_cast<uint32_t>(4 * m_chapterOffsets.size()), out);
    for (uint32_t offset : m_chapterOffsets)
        out.WriteUInt32LE(offset);
    flush();

    m_currentRef = kRefChapterTitles;
    WriteSection(DCTS_CMD_ID_CHAP_STR, 1, INT_LEN, out);
    out.WriteUInt32LE(m_currentRef);
    // The titles are cut and measured first, because their total length stands ahead of them in
    // the file. A title of 3 units adds 7: its count byte and 6 bytes of text.
    std::vector<std::wstring> titles;
    uint32_t titlesLength = 0;
    for (int i = 0; i < m_chapters.Size(); i++)
    {
        titles.push_back(CutToUtf16Units(m_chapters[i].m_title, kMaxTitleUnits));
        titlesLength += static_cast<uint32_t>(2 * plat::Utf16Length(titles.back()) + 1);
    }
    WriteAdditional(DCTS_CMD_ID_CHAP_STR, m_currentRef, titlesLength, out);
    for (const std::wstring& title : titles)
    {
        // 127 units give 254, the largest even count a byte can hold.
        out.WriteByte(static_cast<int>(2 * plat::Utf16Length(title)));
        out.WriteWideText(title);
    }

    // The blocks are additional records of the titles section; a reader tells
    // them apart by their reference numbers.
    CUmdBookText text(m_chapters);
    const int packed = CUmdBlockPacker::Pack(
        blockCount, CUmdBlockPacker::Threads(blockCount),
        [&](char16_t* units) { return text.Read(units, CUmdBlockPacker::kUnitsPerBlock); },
        [&](const char16_t* units, size_t count)
        {
            // piece takes the units once and the five layouts are then fed from it, so Take has to
            // come first.
            piece.Take(units, count);
            for (CUmdPageLayout& layout : layouts)
                layout.Feed(piece);
        },
        [&](size_t j, const unsigned char* block, size_t size)
        {
            WriteAdditional(DCTS_CMD_ID_CHAP_STR, m_blockRefs[j], static_cast<uint32_t>(size), out);
            // The record head waits in out, while the block goes past it straight to the file;
            // flushing first keeps the head in front.
            if (!flush() || !put(block, size))
                return false;
            // The sections written here stay in out and reach the file with the next flush. When
            // r1 and r2 are equal, both follow the same block.
            if (j == r1)
            {
                WriteSection(DCTS_CMD_ID_LICENSE_KEY, 0, UMD_LICENSEKEY_LEN, out);
                for (int i = 0; i < UMD_LICENSEKEY_LEN; i++)
                    out.WriteByte(0);
            }
            if (j == r2)
            {
                WriteSection(DCTS_CMD_ID_CONTENT_ID, 0, INT_LEN, out);
                out.WriteUInt32LE(m_contentId);
            }
            return true;
        });
    if (packed != Z_OK && packed != Z_ERRNO)
        zerr(packed);

    // After a failed pack the rest is left out, as the file is removed below anyway.
    if (packed == Z_OK)
    {
        m_currentRef = kRefContent;
        WriteSection(DCTS_CMD_ID_REF_CONTENT, 1, INT_LEN, out);
        out.WriteUInt32LE(m_currentRef);
        WriteAdditional(DCTS_CMD_ID_REF_CONTENT, m_currentRef,
                        static_cast<uint32_t>(4 * m_blockRefs.size()), out);
        for (uint32_t reference : m_blockRefs)
            out.WriteUInt32LE(reference);

        if (!m_cover.empty())
        {
            m_currentRef = kRefCover;
            WriteSection(DCTS_CMD_ID_COVER_PAGE, 1, 5, out);
            out.WriteByte(1);
            out.WriteUInt32LE(m_currentRef);
            WriteAdditional(DCTS_CMD_ID_COVER_PAGE, m_currentRef,
                            static_cast<uint32_t>(m_cover.size()), out);
            out.WriteBlock(m_cover);
        }

        for (size_t i = 0; i < layouts.size(); i++)
        {
            // layouts was filled in the order of kTables, so one index serves both.
            const PageTable& t = kTables[i];
            // S60 phones count bytes of the UTF-16 text, SP phones code units.
            const std::vector<uint32_t> table =
                layouts[i].Finish(t.platform == UMD_PLATFORM_ID_S60 ? 2 : 1);
            WritePageOffset(t.fontSize, t.screenWidth, table, out, t.platform);
            flush();
        }

        WriteSection(DCTS_CMD_ID_FIXED_LEN, 1, INT_LEN, out);
        // The total includes this section itself: the bytes already sent, the head waiting in out
        // and the number about to be written. With 10000 bytes sent, a head of 5 and a number of
        // 4, it is 10009.
        out.WriteUInt32LE(static_cast<uint32_t>(written + out.Tell() + INT_LEN));
        flush();
    }

    // fclose writes out what the buffer still holds, so a full disk may show only here. Clearing
    // made.file keeps its destructor from closing the file twice.
    const bool closed = std::fclose(made.file) == 0;
    made.file = nullptr;
    if (packed != Z_OK || writeFailed || !closed)
    {
        // A half-written book would only fail later, on the phone.
        std::error_code ec;
        std::filesystem::remove(target, ec);
        return 0;
    }
    return 1;
}
