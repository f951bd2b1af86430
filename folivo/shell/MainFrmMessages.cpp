// The main frame's table of numbered private messages: what the workers, the
// editor, the search and the start-up task ask of the main window. Each
// handler runs on the UI thread; the senders on worker threads send (and wait)
// or post through the frame's message handle.
#include "folivo/shell/MainFrm.h"

#include "folivo/editor/EditCommands.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/EditorStyleSheet.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/ImportMessages.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/WebView.h"
#include "folivo/shell/commands/CommandRules.h"
#include "platform/ui/ProgressStatusBar.h"

#include <mutex>

namespace folivo
{

namespace
{
// Message parameters are plain integers, so a text travels as the address of the sender's
// std::wstring. Nothing is copied here: the result points at the sender's own string, which has to
// live until the handler is through with it. A parameter of 0 comes back as a null pointer, so
// callers test for it before they dereference.
const std::wstring* TextOf(uintptr_t param)
{
    return reinterpret_cast<const std::wstring*>(param);
}

// Scans the rows from the top and stops at the first whose key cell equals the key. An empty key
// counts as not found before any row is read, so a record without a row key can't match a row
// whose key cell happens to be blank.
bool HasRow(const ITransferTable* table, int keyColumn, const std::wstring& key)
{
    if (!table || key.empty())
        return false;
    for (int row = 0; row < table->GetRowCount(); ++row)
        if (table->GetItemText(row, keyColumn) == key)
            return true;
    return false;
}
} // namespace

// Fills the frame's message table, one handler per message number. The engine has to exist
// already, as it is dereferenced here, and some handlers keep a reference to it, so it must
// outlive the table. Views are looked up when a message arrives, not now. The value a handler
// returns is the answer a sending worker gets; a posted message has nobody waiting for it.
void CMainFrame::InstallMessages()
{
    CBookEngine& engine = m_engine->Engine();
    m_msgs.OnMsg(WM_AFTER_LOAD,
                 [this](uintptr_t, intptr_t fromStartup) -> intptr_t
                 {
                     if (fromStartup != 0)
                         OnAfterStartup();
                     return 0;
                 });
    // The editor's notifications: only 5003 (a page was cleaned) asks for
    // anything, the program's style sheet and margins on that load's page.
    m_msgs.OnMsg(WM_EDITOR_NOTIFY,
                 [this](uintptr_t code, intptr_t load) -> intptr_t
                 {
                     if (code != editor::kNotifyApplyStyle)
                         return 0;
                     auto* view = FindViewOf<CHtmlEditor>();
                     if (!view)
                         return 0;
                     // The load number goes along so that the style lands on the page that raised
                     // the notice. The answer is 1 only when the style was applied; a missing view
                     // or another code gives 0.
                     return ApplyEditorStyleSheet(*view, static_cast<long>(load), m_app.m_strAppDir)
                                ? 1
                                : 0;
                 });
    m_msgs.OnMsg(WM_JOB_PROGRESS,
                 [this](uintptr_t, intptr_t done) -> intptr_t
                 {
                     if (done != 0)
                     {
                         // The gauge moves two steps per unit done, so done = 3 sets it to 6. A
                         // report of 0 leaves it where it stands.
                         m_statusBar->SetProgress(static_cast<int>(2 * done));
                         m_statusBar->Refresh();
                     }
                     return 0;
                 });
    m_msgs.OnMsg(WM_JOB_STATE,
                 [this](uintptr_t ends, intptr_t value) -> intptr_t
                 {
                     OnJobState(ends != 0, value);
                     return 0;
                 });
    m_msgs.OnMsg(WM_RUN_SEARCH,
                 [this, &engine](uintptr_t, intptr_t) -> intptr_t
                 {
                     Layout();
                     ShowWaitWindow(this);
                     // Taken as a copy, so the search keeps the same texts and options from start
                     // to end even if the application's request is changed meanwhile.
                     const SearchRequest request = m_app.m_searchRequest;
                     engine.SearchPages(request.findText, request.replaceText, request.option1,
                                        request.scope, request.option2);
                     HideWaitWindow(this);
                     return 0;
                 });
    // The transfer messages carry the sender's record, which the sender keeps
    // while it waits: the row key a new row gets goes back into it.
    m_msgs.OnMsg(WM_FRIEND_SHARE,
                 [this](uintptr_t recordPtr, intptr_t) -> intptr_t
                 {
                     if (!recordPtr)
                         return 0;
                     auto& record = *reinterpret_cast<CTransferRecord*>(recordPtr);
                     // A download already in the list is shown running again.
                     CDownloadListView* downloads = m_listFrame->DownloadView();
                     // The last argument is 1 when the list already has a row with the record's
                     // key and 0 otherwise, which includes a record whose key is still empty.
                     UpdateDownloadRow(downloads, record,
                                       HasRow(downloads, DL_ROW_KEY, record.list_row_id) ? 1 : 0);
                     PostPopup(L"你的朋友" + record.upload_user + L"分享给你一本书籍",
                               L"《" + record.file_name + L"》");
                     return 0;
                 });
    m_msgs.OnMsg(WM_UPLOAD_PROGRESS,
                 [this](uintptr_t recordPtr, intptr_t percent) -> intptr_t
                 {
                     // The two parameters are handled independently: a message may bring a
                     // percentage, a record, or both. A percentage names no row, so it is credited
                     // to the upload at the front of the queue.
                     if (percent != 0)
                     {
                         // The key is copied out inside the callback, so no reference into the
                         // shared queue is held after it returns. An empty queue yields an empty
                         // key, and the progress step is then skipped.
                         const std::wstring key = m_app.WithShared(
                             [](const CFolivoAppState::Shared& shared)
                             {
                                 return shared.UploadQueue.empty()
                                            ? std::wstring()
                                            : shared.UploadQueue.front().list_row_id;
                             });
                         if (CUploadListView* uploads = m_listFrame->UploadView();
                             uploads && !key.empty())
                             uploads->UpdateProgress(static_cast<int>(percent),
                                                     SettingToInt(key));
                     }
                     if (recordPtr)
                         UpdateUploadRow(m_listFrame->UploadView(),
                                         *reinterpret_cast<CTransferRecord*>(recordPtr), 1);
                     return 0;
                 });
    m_msgs.OnMsg(WM_UPLOAD_ROW_DONE,
                 [this](uintptr_t recordPtr, intptr_t) -> intptr_t
                 {
                     if (recordPtr)
                         UpdateUploadRow(m_listFrame->UploadView(),
                                         *reinterpret_cast<CTransferRecord*>(recordPtr), 1);
                     return 0;
                 });
    m_msgs.OnMsg(WM_DOWNLOAD_DONE,
                 [this](uintptr_t recordPtr, intptr_t) -> intptr_t
                 {
                     if (!recordPtr)
                         return 0;
                     auto& record = *reinterpret_cast<CTransferRecord*>(recordPtr);
                     UpdateDownloadRow(m_listFrame->DownloadView(), record, 1);
                     // The row is updated whether the download worked or not; only the notice
                     // differs, with a non-empty error text taking the place of the completion
                     // message.
                     PostPopup(L"信息提示", !record.error.empty()
                                                ? record.error
                                                : L"《" + record.file_name + L"》下载完毕");
                     return 0;
                 });
    m_msgs.OnMsg(WM_SHOW_STATUS_POPUP,
                 [this](uintptr_t recordPtr, intptr_t) -> intptr_t
                 {
                     if (recordPtr)
                         PostPopup(L"信息提示",
                                   reinterpret_cast<const CTransferRecord*>(recordPtr)->message);
                     return 0;
                 });
    // wParam: the address, a member of the editor frame that outlives the post.
    m_msgs.OnMsg(WM_INSERT_TEXT,
                 [this](uintptr_t address, intptr_t) -> intptr_t
                 {
                     if (address)
                         InsertPageText(*TextOf(address));
                     return 0;
                 });
    m_msgs.OnMsg(WM_WEBVIEW_NAVIGATE,
                 [this](uintptr_t address, intptr_t) -> intptr_t
                 {
                     // The tabbed view and its web page are looked up for each message, since
                     // either may be absent; the address is then dropped.
                     auto* tabs = FindViewOf<CTabbedViewView>();
                     if (address && tabs && tabs->Web())
                         tabs->Web()->Navigate(*TextOf(address));
                     return 0;
                 });
    m_msgs.OnMsg(WM_REFRESH_AD,
                 [this](uintptr_t show, intptr_t) -> intptr_t
                 {
                     m_adLinks->Update(show != 0);
                     return 0;
                 });
    // wParam: the font choice, valid while handled; lParam: take the font off.
    m_msgs.OnMsg(WM_APPLY_FONT,
                 [this](uintptr_t choicePtr, intptr_t clear) -> intptr_t
                 {
                     if (!choicePtr)
                         return 0;
                     const auto& choice = *reinterpret_cast<const ChapterFontChoice*>(choicePtr);
                     // Size 0 without the clear flag asks for nothing and is ignored. Size 0 with
                     // the flag set still goes through, because taking the font off needs no size.
                     if (choice.size != 0 || clear != 0)
                         ApplyChapterFont(choice, clear != 0);
                     return 0;
                 });
    // The hand-over: wParam the code, lParam a std::wstring* valid while handled.
    m_msgs.OnMsg(WM_COPYDATA,
                 [this](uintptr_t code, intptr_t text) -> intptr_t
                 {
                     // A null text is handed over as an empty string. The answer is 1 for every
                     // code, including ones OnCopyData may not know.
                     OnCopyData(static_cast<unsigned>(code),
                                text ? *TextOf(static_cast<uintptr_t>(text)) : std::wstring());
                     return 1;
                 });
    // The import batch's messages (new entries, help books, Word documents).
    InstallImportMessages(m_msgs, engine, m_app);
}

// Handles both ends of a job, and the two calls have to come in pairs: the start puts up the wait
// window and the gauge, the end takes them down. The value changes meaning between them: at the
// start it helps to size the gauge, at the end it is the id of the entry to show, or 0 for none.
void CMainFrame::OnJobState(bool ends, intptr_t value)
{
    if (!ends)
    {
        ShowWaitWindow(this);
        // The queue is counted once, at the start, so items queued later don't widen the gauge's
        // range.
        const size_t queued = m_app.Imports().Size();
        m_statusBar->EnableProgress(JobGaugeRange(queued, value));
        m_statusBar->Refresh();
        return;
    }
    m_statusBar->DisableProgress();
    // With value 12 and nothing selected, entry 12 is selected if the catalogue has it. If entry 7
    // is selected already, that selection stands and 12 isn't added.
    if (value != 0)
    {
        CBookEngine& engine = m_engine->Engine();
        // With no entry selected, the one the job names is selected; the
        // page shown so far is saved before the selected one is shown.
        if (!engine.Catalogue().FirstSelected() && engine.Catalogue().GetEntry(static_cast<int>(value)))
            engine.Catalogue().AddToSelection(static_cast<int>(value));
        // A result of 0 makes the job's entry the current one by hand. This has to come before
        // ShowCurrentPage, which works from the engine's current state.
        if (engine.SwitchToSelectedEntry(0) == 0)
            engine.m_nCurrentEntryId = static_cast<int>(value);
        engine.ShowCurrentPage();
    }
    // Reached with value 0 too, so a job that names no entry still closes its wait window.
    HideWaitWindow(this);
    m_statusBar->Refresh();
}

// Has the engine's page job turn the address into plain text, wraps that as HTML and inserts it
// into the open editor. Without a tabbed view or an editor the text is discarded, but the page
// processor is closed all the same.
void CMainFrame::InsertPageText(const std::wstring& address)
{
    CBookEngine& engine = m_engine->Engine();
    const std::wstring text = engine.RunPageJob(pagejob::PlainText{address}).text;
    auto* tabs = FindViewOf<CTabbedViewView>();
    if (IHtmlEditor* editor = tabs ? tabs->FindHtmlEditor() : nullptr)
    {
        editor->InsertHtml(InsertedTextHtml(text));
        // The change notice waits for the event loop, so it goes out after this function has
        // finished and the page processor is closed. The editor is looked up again then, as it may
        // have gone in between; the tabbed view is held by plain pointer and must still exist.
        CallAfter([tabs] {
            if (IHtmlEditor* e = tabs->FindHtmlEditor())
                e->NotifyFrame(editor::kNotifyChanged, 0);
        });
    }
    engine.ClosePageProcessor();
}

} // namespace folivo
