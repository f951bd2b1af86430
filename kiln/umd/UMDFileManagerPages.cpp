// The page tables of CUMDFileManager: character widths from the width files of
// the FontWidthData folder, and the book text cut into lines and pages the way
// a phone of each platform lays it out (CUmdPageLayout).
#include "kiln/umd/UMDFileManager.h"

#include "kiln/umd/UmdBlockPacker.h"
#include "kiln/umd/UmdBookText.h"
#include "kiln/umd/UmdEnvironment.h"
#include "kiln/umd/UmdPageLayout.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace
{
// Width files are small; a longer one is read only this far.
constexpr size_t kMaxWidthFileBytes = 50000;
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

std::vector<uint8_t> CUMDFileManager::UnitWidths(uint8_t platform, uint8_t fontSize)
{
    if (platform == UMD_PLATFORM_ID_S60)
    {
        if (fontSize != S60_FONT_SIZE_BIG && fontSize != S60_FONT_SIZE_SMALL)
            return {};
        GetWidthData_S60();
    }
    else
    {
        if (fontSize < SP_FONT_SIZE_MIN || fontSize > SP_FONT_SIZE_MAX)
            return {};
        GetWidthData_SP();
    }
    // Every code unit's width in one table: the records are applied last to
    // first, so the first record that holds a unit wins, as in LookUpWidth.
    std::vector<uint8_t> widths(0x10000, fontSize);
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
                widths[u] = r.m_widths[0];
            else
                widths[u] = index < static_cast<uint32_t>(r.m_count) ? r.m_widths[index] : fontSize;
        }
    }
    return widths;
}

bool CUMDFileManager::GetPageOffset(uint8_t platform, uint8_t fontSize, uint32_t textWidth,
                                    std::vector<uint32_t>& table)
{
    table.clear();
    const std::vector<uint8_t> widths = UnitWidths(platform, fontSize);
    if (widths.empty())
        return false;
    const CUmdUnitWidths units(widths);
    CUmdPageLayout layout(units, textWidth,
                          platform == UMD_PLATFORM_ID_S60 ? FIXED_LINE_PER_PAGE_S60
                                                          : FIXED_LINE_PER_PAGE_SP);
    CUmdBookText text(m_chapters);
    std::vector<char16_t> piece(CUmdBlockPacker::kUnitsPerBlock);
    while (const size_t n = text.Read(piece.data(), piece.size()))
        layout.Feed(piece.data(), n);
    // S60 phones count bytes of the UTF-16 text, SP phones code units.
    table = layout.Finish(platform == UMD_PLATFORM_ID_S60 ? 2 : 1);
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
