#include "folivo/engine/makers/UmdJarFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <list>
#include <system_error>

#include "folivo/engine/Redirect.h"
#include "folivo/engine/ShellServices.h"
#include "platform/codepage/CodePage.h"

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

void TrimBlanks(std::wstring& text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
}

std::wstring NameStem(const std::wstring& fileName)
{
    const size_t dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return fileName;
    return fileName.substr(0, dot);
}

bool AddToZip(const fs::path& archive, const fs::path& folder, const std::vector<std::string>& names)
{
    plat::ProcessSpec spec;
    spec.program = "7za";
    spec.args = {"a", "-tzip", "-y", "-bd", "--", archive.string()};
    spec.args.insert(spec.args.end(), names.begin(), names.end());
    spec.workDir = folder;
    std::list<std::wstring> lines; // only how 7za ended counts
    CRedirect runner;
    runner.SetCommand(spec);
    runner.setResultList(&lines);
    std::error_code ec;
    return fs::is_directory(folder, ec) && runner.RunNoThread().Succeeded() &&
           fs::is_regular_file(archive, ec);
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
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out)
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
