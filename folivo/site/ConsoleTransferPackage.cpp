/*
 * Turns a file or a book into a queued upload. PackageForUpload checks the file, sets its kind,
 * packs it with a readme and puts the archive's path into the record, then hands over to
 * RegisterUpload, which builds a fresh record, pushes it on the shared queue and wakes the
 * transfer thread. RegisterUpload can also be entered directly, so both ask the precondition hook
 * and it runs twice for a package. Hooks that are not set are skipped.
 */
#include "folivo/site/ConsoleTransferPackage.h"

#include <cwctype>
#include <filesystem>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/archive/ZipPack.h"
#include "folivo/site/ConsoleTransfer.h"
#include "folivo/site/TransferThread.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace fs = std::filesystem;

namespace
{

} // namespace

// Keeps references to the engine, the lock and the queue, so all three must outlive this object.
CUploadRegistrar::CUploadRegistrar(CBookEngine& engine, std::mutex& lock,
                                   std::deque<CTransferRecord>& uploads, UploadHooks hooks)
    : m_engine(engine), m_lock(lock), m_uploads(uploads), m_hooks(std::move(hooks))
{
}

void CUploadRegistrar::SetKindFromPath(CTransferRecord& record, const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const size_t dot = path.rfind(L'.');
    // A dot before the last slash belongs to a folder: "/a.b/book" has no extension, and the
    // record stays as it was.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return;
    std::wstring ext = path.substr(dot + 1);
    ext = plat::Lower(ext);
    if (const int kind = BookKindOfExtension(ext))
    {
        record.book_format = kind;
        record.format_comment.clear();
        return;
    }
    // The ending goes in front of the trimmed note: were "xyz" no known kind, "Book.XYZ" with the
    // note " scan " would give "xyz scan".
    record.book_format = BOOK_OTHER_UPLOAD;
    record.format_comment = ext + L" " + plat::Trim(record.format_comment, L" \n\t\r");
}

bool CUploadRegistrar::PackageForUpload(CTransferRecord& record)
{
    std::error_code ec;
    const auto size = record.file_path.empty()
                          ? 0
                          : fs::file_size(plat::ToFsPath(plat::Trim(record.file_path, L" \n\t")), ec);
    // A failed size query skips this test, because file_size then returns the largest value and a
    // missing file would be reported as too big; the check for a regular file below catches it.
    // Exactly 20000000 bytes still pass.
    if (!ec && size > static_cast<std::uintmax_t>(kMaxUploadBytes))
    {
        m_engine.Shell().ShowMessage(L"暂时不能上传大于20MB的文件");
        return false;
    }
    if (m_hooks.openAuthorBlog && !m_hooks.openAuthorBlog())
        return false;
    const std::wstring shown = plat::Trim(record.file_path, L" \n\t");
    // 7za only warns about a file it cannot read and still makes an archive
    // of the readme alone: such a package is never queued.
    if (shown.empty() || !fs::is_regular_file(plat::ToFsPath(shown), ec))
    {
        // The file was chosen earlier; it may have gone or been replaced by
        // a folder since. The user hears why nothing is sent.
        m_engine.Shell().ShowMessage(shown.empty() ? std::wstring(L"没有选择要上传的文件，没有上传。")
                                                   : L"要上传的文件“" + shown +
                                                         L"”不存在或不是普通文件，没有上传。");
        return false;
    }
    SetKindFromPath(record, shown);

    const std::wstring appDir = m_engine.GetAppDir();
    const std::wstring folder = appDir + L"/upload_temp";
    fs::create_directories(plat::ToFsPath(folder), ec);
    // A package of its own per upload: a second packing within the same
    // second would otherwise add its file to the first, still queued, one.
    const std::wstring stamp = TransferTimeText(true);
    std::wstring zip = folder + L"/" + stamp + L".zip";
    for (int n = 1; fs::exists(plat::ToFsPath(zip), ec) && n < 10000; n++)
        zip = folder + L"/" + stamp + L"_" + std::to_wstring(n) + L".zip";
    record.start_time = TransferTimeText();

    std::wstring uploader = m_hooks.userName ? plat::Trim(m_hooks.userName(), L" \n\t") : L"";
    if (uploader.empty())
        uploader = L"Quillnest网友";
    const std::wstring readme = folder + L"/Readme.txt";
    m_engine.WriteBookInfoHeader(readme, record.file_name, record.author, uploader, record.file_remark);

    plat::ConsoleResult result;
    // The archiver's output is searched for "error" as well, in lower case only. On failure the
    // partial archive is removed and file_path still names the user's own file, though the start
    // time and perhaps the kind have already changed.
    if (!engine::archive::PackZip(plat::ToFsPath(zip), plat::ToFsPath(appDir),
                                  {plat::WideToUtf8(shown), plat::WideToUtf8(readme)}, &result) ||
        result.Text().find("error") != std::string::npos)
    {
        fs::remove(plat::ToFsPath(zip), ec);
        return false;
    }
    // From here the record names the package, while `shown` keeps the user's file for the list
    // row.
    record.file_path = zip;
    return RegisterUpload(record, shown);
}

