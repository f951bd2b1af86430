// UMD e-books, the binary book format of mobile phones: the writer makes a file
// from a title, an author, an optional cover picture and the chapters, reading
// the chapter texts block by block as it packs and writes them (the text is
// never joined or copied whole); the reader loads a file back into chapters
// and writes them out as numbered HTML pages.
//
// Layout (all integers little-endian): the magic 0xDE9A9B89, then sections
// ('#', 16-bit identifier, 8-bit flag, 8-bit length = payload + 5, payload),
// each optionally followed by additional records ('$', 32-bit reference number,
// 32-bit length = payload + 9, payload) that belong to it. Texts are UTF-16LE
// without a terminator. The book text is stored in zlib streams of at most
// 32768 bytes each, so a phone can inflate any block on its own; five page
// tables let it show page numbers without laying the book out.
//
// wchar_t holds one code point here. Offsets, lengths and the "2 bytes per
// character" rules of the format count UTF-16 code units: a character outside
// the BMP is written as a surrogate pair and read back as one character.
//
// Paths are relative to the program folder (or absolute); `\` and `/` both
// separate. Messages for the user go through kiln::Notify.
//
// Thread rules: Make runs on the UI thread (it shares the process-wide
// reference counter and generator of CUmdEnvironment); it packs the blocks on
// threads of its own (CUmdBlockPacker), all joined before it returns. Read and
// SaveAsHtmlFile may run on any thread, one object per thread.
#pragma once

#include "kiln/MyVector.h"
#include "kiln/umd/MByteInputStream.h"
#include "kiln/umd/MByteOutputStream.h"

#include <cstdint>
#include <string>
#include <span>
#include <vector>

struct CUMDChapter
{
    std::wstring m_text;
    std::wstring m_title;
};

// Widths of one range of UTF-16 code units at one font size: one width for the
// whole range (count 1) or one per code unit.
struct CUMDWidthRecord
{
    uint8_t m_fontSize = 0;
    uint16_t m_first = 0;
    uint16_t m_last = 0;
    int m_count = 0;
    std::vector<uint8_t> m_widths;
};

class CUMDFileManager
{
public:
    // The format's vocabulary.
    static constexpr int16_t DCTS_CMD_ID_VERSION = 1;
    static constexpr int16_t DCTS_CMD_ID_TITLE = 2;
    static constexpr int16_t DCTS_CMD_ID_AUTHOR = 3;
    static constexpr int16_t DCTS_CMD_ID_YEAR = 4;
    static constexpr int16_t DCTS_CMD_ID_MONTH = 5;
    static constexpr int16_t DCTS_CMD_ID_DAY = 6;
    static constexpr int16_t DCTS_CMD_ID_GENDER = 7;
    static constexpr int16_t DCTS_CMD_ID_PUBLISHER = 8;
    static constexpr int16_t DCTS_CMD_ID_VENDOR = 9;
    static constexpr int16_t DCTS_CMD_ID_CONTENT_ID = 10;
    static constexpr int16_t DCTS_CMD_ID_FILE_LENGTH = 11;
    static constexpr int16_t DCTS_CMD_ID_FIXED_LEN = 12;
    static constexpr int16_t DCTS_CMD_ID_REF_CONTENT = 129;
    static constexpr int16_t DCTS_CMD_ID_COVER_PAGE = 130;
    static constexpr int16_t DCTS_CMD_ID_CHAP_OFF = 131;
    static constexpr int16_t DCTS_CMD_ID_CHAP_STR = 132;
    static constexpr int16_t DCTS_CMD_ID_PAGE_OFFSET = 135;
    static constexpr int16_t DCTS_CMD_ID_LICENSE_KEY = 241;
    static constexpr uint32_t BASE_REFN_COVER = 0x1000;
    static constexpr uint32_t BASE_REFN_CONTENT = 0x2000;
    static constexpr uint32_t BASE_REFN_CHAP_OFF = 0x3000;
    static constexpr uint32_t BASE_REFN_CHAP_STR = 0x4000;
    static constexpr uint32_t BASE_REFN_PAGE_OFFSET = 0x7000;
    static constexpr uint8_t UMD_DCTS_HEAD_LEN = 5;
    static constexpr uint8_t UMD_DCTD_HEAD_LEN = 9;
    static constexpr uint8_t VER_PKG_LEN = 3;
    static constexpr int32_t UMD_SEGMENT_LENGTH = 32768;
    static constexpr int32_t A_32K_BYTE = 32768;
    static constexpr int32_t UMD_LICENSEKEY_LEN = 16;
    static constexpr int32_t UMD_MAX_BOOKMARK_STR_LEN = 40;
    static constexpr int32_t UMD_FREE_PGK_SEED_MIN = 1024;
    static constexpr int32_t UMD_FREE_CID_MIN = 100000000;
    static constexpr uint8_t UMD_PLATFORM_ID_NONE = 0;
    static constexpr uint8_t UMD_PLATFORM_ID_S60 = 1;
    static constexpr uint8_t UMD_PLATFORM_ID_SP = 5;
    static constexpr uint8_t S60_FONT_SIZE_SMALL = 12;
    static constexpr uint8_t S60_FONT_SIZE_BIG = 16;
    static constexpr uint8_t SP_FONT_SIZE_MIN = 6;
    static constexpr uint8_t SP_FONT_SIZE_MAX = 16;
    static constexpr uint8_t SP_FONT_SIZE_10 = 10;
    static constexpr uint8_t ACTUAL_WIDTH_S60_HORI = 204;
    static constexpr uint8_t ACTUAL_WIDTH_S60_VERT = 172;
    static constexpr uint8_t ACTUAL_WIDTH_SP = 166;
    static constexpr int32_t FIXED_LINE_PER_PAGE_S60 = 50;
    static constexpr int32_t FIXED_LINE_PER_PAGE_SP = 25;
    static constexpr int32_t BYTE_LEN = 1;
    static constexpr int32_t SHORT_LEN = 2;
    static constexpr int32_t INT_LEN = 4;

