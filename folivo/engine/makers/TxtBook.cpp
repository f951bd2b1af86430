// The TXT book (see TxtBook.h).
#include "folivo/engine/makers/TxtBook.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "folivo/engine/EnginePaths.h"
#include "folivo/engine/PageJobs.h"
#include "folivo/engine/TextFiles.h"
#include "folivo/engine/UserMessages.h"
#include "folivo/engine/page/PageJob.h"
#include "folivo/engine/makers/MadeFile.h"
#include "folivo/engine/makers/MakerText.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

// The notice at the start and the end of every TXT book; it names the
// pages of the site at `site`.
std::wstring BookNotice(const std::wstring& site)
{
    return L"---------------------------\r\n"
           L"声明：\r\n"
           L"1、本站只为用户提供上传与共享书籍的空间，不对用户上传的内容进行编辑。\r\n"
           L"2、如发现有害内容，请通过本站的举报页面 " +
           site +
           L"/report 告诉我们。\r\n"
           L"\r\n"
           L"　　本书由Folivo制作。Folivo把网页、文本和文档整理成目录，做成TXT、CHM、HTML、"
           L"UMD、JAR、PDF等格式的电子书。\r\n"
           L"　　欢迎访问 " +
           site + L" ，和大家一起分享好书。\r\n";
}

// Maps the wizard's encoding index to the code AppendTextFile takes. Index 0 has no case of its
// own and shares the default with out-of-range values, so a new encoding needs its own case here
// or it is written as ANSI.
int TxtEncodingCode(int index)
{
    switch (index)
    {
    case 1:
        return kEncodingUtf8;
    case 2:
        return kEncodingUtf16Le;
    default:
        // Nothing chosen (-1) writes the first choice, ANSI, rather than an
        // empty book.
        return kEncodingAnsi;
    }
}

std::wstring NowText(const wchar_t* format)
{
    wchar_t buf[64] = L"";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The one format used here gives 19 characters, well inside the 64. A longer result would make
    // wcsftime return 0 and leave the buffer unspecified, so a longer format needs a larger
    // buffer.
    std::wcsftime(buf, 64, format, &local);
    return buf;
}

} // namespace

namespace makers
{

CTxtBook::CTxtBook(std::wstring programDir, IPageJobs& pages, IUserMessages& messages)
    : m_programDir(std::move(programDir)), m_pages(pages), m_messages(messages)
{
}

bool CTxtBook::Make(std::list<std::wstring>& pages, const TxtBookHead& head,
                    const std::wstring& target, int encoding, bool titles)
{
    const int code = TxtEncodingCode(encoding);
    // Taken before the loop, because pop_front shrinks the list while i is still compared with the
    // original count to find the last entry.
    const size_t n = pages.size();
    if (n == 0)
    {
        m_messages.ShowMessage(L"目录是空的，没有可以制作的章节。");
        return false;
    }
    const fs::path staging = engine::InDir(m_programDir, L"txt_temp");
    // The chapters are appended to book.txt, so a file left by an interrupted make would otherwise
    // stand in front of the new book.
    RemoveFolder(staging);
    std::error_code ec;
    fs::create_directories(staging, ec);
    const fs::path work = staging / "book.txt";
    const std::wstring notice = BookNotice(head.siteAddress);

    bool written = true;
    for (size_t i = 0; i < n; ++i)
    {
        const std::wstring line = pages.front();
        pages.pop_front();
        const size_t bar = line.find(L'|');
        if (bar == std::wstring::npos)
            continue;
        const std::wstring title = line.substr(0, bar);
        const size_t bar2 = line.find(L'|', bar + 1);
        // For "Intro|a.htm|3" bar is 5 and bar2 is 11, so the page is the 5 characters from 6,
        // "a.htm". Without a second bar the page runs to the end of the line.
        const std::wstring page =
            line.substr(bar + 1, bar2 == std::wstring::npos ? std::wstring::npos : bar2 - bar - 1);
        const std::wstring text = m_pages.RunPageJob(pagejob::PlainText{page}).text;
        std::wstring chunk = titles ? L"\r\n" + title + L"\r\n" + text : text;
        if (i == 0)
            chunk = L"书名：" + head.bookName + L"\r\n作者：" + head.author +
                    L"\r\n上传者(贡献者)：" +
                    (head.uploader.empty() ? kDefaultUploader : head.uploader) + L"\r\n日期：" +
                    NowText(L"%Y-%m-%d %H:%M:%S") + L"\r\n备注：" + head.remark + L"\r\n" +
                    notice + L"\r\n" + chunk;
        if (i + 1 == n)
            chunk += L"\r\n\r\n" + notice;
        // The append stands left of && so that it still runs after an earlier failure, while one
        // failed chapter keeps written false to the end.
        written = engine::AppendTextFile(work, chunk, code, 1) && written;
    }
    // Closed before the result is looked at, so a failed write ends the page jobs too. The
    // empty-list return above comes before the first job.
    m_pages.ClosePageProcessor();
    if (!written)
    {
        m_messages.ShowMessage(L"制作失败：TXT文件没有写完整。");
        RemoveFolder(staging);
        return false;
    }
    // Delivery reads book.txt out of the staging folder, so the folder may be removed only
    // afterwards.
    const bool made = DeliverMadeFile(work, engine::InDir(m_programDir, target), m_messages);
    RemoveFolder(staging);
    return made;
}

} // namespace makers
