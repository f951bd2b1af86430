// The two dialogs that show a page with a web view and start downloads from
// what the page hands over, and the web-view host for the upload pages:
//
// - CShareDlg ("书籍分享"): our local upload page, where the user picks the
//   friends to share a book with and confirms the upload (app command
//   1002); its "down" link starts a wget download of a book file from the
//   site into the save folder, followed in the download list.
// - CShowDownDlg ("下载提示"): the site's detail page of one book (a
//   folivo:// link); its "down" link queues the book for the transfer
//   thread.
// - CSiteLinkHost: app commands 1001 (log in before an upload) and 1002
//   (confirm the upload or share) for the main frame's site view and the
//   share dialog.
//
// A share download outlives its dialog: its record, runner and output list
// stay in the application's maps under its key; a timer of the main window
// (id ShareTimerId(key), 100 ms) reads its output with ReadWgetLine and shows
// the percent, and at the end the file, the end time or the error in its row.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/shell/PageFill.h"
#include "folivo/shell/WebView.h"
#include "folivo/site/ConsoleTransfer.h"

#include <wx/dialog.h>

#include <chrono>
#include <functional>
#include <string>

namespace folivo
{

class CFolivoAppState;
class CMainFrame;

// The command of the pages' "down" link.
constexpr int ID_START_DOWNLOAD = 12814;

// The main window's timer of share download `key` (apart from the transfer
// thread's download timer and the engine's own timers).
constexpr unsigned ShareTimerId(int key)
{
    return 0x10000u + static_cast<unsigned>(key);
}

class CSiteLinkHost : public IWebViewHost
{
public:
    // `frame` gives the main window while it lives (null without one).
    CSiteLinkHost(CFolivoAppState& app, std::function<CMainFrame*()> frame);

    void OnLoginForUpload(CWebView& view) override;
    void OnConfirmUpload(CWebView& view, const std::wstring& receivers) override;
    void BeforePageFill(CWebView& view, const std::wstring& url) override;
    void OnPageLoaded(CWebView& view, const std::wstring& url) override;

    // What the upload page is filled with, taken from the current record
    // (completed from the book settings when it names no file).
    UploadPageData* UploadData();
    void RefreshUploadData();
    // file:///<program folder>/html/<page>
    std::wstring LocalPage(const std::wstring& page) const;
    // The file a confirmed upload would send, as the user is shown it.
    std::wstring FileToUpload() const;

protected:
    CFolivoAppState& m_app;
    std::function<CMainFrame*()> m_frame;
    UploadPageData m_upload;
};

// The language texts of a page's keys: UI id `first` + index.
LangTextLookup PageLangTexts(unsigned first);

class CShareDlg : public wxDialog, public CSiteLinkHost
{
public:
    CShareDlg(wxWindow* parent, CFolivoAppState& app, CMainFrame* frame,
              const std::wstring& param = L"");

    CWebView* Browser() { return m_wndBrowser; }
    void OnNamedCommand(CWebView& view, int commandId, const std::wstring& text) override;

private:
    CWebView* m_wndBrowser = nullptr;
    std::wstring m_strParam;
};

class CShowDownDlg : public wxDialog, public CSiteLinkHost
{
public:
    CShowDownDlg(wxWindow* parent, CFolivoAppState& app, CMainFrame* frame,
                 const std::wstring& bookId);

    CWebView* Browser() { return m_wndBrowser; }
    void OnNamedCommand(CWebView& view, int commandId, const std::wstring& text) override;

private:
    CWebView* m_wndBrowser = nullptr;
    std::wstring m_strBookId;
};

// The share dialog's download of the page's text (pieces separated by CR
// LF): checks the names, asks for the session's upload target when it has
// none (behind the wait window over `owner`, else over the frame), inserts
// the row at the top of the download list and starts wget. False (after
// telling the user why) when nothing was started.
bool StartShareDownload(CMainFrame& frame, CFolivoAppState& app, const std::wstring& text,
                        wxWindow* owner = nullptr);

// What bounds a share download (wget bounds neither): its file, its whole
// run, and the free space it leaves on the save folder's disk. A file over
// the size, a run over the time or a disk down to the reserve stops it as a
// failure; a disk without room for the size the page names starts nothing.
struct ShareDownloadBounds
{
    unsigned long long maxBytes = 1ULL << 30;
    std::chrono::milliseconds maxTime{std::chrono::hours(2)};
    unsigned long long reserveBytes = xfer::kDownloadReserveBytes;
};
// For tests: other bounds for the downloads started after the call.
void SetShareDownloadBounds(const ShareDownloadBounds& bounds);

// The download-detail dialog's download (pieces separated by "-~"): queued
// for the transfer thread. False when nothing was queued (the user was told).
// A missing upload target is asked for as by StartShareDownload.
bool QueueLinkedDownload(CMainFrame* frame, CFolivoAppState& app, const std::wstring& text,
                         wxWindow* owner = nullptr);

// The book id of a folivo:// link: the text after "folivo://", cut before its
// first "/" when one follows the first character.
std::wstring LinkedBookId(const std::wstring& link);

} // namespace folivo
