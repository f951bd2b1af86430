// CMainFrame: Folivo's main window and the program's message hub. It carries
// the menu bar, the main toolbar, the status bar (pane 0 with the job
// progress gauge) and the docked navigation bar, and holds the places of the
// views: web view 0, the editor frame and the list frame, of which one shows
// at a time (switched through the view registry).
//
// Thread rules: UI thread only. Workers reach it through Messages() (post or
// send) and never touch its windows.
#pragma once

#include "folivo/shell/ViewNames.h"
#include "platform/ui/IdTimers.h"
#include "platform/ui/MsgTarget.h"

#include <filesystem>

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <map>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ISiteServices;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxMenuItem;
class wxSimplebook;
class wxDialog;

namespace plat::ui
{
class CProgressStatusBar;
class CHandOverServer;
} // namespace plat::ui

namespace folivo
{

class CDicDetailsFormView;
class CEngineHost;
class CStatusAdvert;
class CStatusAdvertLinks;
class CWebView;
class CSiteLinkHost;
struct ChapterFontChoice;
class CFolivoAppState;
class CListSplitFrame;
class CNavOutlookBar;
class CRecentFiles;

// Frames that hold views (CFolivoAppState::m_nActiveFrame).
enum
{
    FRAME_MAIN = 0,
    FRAME_EDITOR = 1,
    FRAME_LIST = 2,
};

class CMainFrame : public wxFrame
{
public:
    explicit CMainFrame(CFolivoAppState& app);
    ~CMainFrame() override;

    plat::ui::CMsgTarget& Messages() { return m_msgs; }
    plat::ui::CIdTimers& Timers() { return m_timers; }

    // Puts the language texts into the menu, the navigation bar and the toolbars.
    void ApplyLanguage();
    // Shows the window where the user left it (centred on the first start),
    // maximised when it was left maximised.
    void ShowWhereKept();

    // A command of the main frame: the handler runs for menu, toolbar and
    // button clicks with that id, and the command's menu item and button are
    // enabled (commands without a handler show disabled).
    void SetCommandHandler(int id, std::function<void()> handler);
    bool HasCommandHandler(int id) const { return m_commands.count(id) != 0; }
    // Runs a command as a click would.
    void RunCommand(int id);

    // The hand-over of a second instance or of the start-up: code 1 open a
    // project, 2 show a linked book, 3 upload a PDF; every code brings the
    // window up first.
    void OnCopyData(unsigned code, const std::wstring& text);
    // Hand-over code 2: the download-detail dialog of the linked book.
    void ShowLinkedBook(const std::wstring& link);
    // Hand-over code 3: the PDF is uploaded directly (ID_DIRECT_UPLOAD).
    void UploadPdfDirectly(const std::wstring& pdfPath);
    // Called with the linked book's dialog before it runs (tests watch it).
    std::function<void(wxDialog&)> m_onLinkDialog;
    // Called with the share dialog before it runs (tests watch it).
    std::function<void(wxDialog&)> m_onShareDialog;
    // Called once per hand-over after it was handled (tests watch it).
    std::function<void(unsigned, const std::wstring&)> m_onHandOver;

    // View registry and switching.
    void RegisterViewWindow(const std::wstring& className, int viewId, wxWindow* window, int frame,
                            const std::wstring& registryName);
    wxWindow* FindView(const std::wstring& className, int viewId) const;
    // The view of class `View` (ViewNames.h) with `viewId`, or null.
    template <class View> View* FindViewOf(int viewId = 0) const
    {
        return dynamic_cast<View*>(FindView(ViewName<View>::kName, viewId));
    }
    void RegisterViews();
    bool ActivateView(const std::wstring& className, int viewId);
    wxWindow* ActiveViewOf(int frame) const;
    // Called when the user moves into a view (the catalogue pane, for one).
    void SetActiveView(wxWindow* view);

