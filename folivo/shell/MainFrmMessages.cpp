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
#include "folivo/shell/ImportMessages.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/ShellMessages.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "folivo/shell/TransferMessages.h"
#include "folivo/shell/WebView.h"
#include "folivo/shell/commands/CommandRules.h"
#include "platform/ui/ProgressStatusBar.h"

#include <mutex>

namespace folivo
{

void CMainFrame::InstallMessages()
{
    CBookEngine& engine = m_engine->Engine();
    m_msgs.On<AfterLoadMsg>(
        [this](const AfterLoadMsg& msg)
        {
            if (msg.fromStartup)
                OnAfterStartup();
        });
    // The editor's notifications: only 5003 (a page was cleaned) asks for
    // anything, the program's style sheet and margins on that load's page.
    m_msgs.On<EditorNotifyMsg>(
        [this](const EditorNotifyMsg& msg) -> intptr_t
        {
            if (msg.code != editor::kNotifyApplyStyle)
                return 0;
            auto* view = FindViewOf<CHtmlEditor>();
            if (!view)
                return 0;
            return ApplyEditorStyleSheet(*view, msg.load, m_app.m_strAppDir) ? 1 : 0;
        });
    m_msgs.On<JobProgressMsg>(
        [this](const JobProgressMsg& msg)
        {
            if (msg.done != 0)
            {
                m_statusBar->SetProgress(2 * msg.done);
                m_statusBar->Refresh();
            }
        });
    m_msgs.On<JobStateMsg>([this](const JobStateMsg& msg) { OnJobState(msg.ends, msg.value); });
    m_msgs.On<RunSearchMsg>(
        [this, &engine](const RunSearchMsg&)
        {
            Layout();
            ShowWaitWindow(this);
            const SearchRequest request = m_app.m_searchRequest;
            engine.SearchPages(request.findText, request.replaceText, request.option1,
                               request.scope, request.option2);
            HideWaitWindow(this);
        });
    m_msgs.On<InsertTextMsg>([this](const InsertTextMsg& msg) { InsertPageText(msg.address); });
    m_msgs.On<WebViewNavigateMsg>(
        [this](const WebViewNavigateMsg& msg)
        {
            auto* tabs = FindViewOf<CTabbedViewView>();
            if (tabs && tabs->Web())
                tabs->Web()->Navigate(msg.address);
        });
    m_msgs.On<RefreshAdMsg>([this](const RefreshAdMsg& msg) { m_adLinks->Update(msg.show); });
    m_msgs.On<ApplyFontMsg>(
        [this](const ApplyFontMsg& msg)
        {
            if (msg.choice.size != 0 || msg.clear)
                ApplyChapterFont(msg.choice, msg.clear);
        });
    m_msgs.On<CopyDataMsg>(
        [this](const CopyDataMsg& msg) -> intptr_t
        {
            OnCopyData(msg.code, msg.text);
            return 1;
        });
    // The transfer thread's reports (the upload and download lists and their
    // pop-ups) and the import batch's messages.
    InstallTransferMessages(m_msgs, *m_listFrame, m_app,
                            [this](const std::wstring& title, const std::wstring& text)
                            { PostPopup(title, text); });
    InstallImportMessages(m_msgs, engine, m_app);
}

void CMainFrame::OnJobState(bool ends, intptr_t value)
{
    if (!ends)
    {
        ShowWaitWindow(this);
        const size_t queued = m_app.Imports().Size();
        m_statusBar->EnableProgress(JobGaugeRange(queued, value));
        m_statusBar->Refresh();
        return;
    }
    m_statusBar->DisableProgress();
    if (value != 0)
    {
        CBookEngine& engine = m_engine->Engine();
        // With no entry selected, the one the job names is selected; the
        // page shown so far is saved before the selected one is shown.
        if (!engine.Catalogue().FirstSelected() && engine.Catalogue().GetEntry(static_cast<int>(value)))
            engine.Catalogue().AddToSelection(static_cast<int>(value));
        if (engine.SwitchToSelectedEntry(0) == 0)
            engine.m_nCurrentEntryId = static_cast<int>(value);
        engine.ShowCurrentPage();
    }
    HideWaitWindow(this);
    m_statusBar->Refresh();
}

void CMainFrame::InsertPageText(const std::wstring& address)
{
    CBookEngine& engine = m_engine->Engine();
    const std::wstring text = engine.RunPageJob(pagejob::PlainText{address}).text;
    auto* tabs = FindViewOf<CTabbedViewView>();
    if (IHtmlEditor* editor = tabs ? tabs->FindHtmlEditor() : nullptr)
    {
        editor->InsertHtml(InsertedTextHtml(text));
        CallAfter([tabs] {
            if (IHtmlEditor* e = tabs->FindHtmlEditor())
                e->NotifyFrame(editor::kNotifyChanged, 0);
        });
    }
    engine.ClosePageProcessor();
}

} // namespace folivo
