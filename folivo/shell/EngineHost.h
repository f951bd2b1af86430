// CEngineHost: the book engine as the main frame holds it, with the shell's
// side of the engine's service interfaces: prompts through CDlgInfo, the wait
// window CSplashDlg, the language texts, the main frame's commands, timers and
// the catalogue pane. The editor views come with the editor; until then the
// engine finds none and leaves pages alone.
//
// The engine works on the application state itself: CFolivoAppState is the
// CAppState the engine is built with, so the shell and the engine read and
// write the same book settings, entry count and tips mask.
//
// The engine host belongs to the application (shared with the main frame),
// so that the engine and these services outlive the main frame and the
// workers that call them; the frame attaches itself while it lives. The
// services that any thread may call (ShellServices.h) reach the frame only
// through its message handle, which fails at once once the frame closes.
//
// Thread rules: as ShellServices.h says per service; the rest UI thread only.
#pragma once

#include "folivo/engine/AppState.h"
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/EditorServices.h"
#include "folivo/engine/ShellServices.h"
#include "folivo/engine/OffUiThread.h"

#include "platform/ui/MsgTarget.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class wxWindow;

namespace folivo
{

class CFolivoAppState;
class CMainFrame;

// Answers the save dialogs of CShellServices::ChooseSaveFile instead of
// showing them (the program's test hooks): it gets the proposed path and sets
// the chosen one. An empty function restores the dialogs.
using SaveFileAnswerer = std::function<bool(std::wstring& path)>;
void SetSaveFileAnswerer(SaveFileAnswerer answerer);

class CShellServices : public IShellServices, public IOffUiThread
{
public:
    explicit CShellServices(CFolivoAppState& app);

    // UI thread: the main frame that the services reach (null: none).
    void AttachFrame(CMainFrame* frame);

    // The catalogue pane once it exists.
    std::function<ICataloguePane*()> m_findCataloguePane;

    void ShowMessage(const std::wstring& text) override;
    PromptAnswer ShowPrompt(const std::wstring& text, int mode) override;
    bool CreateWaitWindow(ShellWindow owner) override;
    void DestroyWaitWindow() override;
    bool HasWaitWindow() const override;
    ShellWindow MainWindow() override;
    void EnableWindow(ShellWindow window, bool enable) override;
    void FocusWindow(ShellWindow window) override;
    void SendMainCommand(int commandId) override;
    void PostMainCommand(int commandId) override;
    void ShowNavigationPane(int pane) override;
    bool FindLangId(unsigned uiId, unsigned* langId) override;
    std::wstring GetLangText(unsigned langId) override;
    ICataloguePane* FindCataloguePane() override;
    ITabbedView* FindTabbedView() override { return nullptr; }
    IListHeaderView* FindUploadListView() override;
    IListHeaderView* FindDownloadListView() override;
    void SetTimer(unsigned timerId, unsigned elapseMs, std::function<void()> tick) override;
    void KillTimer(unsigned timerId) override;
    bool OpenUrl(const std::wstring& url) override;
    bool ShowInFileManager(const std::wstring& path) override;
    bool ChooseSaveFile(std::wstring& path, const std::wstring& filter) override;
    std::wstring ChooseFolder(const std::wstring& title) override;
    void SendJobState(int ends, int count) override;
    void SendJobProgress(int done) override;
    intptr_t SendMainMessage(plat::MessageRef msg) override;
    bool IsWaitCancelled() override;
    void RunOffUiThread(const OffUiWork& work) override;
    bool PostMainMessage(plat::OwnedMessage msg) override;

private:
    plat::ui::CMsgHandle FrameMessages() const;
    void StartTimer(unsigned timerId, unsigned elapseMs, std::function<void()> tick);

    CFolivoAppState& m_app;
    CMainFrame* m_frame = nullptr; // UI thread only
    mutable std::mutex m_handleLock;
    plat::ui::CMsgHandle m_frameMsgs; // guarded by m_handleLock
    wxWindow* m_waitOwner = nullptr;
    bool m_bHoldsWait = false;
};

// The editor's services once the frame has made its editor views; before
// that the engine finds no view to show pages in.
class CNoEditorServices : public IEditorServices
{
public:
    void SetTarget(IEditorServices* target) { m_target = target; }
    IHtmlEditor* FindHtmlEditor() override { return m_target ? m_target->FindHtmlEditor() : nullptr; }
    ISourceView* FindSourceView() override { return m_target ? m_target->FindSourceView() : nullptr; }
    IEditCommands* GetFrameActiveView(int frame) override
    {
        return m_target ? m_target->GetFrameActiveView(frame) : nullptr;
    }
    IResultsBar* FindResultsBar() override { return m_target ? m_target->FindResultsBar() : nullptr; }
    bool ShowWebSource(const std::wstring& url) override
    {
        return m_target && m_target->ShowWebSource(url);
    }
    IRichContentView* FindJarContentView() override
    {
        return m_target ? m_target->FindJarContentView() : nullptr;
    }

private:
    IEditorServices* m_target = nullptr;
};

class CEngineHost
{
public:
    // `programDir`: the program folder (empty: the process's program folder).
    CEngineHost(CFolivoAppState& app, const std::wstring& programDir);

    CBookEngine& Engine() { return *m_engine; }
    CShellServices& Shell() { return m_shell; }
    void SetEditorServices(IEditorServices* editor) { m_editor.SetTarget(editor); }

private:
    CShellServices m_shell;
    CNoEditorServices m_editor;
    std::unique_ptr<CBookEngine> m_engine;
};

} // namespace folivo
