/*
 * Puts the page jobs' text and bytes on disk. Text is first encoded, then goes through the same
 * helper as raw bytes, which makes missing parent folders before writing. Whole-file writes and
 * appends follow different rules for the byte-order mark.
 */
#include "folivo/engine/page/PageHost.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/Path.h"
#include "platform/fs/WriteAll.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{

std::string Encode(const std::wstring& text, int encoding, bool mark)
{
    switch (encoding)
    {
    case kPageEncodingUtf16Le:
        return (mark ? std::string("\xFF\xFE") : std::string()) + plat::WideToUtf16Bytes(text);
    case kPageEncodingUtf8:
        return (mark ? std::string("\xEF\xBB\xBF") : std::string()) + plat::WideToUtf8(text);
    // Any other encoding number is written in the ANSI code page, where `mark` has no effect.
    default:
        return plat::WideToMultiByte(text, plat::kCodePageAnsi);
    }
}

bool WriteBytes(const std::wstring& path, const std::string& bytes, bool append)
{
    std::filesystem::path file = plat::ToFsPath(path);
    std::error_code ec;
    // An error here is not returned; the result of the write below is what the caller sees.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    return plat::WriteFileBytes(file, bytes, append);
}

} // namespace

bool CPageHost::WriteFileBytes(const std::string& bytes, const std::wstring& path)
{
    return WriteBytes(path, bytes, false);
}

CDefaultPageHost::CDefaultPageHost(std::wstring appDir) : m_appDir(std::move(appDir))
{
    if (m_appDir.empty())
        m_appDir = plat::FromFsPath(plat::ProgramDir());
    // Stops at one character, so the root "/" survives; "/opt/app//" becomes "/opt/app".
    while (m_appDir.size() > 1 && (m_appDir.back() == L'/' || m_appDir.back() == L'\\'))
        m_appDir.pop_back();
}

long long CDefaultPageHost::NextUniqueNumber()
{
    // The counter separates calls within the same second: at time 1000 the first two give 1000 and
    // 1001.
    return static_cast<long long>(std::time(nullptr)) + m_counter.fetch_add(1);
}

bool CDefaultPageHost::WriteTextFile(const std::wstring& text, const std::wstring& path,
                                     int encoding)
{
    // UTF-8 files written whole get no mark, unlike those started by AppendTextFile.
    return WriteBytes(path, Encode(text, encoding, encoding == kPageEncodingUtf16Le), false);
}

bool CDefaultPageHost::AppendTextFile(const std::wstring& text, const std::wstring& path,
                                      int encoding, int mode)
{
    if (mode != 1)
        return false; // the page jobs only append at the end
    std::error_code ec;
    auto file = plat::ToFsPath(path);
    // Only a missing or empty file gets the mark, so later appends do not put one in the middle of
    // the text.
    bool empty = !std::filesystem::exists(file, ec) || std::filesystem::file_size(file, ec) == 0;
    return WriteBytes(path, Encode(text, encoding, empty && encoding != kPageEncodingAnsi), true);
}
