// Import of a phone-reader JAR book (see JarImport.h).
//
// A JAR is someone else's file. It is listed before anything is unpacked and
// refused whole when an entry would leave the work folder, is a link or a
// device, or is bigger than a chapter can be (a small archive that unpacks to
// gigabytes). Only chapter files become pages: numbered files without an
// extension and ".txt"/".mb" files, each once, in natural name order; the
// reader's index, language and readme files, its classes, icons and manifest
// give none. A file that 7za cannot read or unpack whole is told to the user,
// as is a refusal; nothing of it is imported then.
#include "folivo/engine/importers/JarImport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/UserMessages.h"
#include "folivo/engine/archive/ArchiveUnpack.h"
#include "folivo/engine/archive/ArchiverProgram.h"
#include "folivo/engine/importers/ChapterPages.h"
#include "folivo/engine/importers/ImportUtil.h"
#include "kiln/DealFunctionLib.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

// A phone book's chapters are small: 32 MB for one file and 256 MB in all
// are far beyond any real one.
const engine::archive::UnpackLimits kJarLimits = []
{
    engine::archive::UnpackLimits limits;
    limits.maxEntryBytes = 32ull * 1024 * 1024;
    limits.maxBytes = 256ull * 1024 * 1024;
    return limits;
}();
constexpr size_t kJarPageChars = 50000;

bool IsChapterFile(const std::wstring& name)
{
    if (!name.empty() && std::all_of(name.begin(), name.end(), iswdigit))
        return true;
    return plat::HasExtension(name, L"txt") || plat::HasExtension(name, L"mb");
}

} // namespace

namespace importers
{

CJarImport::CJarImport(std::wstring programDir, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_messages(messages)
{
}

bool CJarImport::Import(std::vector<std::wstring>& titles, const std::wstring& path,
                        int& pageNumber, int titleNumber)
{
    int title = titleNumber;
    const fs::path work = engine::InDir(m_programDir, L"jar_temp");
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    const std::string source = engine::InDir(m_programDir, path).string();

    const std::string archiver = engine::archive::ArchiverProgram();
    std::vector<engine::archive::ListedEntry> entries;
    if (!engine::archive::ListArchive(archiver, source, work, &entries))
    {
        m_messages.ShowMessage(L"无法解开 JAR 文件“" + path +
                               L"”：文件已损坏或不是 JAR 文件。没有导入。");
        return false;
    }
    if (auto refusal =
            engine::archive::UnpackRefusal(entries, fs::file_size(source, ec), work, kJarLimits))
    {
        m_messages.ShowMessage(L"JAR 文件“" + path + L"”" + *refusal + L"，没有导入。");
        return false;
    }

    // A failed or partial unpack (a bad CRC, a cut file) imports nothing: a
    // chapter cut short would pass for the whole book.
    plat::ConsoleResult run;
    const engine::archive::UnpackFault fault =
        engine::archive::UnpackListed(archiver, source, work, work, entries, {}, {}, &run);
    if (fault != engine::archive::UnpackFault::None)
    {
        fs::remove_all(work, ec);
        fs::create_directories(work, ec);
        m_messages.ShowMessage(fault == engine::archive::UnpackFault::RunFailed
                                   ? L"无法解开 JAR 文件“" + path + L"”：" +
                                         engine::archive::ArchiverFailure(run) + L"。没有导入。"
                                   : L"JAR 文件“" + path + L"”解压出的内容与清单不符，没有导入。");
        return false;
    }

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
    std::sort(chapters.begin(), chapters.end(), NaturalLess);

    ChapterPageWriter pages(engine::InDir(m_programDir, L"current_data"));
    int encoding = -1;
    for (const std::wstring& relative : chapters)
    {
        if (relative.find(L"index") != std::wstring::npos)
            continue;
        const std::wstring lower = plat::Lower(relative);
        if (lower.find(L"lang") != std::wstring::npos ||
            lower.find(L"readme.txt") != std::wstring::npos)
            continue;
        const std::wstring file = plat::FromFsPath(work) + L"/" + relative;
        if (encoding < 0)
        {
            std::error_code sizeError;
            const std::uintmax_t size = fs::file_size(plat::ToFsPath(file), sizeError);
            if (lower.find(L"content/txt") != std::wstring::npos || sizeError || size < 30)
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
        engine::ReadPageText(&text, plat::ToFsPath(file), encoding, 0, 0, nullptr);
        for (size_t at = 0; at < text.size(); at += kJarPageChars)
            pages.Write(std::wstring_view(text).substr(at, kJarPageChars), titles, &pageNumber,
                        &title);
    }
    return true;
}

} // namespace importers
