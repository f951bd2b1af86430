#include "folivo/engine/makers/UmdJarFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "folivo/engine/ShellServices.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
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

namespace
{

// Puts files[i..] in place. Each file's copy is made inside the replacement
// of the file before it, so every copy exists before the first target is
// replaced: a copy that fails leaves all targets as they were. `failed` and
// `failure` name the file whose step failed.
bool PlaceFrom(const std::vector<std::pair<fs::path, fs::path>>& files, size_t i, size_t* failed,
               std::error_code* failure)
{
    if (i == files.size())
        return true;
    // Named references, not a structured binding: the lambda below uses them,
    // and clang before 16 refuses to capture a binding.
    const fs::path& target = files[i].first;
    const fs::path& source = files[i].second;
    bool named = false; // a step inside named its file already
    std::error_code ec;
    const bool placed = plat::ReplaceFileMadeAt(
        target,
        [&](const fs::path& temp)
        {
            std::error_code copyError;
            fs::copy_file(source, temp, fs::copy_options::overwrite_existing, copyError);
            if (copyError)
            {
                *failed = i;
                *failure = copyError;
                named = true;
                return false;
            }
            named = !PlaceFrom(files, i + 1, failed, failure);
            return !named;
        },
        &ec);
    if (!placed && !named)
    {
        *failed = i;
        *failure = ec;
    }
    return placed;
}

} // namespace

bool PlaceFiles(const std::vector<std::pair<fs::path, fs::path>>& files, IShellServices& shell)
{
    size_t failed = 0;
    std::error_code failure;
    if (PlaceFrom(files, 0, &failed, &failure))
        return true;
    shell.ShowMessage(L"无法写入文件 " + plat::Utf8ToWide(files[failed].first.string()) + L"：" +
                      plat::Utf8ToWide(failure.message()));
    return false;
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
