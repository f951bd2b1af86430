// CBookEngine::ImportJar: the chapters of a phone-reader JAR book as pages.
//
// A JAR is someone else's file. It is listed before anything is unpacked and
// refused whole when an entry would leave the work folder, is a link or a
// device, or is bigger than a chapter can be (a small archive that unpacks to
// gigabytes). Only chapter files become pages: numbered files without an
// extension and ".txt"/".mb" files, each once, in natural name order; the
// reader's index, language and readme files, its classes, icons and manifest
// give none. A file that 7za cannot read is told to the user, as is a refusal.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/archive/ArchiveListing.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "kiln/DealFunctionLib.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/process/ConsoleRunner.h"

namespace fs = std::filesystem;

namespace
{

constexpr unsigned long long kMaxJarEntryBytes = 32ull * 1024 * 1024;
constexpr unsigned long long kMaxJarTotalBytes = 256ull * 1024 * 1024;
constexpr size_t kJarPageChars = 50000;

// The unpacked sizes that 7za's technical listing gives, one per entry.
std::vector<unsigned long long> ListedSizes(const std::string& listing)
{
    std::vector<unsigned long long> sizes;
    const size_t body = listing.find("\n----------");
    if (body == std::string::npos)
        return sizes;
    size_t start = body + 1;
    while (start < listing.size())
    {
        size_t end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string_view line(listing.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.rfind("Size = ", 0) == 0)
            sizes.push_back(std::strtoull(std::string(line.substr(7)).c_str(), nullptr, 10));
        start = end + 1;
    }
    return sizes;
}

bool IsChapterFile(const std::wstring& name)
{
    if (!name.empty() && std::all_of(name.begin(), name.end(), iswdigit))
        return true;
    return plat::HasExtension(name, L"txt") || plat::HasExtension(name, L"mb");
}

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

} // namespace

int CBookEngine::ImportJar(std::vector<std::wstring>& titles, const std::wstring& path,
                           int* nextPage)
{
    int title = m_app.m_nEntryCount + 1;
    const fs::path work = Resolve(L"jar_temp");
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    const std::string source = Resolve(path).string();

    plat::ProcessSpec list;
    list.program = "7za";
    list.args = {"l", "-slt", "-sccUTF-8", "--", source};
    list.workDir = work;
    list.errorOutput = plat::ErrorOutput::Discard;
    const plat::ConsoleResult listed = plat::RunAndCollect(list);
    std::vector<engine::archive::ListedEntry> entries;
    if (!listed.status.Succeeded() || !engine::archive::ParseListing(listed.Text(), &entries))
    {
        m_shell.ShowMessage(L"无法解开 JAR 文件“" + path + L"”：文件已损坏或不是 JAR 文件。没有导入。");
        return 1;
    }
    for (const auto& entry : entries)
        if (auto refusal = engine::archive::EntryRefusal(entry))
        {
            m_shell.ShowMessage(L"JAR 文件“" + path + L"”含有不安全的内容，没有导入：" +
                                *refusal);
            return 1;
        }
    unsigned long long total = 0;
    for (unsigned long long size : ListedSizes(listed.Text()))
    {
        total += size;
        if (size > kMaxJarEntryBytes || total > kMaxJarTotalBytes)
        {
            m_shell.ShowMessage(L"JAR 文件“" + path +
                                L"”解压后过大（单个文件超过 32 MB 或合计超过 256 MB），没有导入。");
            return 1;
        }
    }

    plat::ProcessSpec unpack;
    unpack.program = "7za";
    unpack.args = {"x", "-y", "-sccUTF-8", "-o" + work.string(), "--", source};
    unpack.workDir = work;
    plat::RunAndCollect(unpack);

    // Every regular file once (links are not followed), by its path below the
    // work folder.
    std::vector<std::wstring> chapters;
    for (fs::recursive_directory_iterator it(work, fs::directory_options::none, ec), end;
         !ec && it != end; it.increment(ec))
    {
        std::error_code e;
        if (!fs::is_regular_file(it->symlink_status(e)))
            continue;
        const std::wstring relative =
            plat::FromFsPath(it->path().lexically_relative(work).generic_string());
        if (IsChapterFile(plat::FileName(relative)))
            chapters.push_back(relative);
    }
    std::sort(chapters.begin(), chapters.end(), importers::NaturalLess);

    int encoding = -1;
    for (const std::wstring& relative : chapters)
    {
        if (relative.find(L"index") != std::wstring::npos)
            continue;
        const std::wstring lower = Lower(relative);
        if (lower.find(L"lang") != std::wstring::npos ||
            lower.find(L"readme.txt") != std::wstring::npos)
            continue;
        const std::wstring file = plat::FromFsPath(work) + L"/" + relative;
        if (encoding < 0)
        {
            const std::uint32_t size = GetFileLength(file);
            if (lower.find(L"content/txt") != std::wstring::npos || size < 30)
                encoding = kEncodingUtf16Le;
            else
            {
                std::string head(30, '\0');
                std::ifstream in(plat::ToFsPath(file), std::ios::binary);
                in.read(head.data(), 30);
                CDealFunctionLib detector;
                encoding = detector.GetFileEncode(head.data(), static_cast<int>(in.gcount()));
                if (encoding == kEncodingAnsi)
                    encoding = kEncodingUtf16Le;
            }
        }
        std::wstring text;
        ReadPageText(&text, file, encoding, 0, 0, false);
        for (size_t at = 0; at < text.size(); at += kJarPageChars)
            WriteChapterPage(text.substr(at, kJarPageChars), titles, nextPage, &title);
    }
    return 1;
}
