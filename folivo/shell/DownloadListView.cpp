/*
 * Gives the shared transfer list its download columns and menu, and turns command ids into actions
 * on the selected row. The row actions read their data from the row's own cells through
 * SelectedText, then open a site page or hand the local path to the host.
 */
#include "folivo/shell/DownloadListView.h"

#include "folivo/shell/AppLink.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Resource.h"

namespace folivo
{

namespace
{
// The place in this table is the column index: the progress column stands at 4, counted from 0.
// Reordering needs the DL_ constants to follow. The last three have no title and no width; they
// carry ids and the row key for the code.
const std::vector<TransferColumn> kColumns = {
    {L"发送人", 100},   {L"书名", 100},     {L"描述", 200},       {L"文件大小", 100},
    {L"下载比例", 100}, {L"开始下载时间", 100}, {L"结束时间", 100}, {L"本地文件名", 100},
    {L"错误信息", 100}, {L"", 0},           {L"", 0},            {L"", 0},
};

// A row without an id opens the page of id 1.
std::wstring IdOrOne(const std::wstring& id)
{
    return id.empty() ? L"1" : id;
}
} // namespace

CDownloadListView::CDownloadListView(wxWindow* parent, CFolivoAppState& app,
                                     TransferViewHost host)
    : CTransferListsView(parent, app, std::move(host), kColumns, DL_PERCENT,
                         {{ID_DOWNLOAD_OPEN, L"打开文件"},
                          {ID_DOWNLOAD_BOOK_HOME, L"书籍主页"},
                          {ID_DOWNLOAD_SENDER_HOME, L"发送人主页"},
                          {ID_DOWNLOAD_ADD, L"添加书籍下载"}},
                         ID_DOWNLOAD_BOOK_HOME)
{
}

void CDownloadListView::OnCommand(int command)
{
    switch (command)
    {
    case ID_DOWNLOAD_OPEN:
        OnOpenFile();
        break;
    case ID_DOWNLOAD_BOOK_HOME:
        OnBookHome();
        break;
    case ID_DOWNLOAD_SENDER_HOME:
        OnSenderHome();
        break;
    case ID_DOWNLOAD_ADD:
        OnAddBookDownload();
        break;
    default:
        break;
    }
}

void CDownloadListView::UpdateProgress(int percent, int rowKey)
{
    UpdateRowProgress(*this, LIST_DOWNLOAD, percent, rowKey);
}

void CDownloadListView::OnOpenFile()
{
    std::wstring size;
    // The size text doubles as the row's kind, with "Blog" standing where a file has its size.
    if (!SelectedText(DL_FILE_SIZE, size))
        return;
    // A blog has no local file: its page instead.
    if (size == L"Blog")
    {
        OnBookHome();
        return;
    }
    std::wstring path;
    SelectedText(DL_FILE_PATH, path);
    // Without a path, or with a host that set no showFile, nothing happens.
    if (!path.empty() && m_host.showFile)
        m_host.showFile(path);
}

void CDownloadListView::OnBookHome()
{
    std::wstring id;
    // An empty id gives /ebook/bookinfo_1.jsp. Encoding keeps special characters in an id from
    // changing the page's path.
    if (SelectedText(DL_SEQ_ID, id))
        OpenSitePage(L"/ebook/bookinfo_" + UrlEncode(IdOrOne(id)) + L".jsp");
}

void CDownloadListView::OnSenderHome()
{
    std::wstring id;
    if (SelectedText(DL_SENDER_ID, id))
        OpenSitePage(L"/ebook/authorhome_index_" + UrlEncode(IdOrOne(id)) + L".jsp");
}

void CDownloadListView::OnAddBookDownload()
{
    OpenSitePage(L"/ebook/index.html");
}

std::wstring CDownloadListView::PrintTitle() const
{
    // The list's name in the navigation bar.
    const std::wstring name = UiText(ID_GOTO_DOWNLOADS);
    // The fixed name steps in when the language texts have none for this id.
    return name.empty() ? L"书籍下载" : name;
}

} // namespace folivo
