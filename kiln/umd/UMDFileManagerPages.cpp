// The page tables of CUMDFileManager: character widths from the width files of
// the FontWidthData folder, and the book text cut into lines and pages the way
// a phone of each platform lays it out.
#include "kiln/umd/UMDFileManager.h"

#include "kiln/umd/UmdEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
// Width files are small; a longer one is read only this far.
constexpr size_t kMaxWidthFileBytes = 50000;
constexpr char16_t kParagraphEnd = 0x2029;
constexpr char16_t kIdeographicSpace = 0x3000;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}
} // namespace

void CUMDFileManager::LoadWidthFile(const std::wstring& name, uint8_t fontSize,
                                    CObjectVector<CUMDWidthRecord>& table)
{
    const std::filesystem::path path = CUmdEnvironment::WidthDataFolder() / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    std::vector<unsigned char> bytes(kMaxWidthFileBytes + 1);
    size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // Files past the limit are read to one byte short of it.
    if (n > kMaxWidthFileBytes)
        n = kMaxWidthFileBytes - 1;

    CMByteInputStream in(bytes.data(), static_cast<int>(n));
    while (in.Position() < in.Size())
    {
        CUMDWidthRecord record;
        record.m_fontSize = fontSize;
        record.m_first = static_cast<uint16_t>(in.ReadUInt16LE());
        record.m_last = static_cast<uint16_t>(in.ReadUInt16LE());
        record.m_count = static_cast<int>(in.ReadUInt16LE());
        if (record.m_count == 0)
            continue;
        // Widths running past the data can only belong to a cut-off last
        // record.
        if (in.ReadBytes(record.m_widths, record.m_count) == 0)
            break;
        table.Add(record);
    }
}

void CUMDFileManager::GetWidthData_S60()
{
    if (!m_widthS60.IsEmpty())
        return;
    LoadWidthFile(L"S60CHS.S16.wdt", S60_FONT_SIZE_BIG, m_widthS60);
    LoadWidthFile(L"S60CHS.S12.wdt", S60_FONT_SIZE_SMALL, m_widthS60);
}

void CUMDFileManager::GetWidthData_SP()
{
    if (!m_widthSP.IsEmpty())
        return;
    for (int size = 6; size <= 15; size++)
        LoadWidthFile(L"sunfon." + std::to_wstring(size) + L".wdt", static_cast<uint8_t>(size),
                      m_widthSP);
}

int CUMDFileManager::LookUpWidth(uint8_t platform, uint8_t fontSize, char16_t unit) const
{
    const CObjectVector<CUMDWidthRecord>& table =
        platform == UMD_PLATFORM_ID_S60 ? m_widthS60 : m_widthSP;
    for (int i = 0; i < table.Size(); i++)
    {
        const CUMDWidthRecord& r = table[i];
        if (r.m_fontSize != fontSize || unit < r.m_first || unit > r.m_last)
            continue;
        if (r.m_count == 1)
            return r.m_widths[0];
        const int index = unit - r.m_first;
        // A record with fewer widths than its range has no width for the rest.
        return index < r.m_count ? r.m_widths[index] : fontSize;
    }
    return fontSize;
}

int CUMDFileManager::CharWidth_S60(const std::wstring& character, uint8_t fontSize)
{
    GetWidthData_S60();
    if (character.empty())
        return fontSize;
    // A character outside the BMP is looked up by its first code unit.
    const uint32_t c = static_cast<uint32_t>(character[0]);
    const char16_t unit = c > 0xFFFF ? static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10))
                                     : static_cast<char16_t>(c);
    return LookUpWidth(UMD_PLATFORM_ID_S60, fontSize, unit);
}

void CUMDFileManager::BuildWidthCache(uint8_t platform, uint8_t fontSize)
{
    // Every code unit's width in one table: the records are applied last to
    // first, so the first record that holds a unit wins, as in LookUpWidth.
    m_widthCache.assign(0x10000, fontSize);
    const CObjectVector<CUMDWidthRecord>& table =
        platform == UMD_PLATFORM_ID_S60 ? m_widthS60 : m_widthSP;
    for (int i = table.Size() - 1; i >= 0; i--)
    {
        const CUMDWidthRecord& r = table[i];
        if (r.m_fontSize != fontSize)
            continue;
        for (uint32_t u = r.m_first; u <= r.m_last; u++)
        {
            const uint32_t index = u - r.m_first;
            if (r.m_count == 1)
                m_widthCache[u] = r.m_widths[0];
            else
                m_widthCache[u] =
                    index < static_cast<uint32_t>(r.m_count) ? r.m_widths[index] : fontSize;
        }
    }
}