    // The largest cover picture a file carries.
    static constexpr int kMaxCoverBytes = 80000;
    // The most bytes one content block may inflate to.
    static constexpr int kInflateCapacity = 32868;
    // Characters per HTML page of the export.
    static constexpr int kHtmlPieceLength = 70000;

    CUMDFileManager();
    CUMDFileManager(const CUMDFileManager&) = default;
    CUMDFileManager& operator=(const CUMDFileManager&) = default;

    bool setBookName(const std::wstring& title);
    // Sets title and author and loads the cover (an empty path: no cover).
    // False, after a message, when the cover cannot be read or is larger than
    // kMaxCoverBytes.
    bool setInfo(const std::wstring& title, const std::wstring& author,
                 const std::wstring& coverPath);
    bool AddCharpter(const std::wstring& title, const std::wstring& text);
    int ClearCharpter();
    // Writes the book to `path`: 1 when the file was written; 0 when there is
    // no chapter or the file could not be built, created or written (nothing
    // is left at the path then).
    int Make(const std::wstring& path);

    // Loads a book into the chapters. False for a file that is missing, does
    // not start with the magic, or is damaged (a record running past the data,
    // a block that does not inflate, chapter offsets out of order, less text
    // than the file declares); the chapters are then empty.
    bool Read(const std::wstring& path);
    // Writes every chapter as UTF-16LE pages `<folder>\<number>.htm` of at most
    // 70000 characters, advancing `number`, and appends to `titles` each
    // page's title (" k" behind pieces after the first) and "|" while fewer
    // than `budget` title characters were counted. The chapters, the cover and
    // the offsets are released. 1, or 0 (after a message) when a page could
    // not be written; the pages before it stay.
    int SaveAsHtmlFile(const std::wstring& folder, int& number, std::wstring& titles, int budget);

    // Every occurrence of `from` replaced by `to`: the first searches again
    // from the start after each replacement, the second continues behind it.
    static std::wstring& replace_all(std::wstring& str, const std::wstring& from,
                                     const std::wstring& to);
    static std::wstring& replace_all_distinct(std::wstring& str, const std::wstring& from,
                                              const std::wstring& to);

