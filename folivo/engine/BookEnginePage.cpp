// CBookEngine: the page processor's entry points, and the two commands of the
// shell that run page jobs over the book's pages (the search-and-replace page
// and the chapter font).
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "folivo/engine/BookEngine.h"
#include "folivo/engine/page/NumberedPageJob.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

// The page jobs write into book folders that the makers have made, and into
// folders below them that a page's own path names.
void MakeParentFolder(const std::wstring& path)
{
    const fs::path file = plat::ToFsPath(path);
    std::error_code ec;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
}

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::wstring::npos)
    {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

} // namespace

bool CBookEngine::CEnginePageHost::WriteTextFile(const std::wstring& text, const std::wstring& path,
                                                 int encoding)
{
    MakeParentFolder(path);
    return m_engine.WriteTextFile(text, path, encoding);
}

bool CBookEngine::CEnginePageHost::AppendTextFile(const std::wstring& text,
                                                  const std::wstring& path, int encoding, int mode)
{
    MakeParentFolder(path);
    return m_engine.AppendTextFile(text, path, encoding, mode);
}

PageJobResult CBookEngine::RunPageJob(const AnyPageJob& job)
{
    PageJobResult result = m_page.Run(job);
    TellPageJobFailure(PageOf(job), result);
    return result;
}

void CBookEngine::TellPageJobFailure(const std::wstring& page, const PageJobResult& result)
{
    if (!result.failure.empty())
        m_shell.ShowMessage(L"页面“" + page + L"”处理到一半失败（" + result.failure +
                            L"），没有写入。");
}

bool CBookEngine::RunPageJob(const std::wstring& path, const std::wstring& text1,
                             const std::wstring& text2, PageJobMode mode, std::wstring* result,
                             int value, std::vector<DownloadItem>* downloads)
{
    PageJobResult done = RunPageJob(NumberedPageJob(mode, path, text1, text2, value));
    if (result)
        *result = std::move(done.text);
    if (downloads)
        *downloads = std::move(done.downloads);
    return true;
}

bool CBookEngine::ClosePageProcessor()
{
    m_page.Close();
    return true;
}

int CBookEngine::SearchPages(const std::wstring& find, const std::wstring& replacement,
                             int requestType, int scope, int jobIndex)
{
    if (m_programDir.empty())
        return 0;
    // Timer 1 of the main frame belongs to the frame; it only has to run while
    // the pages are searched.
    m_shell.SetTimer(kSearchTimerId, 10, {});

    const fs::path folder = Resolve(L"current_data");
    // The pages of the book, subfolders included (imported help files keep
    // theirs below the page folder); with a scope only the current entry's
    // page file.
    const std::string only = std::to_string(m_nCurrentEntryId) + ".htm";
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                             ec),
         end;
         !ec && it != end; it.increment(ec))
    {
        std::error_code e;
        if (!it->is_regular_file(e))
            continue;
        const fs::path& file = it->path();
        if (scope != 0 ? file.filename() == only : file.extension() == ".htm")
            files.push_back(file);
    }
    std::sort(files.begin(), files.end());

    IResultsBar* results = nullptr;
    if (requestType == 1)
    {
        results = m_editor.FindResultsBar();
        if (!results)
        {
            m_shell.KillTimer(kSearchTimerId);
            return -1;
        }
        results->Clear();
        results->Show();
    }
    const int count = static_cast<int>(files.size());
    m_shell.SendJobState(0, count);
    int done = 0;
    for (const fs::path& file : files)
    {
        std::wstring path = plat::FromFsPath(file);
        ReplaceAll(path, L"\\", L"/");
        ReplaceAll(path, L"//", L"/");
        // The search page's job index is the number of its editing job.
        const PageJobResult result =
            RunPageJob(requestType == 1 ? AnyPageJob(pagejob::Search{path, find})
                                        : NumberedPageJob(static_cast<PageJobMode>(jobIndex), path,
                                                          find, replacement, 1));
        if (results)
            results->AppendLine(result.text);
        m_shell.SendJobProgress(++done);
    }

    // Replacements in the shown page become visible before the wait ends.
    ShowCurrentPage();
    m_shell.SendJobState(1, 0);
    m_shell.KillTimer(kSearchTimerId);
    ClosePageProcessor();
    return 1;
}

bool CBookEngine::ApplyFontToChapter(const std::wstring& pagePath,
                                     const std::wstring& cssProperties)
{
    // The marker property lets the next font command find this tag again.
    const std::wstring fontTag = L"<Font Style=\"" + cssProperties + L"folivo:true;\" >";
    RunPageJob(pagejob::ApplyFont{pagePath, fontTag});
    return true;
}
