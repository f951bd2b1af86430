#include "folivo/engine/makers/UmdJarFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "folivo/engine/ShellServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/text/TextParts.h"
#include "platform/fs/WriteAll.h"

namespace fs = std::filesystem;

namespace jarumd
{

bool ResetFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

std::wstring NameStem(const std::wstring& fileName)
{
    const size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return fileName;
    return fileName.substr(0, dot);
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool PlaceFiles(const std::vector<std::pair<fs::path, fs::path>>& files, IShellServices& shell)
{
    std::vector<fs::path> parts;
    auto dropParts = [&parts]
    {
        std::error_code ignored;
        for (const fs::path& part : parts)
            fs::remove(part, ignored);
    };
    for (const auto& [target, source] : files)
    {
        fs::path part = target;
        part += ".part";
        std::error_code ec;
        fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
        if (ec)
        {
            fs::remove(part, ec);
            dropParts();
            shell.ShowMessage(L"无法写入文件 " + plat::Utf8ToWide(target.string()) + L"：" +
                              plat::Utf8ToWide(ec.message()));
            return false;
        }
        parts.push_back(part);
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::error_code ec;
        fs::rename(parts[i], files[i].first, ec);
        if (ec)
        {
            dropParts();
            shell.ShowMessage(L"无法写入文件 " + plat::Utf8ToWide(files[i].first.string()) + L"：" +
                              plat::Utf8ToWide(ec.message()));
            return false;
        }
    }
    return true;
}

bool WriteFileBytes(const fs::path& file, const std::string& bytes, IShellServices& shell)
{
    if (plat::WriteFileBytes(file, bytes))
        return true;
    shell.ShowMessage(L"无法写入文件 " + plat::Utf8ToWide(file.string()));
    return false;
}

std::wstring NowText()
{
    wchar_t text[64] = L"";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wcsftime(text, sizeof text / sizeof text[0], L"%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace jarumd
