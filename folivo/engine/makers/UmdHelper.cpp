/*
 * Turns the page list into UMD files by running pages as plain-text jobs and handing the text to
 * one CUMDFileManager. PackUmdVolumes loops over MakeUmdVolumes, which writes one file per pass;
 * the page list, the volume number and the cut-off text in carry hold the state between passes. A
 * single book goes through temp.umd to its target inside that pass. Volumes gather in umd_temp
 * and, after the loop, are zipped through temp.zip. The page processor is closed only once the
 * passes are over.
 */
#include "folivo/engine/makers/UmdHelper.h"

#include <algorithm>
#include <filesystem>

#include "folivo/engine/AppState.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/makers/BookReadme.h"
#include "folivo/engine/makers/UmdJarFiles.h"
#include "folivo/engine/page/PageJob.h"
#include "kiln/umd/UMDFileManager.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

constexpr wchar_t kWorkFolder[] = L"umd_temp";

// The made file's name without its folder ("\" or "/" separated).
std::wstring BaseName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

bool CUmdHelper::PackUmdVolumes(std::wstring& madeFile, const std::wstring& bookName,
                                const std::wstring& author, std::list<std::wstring>& pages,
                                const std::wstring* coverPath)
{
    CAppState& app = m_app;
    IShellServices& shell = m_shell;
    CUMDFileManager book;
    if (!book.setInfo(bookName, author, coverPath ? *coverPath : std::wstring()))
        return false;

    const int volumeCount = app.m_nVolumeCount;
    const fs::path work = plat::ToFsPath(m_programDir) / "umd_temp";
    // Emptied first: volumes that another make left there must not be packed.
    if (volumeCount != 1 && !jarumd::ResetFolder(work))
    {
        shell.ShowMessage(L"无法创建临时文件夹 umd_temp");
        m_pages.ClosePageProcessor();
        return false;
    }

    int volume = 0;
    std::wstring carry;
    bool made = true;
    while (true)
    {
        carry = plat::Trim(carry);
        // Text still in carry after the last planned volume gets a further volume instead of being
        // dropped. A single book never cuts, so its carry stays empty and one pass is enough.
        if (volume >= volumeCount && carry.empty())
            break;
        if (volumeCount != 1)
            book.setBookName(bookName + L"_" + std::to_wstring(volume + 1));
        if (MakeUmdVolumes(pages, &book, madeFile, &volume, carry) == 0)
        {
            pages.clear();
            made = false;
            break;
        }
        // Bounds the extra volumes: with 3 planned, the loop ends once volume 14 is made. The
        // continuation marker adds 11 characters to the carried text, so with a share of 11 or
        // less carry would not shrink and the loop would not end by itself.
        if (volume > volumeCount + 10)
            break;
    }

    const std::wstring& fileName = app.m_book.m_strFileName;
    if (made && volumeCount != 1 && fileName.find(L'.') != std::wstring::npos)
    {
        std::wstring uploader = m_uploader;
        uploader = plat::Trim(uploader);
        if (uploader.empty())
            uploader = L"Quillnest网友";
        // Written before FilesIn lists the folder below, so that the readme goes into the zip with
        // the volumes.
        makers::WriteBookReadme(work / "Readme.txt", bookName, author, uploader,
                                app.m_book.m_strRemark);
        const std::wstring zipName = jarumd::NameStem(fileName) + L".zip";
        const fs::path temp = plat::ToFsPath(m_programDir) / "temp.zip";
        std::error_code ec;
        fs::remove(temp, ec);
        const fs::path target =
            engine::InDir(m_programDir, plat::JoinPath(app.m_book.m_strSavePath, zipName));
        // The target is touched only after the zip was packed. The volumes in umd_temp are removed
        // only on success, while temp.zip goes either way.
        made = engine::archive::PackZip(temp, work, jarumd::FilesIn(work)) &&
               jarumd::PlaceFiles({{target, temp}}, shell);
        fs::remove(temp, ec);
        if (made)
            fs::remove_all(work, ec);
        else
            shell.ShowMessage(L"UMD分册打包失败：" + zipName);
    }
    m_pages.ClosePageProcessor();
    return made;
}

int CUmdHelper::MakeUmdVolumes(std::list<std::wstring>& pages, CUMDFileManager* book,
                               std::wstring& madeFile, int* volume, std::wstring& carry)
{
    CAppState& app = m_app;
    const bool volumes = app.m_nVolumeCount != 1;
    // The share of one volume in characters: 1000 characters over 3 volumes give 333. It stays 0
    // for a single book, where the cut below is never reached.
    const size_t quota =
        volumes && app.m_nVolumeCount > 0
            ? static_cast<size_t>(std::max(0, app.m_nCharCount / app.m_nVolumeCount))
            : 0;
    // One more than the entries to take, so the break at n - 1 ends the loop before front() meets
    // an empty list. Two pages and no carry give 3: passes 0 and 1 take the pages, pass 2 stops.
    const size_t n = pages.size() + 1 + (carry.empty() ? 0 : 1);
    size_t total = 0;
    bool full = false;
    for (size_t i = 0; i < n; ++i)
    {
        if (i == n - 1 || full)
            break;
        std::wstring text;
        std::wstring title;
        if (i == 0 && !carry.empty())
        {
            // The swap empties carry, so after this it is filled again only if this volume is cut
            // as well.
            text.swap(carry);
            title = L"+-->接上一册";
        }
        else
        {
            const std::vector<std::wstring> pieces = plat::SplitNonEmpty(pages.front(), L"|");
            pages.pop_front();
            if (pieces.size() < 2)
                continue;
            title = pieces[0];
            text = m_pages.RunPageJob(pagejob::PlainText{pieces[1]}).text;
        }
        // With a share of 333, 300 characters used and a chapter of 100, fit is 33: these stay
        // here and the other 67 go to carry behind the marker. A chapter that fills the share
        // exactly also ends the volume.
        if (volumes && total + text.size() >= quota)
        {
            const size_t fit = std::min(quota > total ? quota - total : 0, text.size());
            carry = L"+-->[接上一册]\n" + text.substr(fit);
            text = text.substr(0, fit) + L"\n  [继续下一册]-->";
            full = true;
        }
        else
            total += text.size();
        book->AddCharpter(title, text);
    }

    // Advanced before the name is built, so files count from _1 and agree with the book name,
    // which the caller set with volume + 1.
    ++*volume;
    const fs::path appDir = plat::ToFsPath(m_programDir);
    fs::path path;
    if (volumes)
    {
        std::wstring stem = jarumd::NameStem(BaseName(madeFile));
        if (!plat::IsPlainFileName(stem))
            stem = L"book";
        path = appDir / kWorkFolder / plat::WideToUtf8(stem + L"_" + std::to_wstring(*volume) + L".umd");
    }
    else
        path = appDir / "temp.umd";
    int result = book->Make(plat::Utf8ToWide(path.string()));
    // The same book object writes the next volume, which would otherwise repeat these chapters.
    book->ClearCharpter();
    if (result == 0)
        m_shell.ShowMessage(L"UMD电子书制作失败：" + plat::Utf8ToWide(path.filename().string()) +
                                     L"（没有章节内容，或文件无法写入）");
    else if (!volumes)
    {
        const fs::path target = engine::InDir(m_programDir, madeFile);
        // A failed placing becomes result 0, so the caller sees a failed make. PlaceFiles has
        // already told the user.
        if (!jarumd::PlaceFiles({{target, path}}, m_shell))
            result = 0;
        std::error_code ec;
        fs::remove(path, ec);
    }
    return result;
}
