// CBookEngine: the blog book and the online-read package. Both are the pages
// rewritten in the staging folder blog (pictures in blog/images) and packed
// into blog.zip with 7za; every step is checked, and a package that was not
// made is never handed on.
#include <ctime>
#include <filesystem>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

bool CBookEngine::MakeBlog(std::list<std::wstring>& pages, bool numbered, bool online)
{
    bool made = false;
    try
    {
        const fs::path blog = Resolve(L"blog");
        const fs::path zip = Resolve(L"blog.zip");
        std::error_code ec;
        fs::remove(zip, ec);
        if (!makers::RemoveFolder(blog) || !fs::create_directories(blog / "images", ec))
        {
            SayFromMaker(L"博客工作目录无法建立，请检查程序目录是否可写。");
            pages.clear();
            ClosePageProcessor();
            return false;
        }
        int number = 1;
        std::wstring failed;
        CFetchWalk walk(*this); // the pictures of all pages share one budget
        while (!pages.empty())
        {
            const std::wstring line = pages.front();
            pages.pop_front();
            const size_t bar = line.find(L'|');
            if (bar == std::wstring::npos)
                continue;
            const size_t bar2 = line.find(L'|', bar + 1);
            const std::wstring title = line.substr(0, bar);
            const std::wstring page = line.substr(
                bar + 1, bar2 == std::wstring::npos ? std::wstring::npos : bar2 - bar - 1);
            std::wstring result;
            std::vector<DownloadItem> downloads;
            RunPageJob(page, L"0", title, kJobBlogPage, &result, number, &downloads);
            // A picture that cannot be fetched shows as missing; the page stays.
            FetchDownloads(downloads, PageFetchOptions(page));
            if (failed.empty() &&
                !fs::is_regular_file(blog / (std::to_string(number) + ".htm"), ec))
                failed = title;
            if (numbered)
                ++number;
        }
        if (!failed.empty())
        {
            SayFromMaker(L"章节“" + failed + L"”的页面没有写成，博客没有制作。");
            ClosePageProcessor();
            return false;
        }
        if (online)
        {
            std::list<std::wstring> none;
            BuildOnlineReadTasks(none);
        }

        plat::ProcessSpec spec;
        spec.program = "7za";
        spec.args = {"a", "-tzip", "-y", "-r", "--", zip.string(), "*"};
        spec.workDir = blog;
        std::list<std::wstring> lines;
        CRedirect runner;
        runner.SetCommand(spec);
        runner.setResultList(&lines);
        const bool packed = runner.RunNoThread().Succeeded() && fs::is_regular_file(zip, ec);
        if (!packed)
        {
            std::wstring output;
            for (const std::wstring& l : lines)
                output += l;
            SayFromMaker(L"博客打包失败。\r\n" + output);
            fs::remove(zip, ec);
        }
        else if (!online)
        {
            made = DeliverMadeFile(L"blog.zip", plat::JoinPath(m_app.m_book.m_strSavePath,
                                                               m_app.m_book.m_strFileName));
            fs::remove(zip, ec);
        }
        else
            made = true;
    }
    catch (...)
    {
        made = false;
    }
    ClosePageProcessor();
    return made;
}

bool CBookEngine::MakeOnlineReadPackage(std::wstring& name)
{
    if (!m_shell.FindCataloguePane())
        return false;
    std::list<std::wstring> pages;
    ProcessAllPages(pages, m_programDir + L"/current_data/", 0);
    if (!MakeBlog(pages, true, true))
        return false;

    const fs::path folder = Resolve(L"online_temp");
    std::error_code ec;
    fs::create_directories(folder, ec);
    wchar_t stamp[32] = L"";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::wcsftime(stamp, 32, L"%Y%m%d%H%M%S", &local);
    // A package of the same second may still wait for its upload: the new one
    // gets a suffix instead of replacing it.
    std::wstring candidate = std::wstring(stamp) + L".zip";
    for (int i = 1; fs::exists(folder / plat::ToFsPath(candidate), ec); ++i)
        candidate = std::wstring(stamp) + L"_" + std::to_wstring(i) + L".zip";

    std::wstring error;
    const bool copied =
        makers::ReplaceTarget(Resolve(L"blog.zip"), folder / plat::ToFsPath(candidate), &error);
    fs::remove(Resolve(L"blog.zip"), ec);
    if (!copied)
    {
        SayFromMaker(error);
        return false;
    }
    name = candidate;
    return true;
}

bool CBookEngine::BuildOnlineReadTasks(std::list<std::wstring>& /*ignored*/)
{
    if (m_shell.FindCataloguePane())
        SaveCatalogueXml(L"online_read");
    return true;
}