    // The pop-up notice of the current record (title, link text, command).
    void ShowPopupNotice();
    // The pop-up texts of the current record, then the notice (posted).
    void PostPopup(const std::wstring& title, const std::wstring& linkText);
    wxPoint m_popupPosition{-1, -1};

    // Ready once the start-up task has reported: the title carries the
    // version and a second instance can hand over to this one.
    bool IsReady() const { return m_bReady; }
    std::function<void()> m_onReady;
    // Set by the instance that holds the single-instance lock: only it opens
    // the hand-over channel once ready.
    bool m_bAcceptHandOver = false;

    wxAuiManager& Aui() { return m_aui; }
    wxAuiToolBar* MainToolBar() { return m_toolBar; }
    plat::ui::CProgressStatusBar* ProgressStatusBar() { return m_statusBar; }
    CNavOutlookBar* NavigationBar() { return m_navBar; }
    wxWindow* EditorFrame() { return m_editorFrame; }
    CListSplitFrame* ListFrame() { return m_listFrame; }
    wxWindow* WebViewPlace() { return m_webViewPlace; }
    wxSimplebook* ViewBook() { return m_viewBook; }

    // The book engine and the catalogue pane.
    CEngineHost& EngineHost() { return *m_engine; }
    CDicDetailsFormView* CataloguePane() { return m_cataloguePane; }
    // The catalogue kept in the program folder between runs:
    // current_data/dic_info.xml. Loading a missing or broken file changes
    // nothing; saving an empty catalogue removes the file.
    std::wstring CurrentCataloguePath() const;
    bool LoadCurrentCatalogue();
    bool SaveCurrentCatalogue();
    void KeepCoverInWorkFolder(const std::filesystem::path& folder);
    // True when the book was saved and nothing changed since (the edited
    // page and the catalogue are written out first to tell).
    bool UnchangedSinceSave();
    // Keeps, for the next start, whether the working folder is as last saved.
    void KeepSavedDigest();

    // Web view 0, the site's pages; the advert links of status pane 0.
    CWebView* SiteView() { return m_siteView; }
    CStatusAdvertLinks* AdvertLinks() { return m_adLinks.get(); }
    // The site's advert reply for the status bar ("" when there is none).
    // The advert request; runs off the UI thread (see CStatusAdvertLinks).
    std::function<std::wstring(const std::atomic<bool>& cancel)> m_requestAdvert;

    // Every catalogue page gets the chapter font (or loses it with `clear`),
    // behind the wait window; the shown page is saved first and shown again
    // afterwards.
    void ApplyChapterFont(const ChapterFontChoice& choice, bool clear);

    // Files dropped on the window: with a book name they become import items
    // of the command thread, otherwise the new-book wizard runs first.
    void DropFiles(const std::vector<std::wstring>& files);
    // Turns files (consumed) into import items and queues them for the
    // command thread.
    void ImportFiles(std::vector<std::wstring>& files);

    // An http or https address in the user's browser.
    bool OpenInBrowser(const std::wstring& url);
    // The login button shows the log-in or the log-out state.
    void ShowLoginState(bool loggedIn);

    // Closes the window for good and starts the program again with its
    // defaults: the settings file and the saved layout go.
    void RestartWithDefaults();
    // Starts the program again once this one has ended (tests replace it).
    std::function<void()> m_restartProgram;

    // Project files. OpenProject unpacks the archive behind the wait window
    // and has the catalogue load it (asking nothing); false when the archive
    // was refused, and the open project then stays. SaveProject is the save
    // command (its questions, the file dialog, the archive).
    bool OpenProject(const std::wstring& path);
    // True when the archive was written.
    bool SaveProject();
    // The five recently used project files, newest first.
    std::vector<std::wstring> RecentFiles() const;
    // Ends a worker and waits for it (any worker that reaches this frame);
    // run at close after the frame's messages were closed, before the frame
    // goes. Stops run in the order they were added.
    void AddWorkerStop(std::function<void()> stop) { m_workerStops.push_back(std::move(stop)); }