int CUMDFileManager::UnitWidth(size_t pos) const
{
    char16_t c = pos < m_bookText.size() ? m_bookText[pos] : 0;
    if (c == 0 || c == u'\t')
        c = kIdeographicSpace;
    else if (c == kParagraphEnd)
        return 0;
    // The second half of a surrogate pair belongs to the character the first
    // half measured, and so never starts a line of its own.
    else if (IsLowSurrogate(c) && pos > 0 && IsHighSurrogate(m_bookText[pos - 1]))
        return 0;
    return m_widthCache[c];
}

void CUMDFileManager::ParseOnePage(int pageIndex, uint8_t, uint32_t textWidth,
                                   CRecordVector<int>& pageStarts, uint8_t platform)
{
    const int lines =
        platform == UMD_PLATFORM_ID_S60 ? FIXED_LINE_PER_PAGE_S60 : FIXED_LINE_PER_PAGE_SP;
    const size_t end = m_bookText.size();
    const char16_t* text = m_bookText.data();
    const uint8_t* widths = m_widthCache.data();
    // UnitWidth, written out here: this loop runs once per character for each
    // of the five page tables.
    auto unitWidth = [&](size_t at, char16_t c) -> uint32_t
    {
        if (c == 0 || c == u'\t')
            c = kIdeographicSpace;
        else if (c == kParagraphEnd)
            return 0;
        else if (IsLowSurrogate(c) && at > 0 && IsHighSurrogate(text[at - 1]))
            return 0;
        return widths[c];
    };
    size_t pos = static_cast<size_t>(pageStarts[pageIndex]);
    for (int line = 0; line < lines; line++)
    {
        uint32_t width = 0;
        bool empty = true;
        for (;;)
        {
            const char16_t c = pos < end ? text[pos] : 0;
            const uint32_t w = unitWidth(pos, c);
            if (width + w > textWidth)
            {
                if (!empty)
                    break;
                // Wider than a whole line: it stands alone on one, or the
                // layout would never get past it.
                pos++;
                if (IsHighSurrogate(c) && pos < end && IsLowSurrogate(text[pos]))
                    pos++;
                break;
            }
            width += w;
            pos++;
            empty = false;
            if (c == kParagraphEnd)
                break;
        }
    }
    // Past the end the lines are filled with blanks; the last page ends at the
    // end of the text.
    pageStarts.Add(static_cast<int>(pos < end ? pos : end));
}

bool CUMDFileManager::GetPageOffset(uint8_t platform, uint8_t fontSize, uint32_t textWidth,
                                    std::vector<uint32_t>& table)
{
    table.clear();
    if (platform == UMD_PLATFORM_ID_S60)
    {
        if (fontSize != S60_FONT_SIZE_BIG && fontSize != S60_FONT_SIZE_SMALL)
            return false;
        GetWidthData_S60();
    }
    else
    {
        if (fontSize < SP_FONT_SIZE_MIN || fontSize > SP_FONT_SIZE_MAX)
            return false;
        GetWidthData_SP();
    }
    BuildWidthCache(platform, fontSize);

    CRecordVector<int> starts;
    starts.Add(0);
    const size_t end = m_bookText.size();
    while (static_cast<size_t>(starts.Back()) < end)
        ParseOnePage(starts.Size() - 1, fontSize, textWidth, starts, platform);

    // S60 phones count bytes of the UTF-16 text, SP phones code units.
    const uint32_t scale = platform == UMD_PLATFORM_ID_S60 ? 2 : 1;
    table.reserve(static_cast<size_t>(starts.Size()));
    for (int i = 0; i < starts.Size(); i++)
        table.push_back(static_cast<uint32_t>(starts[i]) * scale);
    return true;
}

bool CUMDFileManager::GetPageOffsetS60(uint8_t fontSize, uint32_t textWidth,
                                       std::vector<uint32_t>& table)
{
    return GetPageOffset(UMD_PLATFORM_ID_S60, fontSize, textWidth, table);
}

bool CUMDFileManager::GetPageOffsetSP(uint8_t fontSize, uint32_t textWidth,
                                      std::vector<uint32_t>& table)
{
    return GetPageOffset(UMD_PLATFORM_ID_SP, fontSize, textWidth, table);
}
