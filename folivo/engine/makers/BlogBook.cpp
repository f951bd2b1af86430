// The blog book and the online-read package (see BlogBook.h).
#include "folivo/engine/makers/BlogBook.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/UserMessages.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/page/PageJob.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace makers
{

// Keeps references to `pages` and `messages`, so both must outlive this object.
CBlogBook::CBlogBook(std::wstring programDir, IPageJobs& pages, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_pages(pages), m_messages(messages)
{
}

// Packs the pages, copies blog.zip to the target and then deletes it, whether or not the copy
// succeeded. Exceptions end here as false.
bool CBlogBook::MakeBook(std::list<std::wstring>& pages, const std::wstring& target)
{
    bool made = false;
    try
    {
        if (Pack(pages, false, {}))
            made = DeliverMadeFile(engine::InDir(m_programDir, L"blog.zip"),
                                   engine::InDir(m_programDir, target), m_messages);
        std::error_code ec;
        fs::remove(engine::InDir(m_programDir, L"blog.zip"), ec);
    }
    catch (...)
    {
        made = false;
    }
    // Outside the try block, so the page processor is closed after a failure too.
    m_pages.ClosePageProcessor();
    return made;
}

// Unlike MakeBook it leaves blog.zip in place for the caller to pick up. An exception thrown by
// `writeCatalogue` also ends as false.
bool CBlogBook::MakeOnlineArchive(std::list<std::wstring>& pages,
                                  const std::function<void()>& writeCatalogue)
{
    bool made = false;
    try
    {
        made = Pack(pages, true, writeCatalogue);
    }
    catch (...)
    {
        made = false;
    }
    m_pages.ClosePageProcessor();
    return made;
}

bool CBlogBook::Pack(std::list<std::wstring>& pages, bool numbered,
                     const std::function<void()>& writeCatalogue)
{
    const fs::path blog = engine::InDir(m_programDir, L"blog");
    const fs::path zip = engine::InDir(m_programDir, L"blog.zip");
    std::error_code ec;
    // The old archive goes first, so that a make that fails early cannot leave the last one to be
    // taken for the new.
    fs::remove(zip, ec);
    // create_directories returns true only when it made the folder, which holds here because blog
    // has just been removed.
    if (!RemoveFolder(blog) || !fs::create_directories(blog / "images", ec))
    {
        m_messages.ShowMessage(L"博客工作目录无法建立，请检查程序目录是否可写。");
        pages.clear();
        return false;
    }
    int number = 1;
    std::wstring failed;
    CFetchWalkScope walk(m_pages); // the pictures of all pages share one budget
    while (!pages.empty())
    {
        const std::wstring line = pages.front();
        pages.pop_front();
        const size_t bar = line.find(L'|');
        // A line without a bar names no page; it is skipped and uses up no number.
        if (bar == std::wstring::npos)
            continue;
        const size_t bar2 = line.find(L'|', bar + 1);
        const std::wstring title = line.substr(0, bar);
        // The text between the first two bars, or all the rest when there is no second:
        // "甲|3.htm|x" has bars at 1 and 7, so five characters from 2 on give "3.htm".
        const std::wstring page =
            line.substr(bar + 1, bar2 == std::wstring::npos ? std::wstring::npos : bar2 - bar - 1);
        const PageJobResult written =
            m_pages.RunPageJob(pagejob::WritePage{page, PageTarget::Blog(number, title, false)});
        // A picture that cannot be fetched shows as missing; the page stays.
        m_pages.FetchPageDownloads(written.downloads, page);
        // Only the first failure is remembered for the message. The loop still runs on, which
        // empties `pages`.
        if (failed.empty() && !fs::is_regular_file(blog / (std::to_string(number) + ".htm"), ec))
            failed = title;
        // Otherwise the number stays 1, and 1.htm is the file looked for after each page.
        if (numbered)
            ++number;
    }
    if (!failed.empty())
    {
        m_messages.ShowMessage(L"章节“" + failed + L"”的页面没有写成，博客没有制作。");
        return false;
    }
    // MakeBook passes an empty function, and calling that would throw. The catalogue has to be in
    // blog before the packing starts, or the archive would lack it.
    if (writeCatalogue)
        writeCatalogue();

    plat::ConsoleResult run;
    if (engine::archive::PackZip(zip, blog, {}, &run))
        return true;
    const std::wstring output = plat::ConsoleTextToWide(run.Text());
    m_messages.ShowMessage(L"博客打包失败。\r\n" + output);
    // A failed run may leave part of an archive behind.
    fs::remove(zip, ec);
    return false;
}

// Collects the pages, has MakeOnlineArchive build blog.zip, then copies it into online_temp under
// a name made from the local time.
bool CBlogBook::MakeOnlineReadPackage(std::wstring& name,
                                      const std::function<void()>& writeCatalogue)
{
    std::list<std::wstring> pages;
    m_pages.ProcessAllPages(pages, m_programDir + L"/current_data/", LocalPages::AsTheyAre);
    if (!MakeOnlineArchive(pages, writeCatalogue))
        return false;

    const fs::path folder = engine::InDir(m_programDir, L"online_temp");
    const fs::path zip = engine::InDir(m_programDir, L"blog.zip");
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
    // The suffix counts up from _1 until a name is free. If the check itself fails, exists returns
    // false and the loop ends.
    for (int i = 1; fs::exists(folder / plat::ToFsPath(candidate), ec); ++i)
        candidate = std::wstring(stamp) + L"_" + std::to_wstring(i) + L".zip";

    const bool copied = DeliverMadeFile(zip, folder / plat::ToFsPath(candidate), m_messages);
    fs::remove(zip, ec);
    if (!copied)
        return false;
    // Set only after the copy succeeded; on failure the caller's `name` stays as it was.
    name = candidate;
    return true;
}

} // namespace makers