    // Called when the wait window is up and the long work of a project
    // command is about to start (tests watch it).
    std::function<void()> m_onLongWorkStarts;
    // Called after each project command and hand-over (tests watch it).
    std::function<void(const std::wstring& what)> m_onProjectDone;

private:
    void CreateMenuBar();
    void CreateToolBar();
    void CreateStatusBar4();
    void UpdateKeyStatePanes();
    void CreateClient();
    void CreateEditorViews(wxWindow* host);
    void InstallCommands();
    void InstallAccelerators();
    void InstallMessages();
    void InstallProjectCommands();
    void OpenProjectCommand();
    void OnJobState(bool ends, intptr_t value);
    void InsertPageText(const std::wstring& address);
    bool KeepOpenBook(int tip);
    bool ProjectTargetAccepted(const std::wstring& path);
    void OpenRecentFile(size_t index);
    void AddRecentFile(const std::wstring& path);
    void RefreshRecentMenu();
    void CreateCataloguePane();
    void OnAfterStartup();
    void OnUpdateUi(wxUpdateUIEvent& event);
    // A menu item or main toolbar button of the frame's own commands.
    bool IsOwnCommandItem(wxObject* source) const;
    void OnMenu(wxCommandEvent& event);
    void OnDeleteDropDown(wxAuiToolBarEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CFolivoAppState& m_app;
    std::shared_ptr<CEngineHost> m_engine;
    CDicDetailsFormView* m_cataloguePane = nullptr;
    std::unique_ptr<CRecentFiles> m_recent;
    std::vector<wxMenuItem*> m_recentItems;
    bool m_bProjectSaved = false; // the last save command wrote its archive
    std::string m_savedDigest;    // the working folder as the last save left it
    wxRect m_normalRect;          // the window when last neither maximised nor minimised
    bool m_awaitMaximize = false; // shown maximised, the window manager not yet done
    bool m_wasMaximized = false;
    std::chrono::steady_clock::time_point m_restoredAt; // when it last left the maximised state
    wxAuiManager m_aui;
    wxAuiToolBar* m_toolBar = nullptr;
    plat::ui::CProgressStatusBar* m_statusBar = nullptr;
    wxTimer m_keyStateTimer;
    int m_hoverTool = wxID_NONE; // the toolbar button whose prompt shows
    CNavOutlookBar* m_navBar = nullptr;
    wxSimplebook* m_viewBook = nullptr;
    wxWindow* m_webViewPlace = nullptr;
    wxWindow* m_editorFrame = nullptr;
    CListSplitFrame* m_listFrame = nullptr;
    // The engine's site services while the frame lives (the upload list).
    std::unique_ptr<ISiteServices> m_siteServices;
    wxWindow* m_jarContentView = nullptr;
    CWebView* m_siteView = nullptr;
    std::unique_ptr<CSiteLinkHost> m_siteLinks;
    bool m_bLinkDialogOpen = false;
    std::unique_ptr<CStatusAdvert> m_advert;
    std::unique_ptr<CStatusAdvertLinks> m_adLinks;
    bool m_bRestarting = false;
    std::unique_ptr<plat::ui::CHandOverServer> m_handOver;
    bool m_bReady = false;
    plat::ui::CMsgTarget m_msgs;
    plat::ui::CIdTimers m_timers;
    std::map<int, std::function<void()>> m_commands;
    std::vector<std::function<void()>> m_workerStops;

    struct ViewEntry
    {
        std::wstring className;
        int viewId;
        wxWindow* window;
        int frame;
        std::wstring registryName;
    };
    std::vector<ViewEntry> m_viewEntries;
    wxWindow* m_activeView[3] = {};
    const ViewEntry* EntryOf(const wxWindow* window) const;
};

} // namespace folivo