    const std::wstring& Title() const { return m_title; }
    const std::wstring& Author() const { return m_author; }
    const std::wstring& Year() const { return m_year; }
    const std::wstring& Month() const { return m_month; }
    const std::wstring& Day() const { return m_day; }
    const std::wstring& Gender() const { return m_gender; }
    const std::wstring& Publisher() const { return m_publisher; }
    const std::wstring& Vendor() const { return m_vendor; }
    const CObjectVector<CUMDChapter>& Chapters() const { return m_chapters; }
    const std::vector<unsigned char>& Cover() const { return m_cover; }
    uint32_t FileLength() const { return m_fileLength; }
    uint32_t ContentId() const { return m_contentId; }
    uint16_t Seed() const { return m_seed; }

protected:
    // Writer steps.
    bool Initialize();
    // Tells the user of the title, author and chapter titles the file cannot
    // hold whole.
    void TellCutTitles() const;
    bool Prepare();
    void WriteSection(int16_t id, uint8_t flag, uint8_t payloadLength, CMByteOutputStream& out);
    void WriteAdditional(int16_t sectionId, uint32_t reference, uint32_t payloadLength,
                         CMByteOutputStream& out);
    void WritePageOffset(uint8_t fontSize, uint8_t screenWidth, const std::vector<uint32_t>& table,
                         CMByteOutputStream& out, uint8_t platform);
    void WriteTextSection(int16_t id, const std::wstring& text, CMByteOutputStream& out);
    int Deflate(const unsigned char* input, std::vector<unsigned char>& output, int inputLength,
                int& outputLength);
    void zerr(int code);
    static std::wstring wstringReplace(const std::wstring& text, wchar_t from, wchar_t to);

    // Reader steps. False for a payload that does not hold what its
    // identifier needs.
    bool ReadSection(int16_t id, uint8_t flag, uint8_t payloadLength, CMByteInputStream& in);
    bool ReadAdditional(int16_t sectionId, uint32_t reference, int payloadLength,
                        CMByteInputStream& in);
    // 0 with the inflated bytes (at most kInflateCapacity) appended to
    // `output`, or a zlib error with `output` as it was.
    int Inflate(std::span<const unsigned char> block, std::vector<unsigned char>& output,
                int& outputLength);

    // Page tables of the book text the chapters make (as the writer stores
    // it); Make lays out its five tables while it packs the blocks instead.
    bool GetPageOffsetS60(uint8_t fontSize, uint32_t textWidth, std::vector<uint32_t>& table);
    bool GetPageOffsetSP(uint8_t fontSize, uint32_t textWidth, std::vector<uint32_t>& table);
    void GetWidthData_S60();
    void GetWidthData_SP();
    int CharWidth_S60(const std::wstring& character, uint8_t fontSize);
    // The width of every code unit at a font size of a platform (loading that
    // platform's width files when needed); empty for a font size the platform
    // does not have.
    std::vector<uint8_t> UnitWidths(uint8_t platform, uint8_t fontSize);

    uint32_t m_currentRef = 0;
    std::wstring m_title;
    std::wstring m_author;
    std::wstring m_year;
    std::wstring m_month;
    std::wstring m_day;
    std::wstring m_gender;
    std::wstring m_publisher;
    std::wstring m_vendor;
    CObjectVector<CUMDChapter> m_chapters;
    std::vector<uint32_t> m_chapterOffsets;
    uint32_t m_fileLength = 0;
    uint32_t m_contentId = 0;
    uint16_t m_seed = 0;
    std::vector<unsigned char> m_cover;
    // The reader's content blocks: spans of the file being read, valid only
    // during Read (the blocks are not copied).
    std::vector<std::span<const unsigned char>> m_readBlocks;
    std::vector<uint32_t> m_blockRefs;
    CObjectVector<CUMDWidthRecord> m_widthS60;
    CObjectVector<CUMDWidthRecord> m_widthSP;

private:
    bool GetPageOffset(uint8_t platform, uint8_t fontSize, uint32_t textWidth,
                       std::vector<uint32_t>& table);
    void LoadWidthFile(const std::wstring& name, uint8_t fontSize,
                       CObjectVector<CUMDWidthRecord>& table);
    int LookUpWidth(uint8_t platform, uint8_t fontSize, char16_t unit) const;
    // Inflates the read blocks and decodes each chapter's text; false when
    // the text is damaged or shorter than the file says.
    bool DecodeChapters();
};