bool CUploadRegistrar::RegisterUpload(const CTransferRecord& source, const std::wstring& shownPath)
{
    if (m_hooks.openAuthorBlog && !m_hooks.openAuthorBlog())
        return false;
    CAppState& app = m_engine.App();
    // Three sources can fill this record: a source with a path, else the open book, else the
    // current upload-list row when m_bShareUploadRow is set. Fields that are not copied keep their
    // defaults.
    CTransferRecord record;
    record.type = REQ_UPLOAD;
    record.url = m_hooks.uploadUrl ? m_hooks.uploadUrl() : L"";
    record.share_type = app.m_nShareMode;
    if (!source.file_path.empty())
    {
        record.file_name = source.file_name;
        record.file_path = source.file_path;
        record.file_remark = source.file_remark;
        record.list_row_id = source.list_row_id;
        record.kind_name = source.kind_name;
        record.author = source.author;
        record.book_format = source.book_format;
        record.book_type = source.book_type;
        record.online_name = source.online_name;
        record.start_time = source.start_time;
        record.format_comment = source.format_comment;
        if (source.in_list == 0 && m_hooks.addUploadRow)
        {
            m_hooks.addUploadRow(&record, shownPath.empty() ? record.file_path : shownPath);
            // The hook may write to the record through its pointer; the path is put back so that
            // the queue holds the file to send, not the shown one.
            record.file_path = source.file_path;
        }
    }
    else if (!app.m_bShareUploadRow)
    {
        const CBookSettings& book = app.m_book;
        record.file_name = book.m_strBookName;
        record.file_path = book.m_strSavePath + L"/" + book.m_strFileName;
        record.file_remark = book.m_strRemark;
        record.author = book.m_strAuthor;
        record.book_format = book.m_nBookKind;
        record.book_type = book.m_nBookType;
        record.online_name = app.m_strOnlineName;
        record.kind_name = BookKindName(book.m_nBookKind);
        record.start_time = TransferTimeText();
        if (m_hooks.addUploadRow)
            m_hooks.addUploadRow(&record, record.file_path);
    }
    else
    {
        const CTransferRecord& row = app.m_currentRecord;
        record.file_name = row.file_name;
        record.file_path = row.file_path;
        record.file_remark = row.file_remark;
        record.list_row_id = row.list_row_id;
        record.author = row.author;
        record.book_format = row.book_format;
        record.book_type = row.book_type;
        record.online_name = row.online_name;
        record.start_time = TransferTimeText();
    }
    // The flag counts for one registration: the next call without a path takes the open book
    // unless it is raised again. A failed precondition returns earlier and leaves it set.
    app.m_bShareUploadRow = false;
    record.friends = source.friends;
    {
        // The lock is released before the wake, so the woken thread can take it at once and finds
        // the record already queued.
        std::lock_guard<std::mutex> guard(m_lock);
        m_uploads.push_back(record);
    }
    if (m_hooks.wakeTransferThread)
        m_hooks.wakeTransferThread();
    m_engine.Shell().SendMainCommand(ID_VIEW_UPLOADS);
    return true;
}
