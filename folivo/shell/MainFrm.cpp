#include "folivo/shell/MainFrm.h"

#include "folivo/shell/FrameGeometry.h"
#include "platform/ui/FrameMap.h"

#include "folivo/engine/CatalogueXml.h"
#include "folivo/engine/importers/ImportItems.h"
#include "folivo/shell/AboutBox.h"
#include "folivo/shell/ChapterFont.h"
#include "folivo/shell/commands/CommandRules.h"
#include "folivo/shell/AppIcon.h"
#include "folivo/shell/DicDetailsFormView.h"
#include "folivo/shell/ImportMessages.h"
#include "folivo/editor/HtmlEditorView.h"
#include "folivo/editor/ResultsBar.h"
#include "folivo/editor/frame/FormatBar.h"
#include "folivo/editor/frame/SplitFrame.h"
#include "folivo/shell/EditorFrameMessages.h"
#include "folivo/editor/SourceView.h"
#include "folivo/editor/TabbedPageView.h"
#include "folivo/editor/WebSourceView.h"
#include "folivo/shell/EngineHost.h"
#include "folivo/shell/DlgInfo.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/ListSplitFrame.h"
#include "folivo/shell/NavOutlookBar.h"
#include "folivo/shell/PopupNotice.h"
#include "folivo/shell/ProjectFiles.h"
#include "folivo/shell/Resource.h"
#include "folivo/shell/AppServices.h"
#include "folivo/shell/SplashDlg.h"
#include "folivo/shell/StatusAdvert.h"
#include "folivo/shell/StatusAdvertLinks.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/ShareDialogs.h"
#include "folivo/shell/WebView.h"
#include "folivo/shell/commands/Commands.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Config.h"
#include "platform/ui/HandOver.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/ProgressStatusBar.h"
#include "platform/ui/UiThread.h"
#include "platform/fs/Path.h"

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace folivo
{

namespace
{
// The main menu: per pull-down, its commands in order (0 a separator).
// Where the digest of the last saved working folder waits for the next start.
const char kSavedDigestKey[] = "/Project/SavedDigest";

const std::vector<std::vector<int>> kMenus = {
    {ID_PROJECT_OPEN, ID_PROJECT_SAVE, ID_PROJECT_SAVE_AS, 0, ID_APP_EXIT},
    {ID_PAGE_UNDO, ID_PAGE_REDO, 0, ID_PAGE_CUT, ID_PAGE_COPY, ID_PAGE_PASTE, 0, ID_FIND_REPLACE},
    {ID_WIZARD, 0, ID_MAKE_JAR, ID_MAKE_PDF, ID_MAKE_CHM, ID_MAKE_HTML, ID_MAKE_UMD, ID_MAKE_WORD,
     ID_MAKE_TXT, ID_MAKE_BLOG, ID_DIRECT_UPLOAD},
    {ID_GET_WEB_BOOK, ID_GET_LOCAL_CONTENT, ID_RENAME_ENTRIES, ID_BOOK_SETTINGS, ID_LOGIN_LOGOUT,
     ID_MAKE, 0, ID_GOTO_UPLOADS, ID_GOTO_DOWNLOADS, ID_LATEST_RECOMMENDED},
    {ID_VIEW_TOOLBAR, 0, ID_RESTORE_DEFAULTS, 0, ID_OPTIONS},
    {ID_HELP_TOPICS, ID_FEEDBACK, 0, ID_CHECK_VERSION, 0, ID_APP_ABOUT},
};

struct ToolDef
{
    int id;
    const char* art;
};
// The main toolbar (0 a separator).
const ToolDef kTools[] = {
    {ID_PROJECT_OPEN, wxART_FILE_OPEN},
    {ID_PROJECT_SAVE, wxART_FILE_SAVE},
    {0, nullptr},
    {ID_WIZARD, wxART_NEW},
    {ID_MAKE_JAR, wxART_EXECUTABLE_FILE},
    {ID_MAKE_PDF, wxART_PRINT},
    {ID_MAKE_CHM, wxART_HELP_BOOK},
    {ID_MAKE_WORD, wxART_REPORT_VIEW},
    {ID_MAKE_TXT, wxART_NORMAL_FILE},
    {ID_DIRECT_UPLOAD, wxART_GO_UP},
    {0, nullptr},
    {ID_ADD_ENTRIES, wxART_PLUS},
    {ID_DELETE_BUTTON, wxART_DELETE},
    {ID_RENAME_ENTRIES, wxART_EDIT},
    {ID_FIND_REPLACE, wxART_FIND_AND_REPLACE},
    {ID_BOOK_SETTINGS, wxART_LIST_VIEW},
    {ID_MAKE, wxART_TICK_MARK},
    {0, nullptr},
    {ID_HELP_TOPICS, wxART_HELP},
    {ID_GOTO_SITE, wxART_GO_HOME},
    {0, nullptr},
    {ID_LOGIN_LOGOUT, wxART_GO_FORWARD},
};

// The shortcut shown with the wizard's menu item would take Ctrl+Z from undo.
std::wstring MenuItemLabel(int command)
{
    std::wstring label = MenuLabelForWx(UiText(static_cast<uint32_t>(command)));
    if (command == ID_WIZARD)
        label = label.substr(0, label.find(L'\t'));
    return label;
}

// The status-bar prompt and the tooltip of a command ("prompt\ntooltip").
void CommandPrompt(int command, std::wstring& prompt, std::wstring& tip)
{
    const std::wstring text = UiText(0x08000000u + static_cast<uint32_t>(command));
    const size_t nl = text.find(L'\n');
    prompt = text.substr(0, nl);
    tip = nl == std::wstring::npos ? text : text.substr(nl + 1);
}

// Files dropped anywhere on the main window. The drop is finished first; the
// files are taken in afterwards, since that may open the wizard.
class CFrameDropTarget : public wxFileDropTarget
{
public:
    explicit CFrameDropTarget(CMainFrame& frame) : m_frame(frame) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override
    {
        std::vector<std::wstring> files;
        for (const wxString& name : names)
            files.push_back(name.ToStdWstring());
        CMainFrame* frame = &m_frame;
        frame->CallAfter([frame, files] { frame->DropFiles(files); });
        return true;
    }

private:
    CMainFrame& m_frame;
};

} // namespace

CMainFrame::CMainFrame(CFolivoAppState& app)
    : wxFrame(nullptr, wxID_ANY, L"Folivo", wxDefaultPosition, wxSize(1000, 700)), m_app(app)
{
    m_engine = app.m_engineHost ? app.m_engineHost
                                : std::make_shared<CEngineHost>(app, app.m_strAppDir);
    m_engine->Shell().AttachFrame(this);
    SetIcons(AppIcons());
    m_aui.SetManagedWindow(this);
    CreateMenuBar();
    CreateStatusBar4();
    CreateToolBar();
    CreateClient();
    // Made books become rows of the upload list.
    m_siteServices = std::make_unique<CUploadListSiteServices>(
        m_engine->Shell(), m_app, [this] { return m_listFrame->UploadView(); });
    static_cast<CUploadListSiteServices*>(m_siteServices.get())->AttachFrame(this);
    m_engine->Engine().SetSiteServices(m_siteServices.get());
    InstallCommands();
    InstallMessages();
    InstallProjectCommands();
    InstallAccelerators();
    SetDropTarget(new CFrameDropTarget(*this));
    m_restartProgram = [settings = app.m_infoIni] { RestartProgramAtExit(settings); };
    plat::ui::LoadLayout(m_aui, "MainFrame");
    // The navigation bar's caption is the program's, whatever the saved layout says.
    m_aui.GetPane("NavigationBar").Caption(L"导航条");
    m_aui.Update();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    AskBeforeCloseDuringWait(this);
    // The place and size kept for the next start are those of the window
    // when it is neither maximised nor minimised.
    auto keepNormal = [this](wxEvent& e)
    {
        e.Skip();
        if (!IsShown() || IsIconized() || IsFullScreen())
            return;
        if (IsMaximized())
        {
            m_awaitMaximize = false;
            m_wasMaximized = true;
            return;
        }
        if (m_awaitMaximize)
            return; // the sizes the window passes through before it is maximised
        if (m_wasMaximized)
        {
            // Restored: a window manager that never saw the window unmaximised
            // (a maximised start) restores it to the size of its first map,
            // a sliver; it goes back to the place and size kept. The toolkit
            // learns the restored frame's borders only a moment later and
            // then keeps the inside's size, growing the window: the size is
            // put again until the frame has settled.
            m_wasMaximized = false;
            m_restoredAt = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() - m_restoredAt < std::chrono::seconds(2) && !m_normalRect.IsEmpty())
        {
            if (GetRect() != m_normalRect)
                SetSize(m_normalRect);
            return;
        }
        m_normalRect = GetRect();
    };
    Bind(wxEVT_SIZE, keepNormal);
    Bind(wxEVT_MOVE, keepNormal);
}

void CMainFrame::ShowWhereKept()
{
    const bool maximize = PlaceMainFrame(*this, GetSize());
    m_normalRect = GetRect();
    m_awaitMaximize = maximize;
    // A window manager places the window itself when it maps it: it goes
    // where it was placed once it is on the screen.
    if (!maximize)
        plat::ui::WhenFirstMapped(*this, [this, at = m_normalRect.GetPosition()]
                                  { plat::ui::ForceMove(*this, at); });
    plat::ui::LayOutAtOwnSizeOnFirstShow(*this);
    Show();
    if (maximize)
        Maximize();
}

CMainFrame::~CMainFrame()
{
    m_msgs.Close();
    m_engine->Engine().SetSiteServices(nullptr);
    m_engine->Shell().AttachFrame(nullptr);
    m_engine->Shell().m_findCataloguePane = nullptr;
    if (m_handOver)
        m_handOver->Stop();
    m_aui.UnInit();
    // The catalogue pane reads the engine's catalogue: it goes before the
    // engine does.
    if (m_cataloguePane)
        m_cataloguePane->Destroy();
    m_cataloguePane = nullptr;
    // The site view calls its host: it goes before the host does.
    if (m_siteView)
        m_siteView->Destroy();
    m_siteView = nullptr;
}

void CMainFrame::CreateMenuBar()
{
    auto* bar = new wxMenuBar;
    for (size_t p = 0; p < kMenus.size(); ++p)
    {
        auto* menu = new wxMenu;
        for (int command : kMenus[p])
        {
            if (command == 0)
            {
                menu->AppendSeparator();
                continue;
            }
            std::wstring prompt, tip;
            CommandPrompt(command, prompt, tip);
            if (command == ID_VIEW_TOOLBAR)
                menu->AppendCheckItem(plat::ui::WxCommandId(command), MenuItemLabel(command),
                                      prompt);
            else
                menu->Append(plat::ui::WxCommandId(command), MenuItemLabel(command), prompt);
        }
        bar->Append(menu, UiText(static_cast<uint32_t>((p + 1) * 0x01000000)));
    }
    SetMenuBar(bar);
}

void CMainFrame::CreateStatusBar4()
{
    m_statusBar = new plat::ui::CProgressStatusBar(this, wxID_ANY);
    const int widths[4] = {-1, 48, 48, 48};
    m_statusBar->SetFieldsCount(4, widths);
    SetStatusBar(m_statusBar);
    SetStatusBarPane(0);
    m_advert = std::make_unique<CStatusAdvert>(
        AdvertLink{L"到 folivo.cn 获取帮助和电子书", SiteAddress() + L"/help/"});
    m_adLinks = std::make_unique<CStatusAdvertLinks>(
        m_statusBar, *m_advert, SiteAddress(),
        [this](const std::atomic<bool>& cancel)
        { return m_requestAdvert ? m_requestAdvert(cancel) : std::wstring(); });
    // CAP, NUM and SCRL follow the keyboard's lock states; the desktop tells
    // no window when they change, so they are looked at a few times a second.
    m_keyStateTimer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateKeyStatePanes(); },
         m_keyStateTimer.GetId());
    UpdateKeyStatePanes();
    m_keyStateTimer.Start(200);
}

void CMainFrame::UpdateKeyStatePanes()
{
    struct Lock
    {
        wxKeyCode key;
        const wchar_t* text;
    };
    const Lock locks[3] = {{WXK_CAPITAL, L"CAP"}, {WXK_NUMLOCK, L"NUM"}, {WXK_SCROLL, L"SCRL"}};
    for (int i = 0; i < 3; ++i)
    {
        const wxString text = wxGetKeyState(locks[i].key) ? locks[i].text : L"";
        if (m_statusBar->GetStatusText(i + 1) != text)
            m_statusBar->SetStatusText(text, i + 1);
    }
}

void CMainFrame::CreateToolBar()
{
    m_toolBar = new wxAuiToolBar(this, IDR_MAINFRAME, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    for (const ToolDef& t : kTools)
    {
        if (t.id == 0)
        {
            m_toolBar->AddSeparator();
            continue;
        }
        std::wstring prompt, tip;
        CommandPrompt(t.id, prompt, tip);
        const wxString label = t.id == ID_DELETE_BUTTON ? wxString(L"测试") : wxString(tip);
        m_toolBar->AddTool(plat::ui::WxCommandId(t.id), label,
                           wxArtProvider::GetBitmap(t.art, wxART_TOOLBAR, wxSize(24, 24)), tip,
                           wxITEM_NORMAL);
        if (auto* tool = m_toolBar->FindTool(plat::ui::WxCommandId(t.id)))
            tool->SetLongHelp(prompt);
    }
    // The delete button drops down its two delete commands; its face does nothing.
    m_toolBar->SetToolDropDown(plat::ui::WxCommandId(ID_DELETE_BUTTON), true);
    m_toolBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnDeleteDropDown, this,
                    plat::ui::WxCommandId(ID_DELETE_BUTTON));
    m_toolBar->Realize();
    // Pointing at a button puts its prompt into status pane 0, as the menu
    // items do; wxAuiToolBar itself only shows the tooltip.
    auto showPrompt = [this](wxMouseEvent& event)
                    {
                        const wxAuiToolBarItem* tool =
                            m_toolBar->FindToolByPosition(event.GetX(), event.GetY());
                        const int id = tool && tool->GetKind() != wxITEM_SEPARATOR ? tool->GetId()
                                                                                    : wxID_NONE;
                        if (id != m_hoverTool)
                        {
                            m_hoverTool = id;
                            DoGiveHelp(id != wxID_NONE ? tool->GetLongHelp() : wxString(),
                                       id != wxID_NONE);
                        }
                        event.Skip();
                    };
    // A pointer that jumps onto a button brings only an enter event.
    m_toolBar->Bind(wxEVT_MOTION, showPrompt);
    m_toolBar->Bind(wxEVT_ENTER_WINDOW, showPrompt);
    m_toolBar->Bind(wxEVT_LEAVE_WINDOW,
                    [this](wxMouseEvent& event)
                    {
                        if (m_hoverTool != wxID_NONE)
                        {
                            m_hoverTool = wxID_NONE;
                            DoGiveHelp(wxString(), false);
                        }
                        event.Skip();
                    });
    m_aui.AddPane(m_toolBar, wxAuiPaneInfo()
                                 .Name("MainToolbar")
                                 .Caption("Folivo")
                                 .ToolbarPane()
                                 .Top()
                                 .Gripper()
                                 .Dockable(true));
}

void CMainFrame::OnDeleteDropDown(wxAuiToolBarEvent& event)
{
    if (!event.IsDropDownClicked())
    {
        event.Skip();
        return;
    }
    wxMenu menu;
    menu.Append(plat::ui::WxCommandId(ID_DELETE_ALL_ENTRIES), L"删除全部目录");
    menu.Append(plat::ui::WxCommandId(ID_DELETE_ENTRY), L"删除当前目录");
    m_toolBar->SetToolSticky(plat::ui::WxCommandId(ID_DELETE_BUTTON), true);
    const wxRect rect = m_toolBar->GetToolRect(plat::ui::WxCommandId(ID_DELETE_BUTTON));
    m_toolBar->PopupMenu(&menu, rect.GetBottomLeft());
    m_toolBar->SetToolSticky(plat::ui::WxCommandId(ID_DELETE_BUTTON), false);
}

// The editor's tabbed view fills the editor frame; the engine reaches the
// editor, the source view and the results pane through it.
void CMainFrame::CreateEditorViews(wxWindow* host)
{
    auto* split = new CSplitFrame(host, &m_app.m_nEditorMode,
                                  [this] { return m_engine->Engine().SwitchToSelectedEntry(0); },
                                  &m_engine->Engine());
    CTabbedViewView* tabs = split->Tabs();
    JoinEditorFrame(m_msgs, *split, m_app);
    // Ctrl+V in the editor converts Word content and lone pictures first.
    tabs->Editor()->SetImportRtfPage([this] { return m_engine->Engine().ImportRtfPage(); });
    // The editor's cleaned pages come here for the style sheet and margins
    // (WM_EDITOR_NOTIFY, sent): the code, and the number of the load the
    // page belongs to, so that the apply never reaches a page that replaced it.
    CHtmlEditor* editorView = tabs->Editor();
    editorView->SetNotifier([this, editorView](int code, bool toMain) {
        if (toMain)
            m_msgs.Dispatch(EditorNotifyMsg{.code = code, .load = editorView->LoadNumber()});
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(split, 1, wxEXPAND);
    host->SetSizer(sizer);
    m_engine->SetEditorServices(tabs);
    RegisterViewWindow(ViewName<CTabbedViewView>::kName, 0, tabs, 1,
                       ViewName<CTabbedViewView>::kName);
    RegisterViewWindow(ViewName<CHtmlEditor>::kName, 0, tabs->Editor(), 1,
                       ViewName<CHtmlEditor>::kName);
    RegisterViewWindow(ViewName<CSourceView>::kName, 0, tabs->Source(), 1,
                       ViewName<CSourceView>::kName);
    // The editor's third tab is web view 1 (entries' sources and the pages
    // the transfer thread asks for).
    ++m_app.m_nNextWebViewId;
    RegisterViewWindow(viewname::kWeb, 1, tabs->Web(), 1, L"CBCGIEView1");
}

void CMainFrame::CreateClient()
{
    m_viewBook = new wxSimplebook(this, wxID_ANY);
    // Web view 0 (the site view) is put into this place by its own window.
    m_webViewPlace = new wxPanel(m_viewBook, plat::ui::WxCommandId(ID_PANE_FIRST));
    m_editorFrame = new wxPanel(m_viewBook, plat::ui::WxCommandId(ID_EDITOR_FRAME));
    m_listFrame = new CListSplitFrame(m_viewBook);
    TransferViewHost listHost;
    listHost.openUrl = [this](const std::wstring& url) { OpenInBrowser(url); };
    listHost.showFile = [this](const std::wstring& path)
    { m_engine->Engine().ShowInExplorer(path); };
    listHost.runCommand = [this](int command) { RunCommand(command); };
    m_listFrame->CreateViews(m_app, listHost);
    // Web view 0 shows the site's pages; its app links act only in our own
    // local pages and the site's.
    m_siteLinks = std::make_unique<CSiteLinkHost>(m_app, [this] { return this; });
    m_siteView = new CWebView(m_webViewPlace, m_app.m_nNextWebViewId++,
                              TrustedOrigins{m_app.m_strAppDir + L"/html", SiteAddress()},
                              m_siteLinks.get());
    m_siteView->SetUploadData(m_siteLinks->UploadData());
    m_siteView->SetLangLookup(PageLangTexts(0x0C0000F0));
    auto* webSizer = new wxBoxSizer(wxVERTICAL);
    webSizer->Add(m_siteView, 1, wxEXPAND);
    m_webViewPlace->SetSizer(webSizer);
    m_viewBook->AddPage(m_webViewPlace, viewname::kWeb);
    m_viewBook->AddPage(m_editorFrame, L"CSplitFrame");
    CreateEditorViews(m_editorFrame);
    m_viewBook->AddPage(m_listFrame, L"CListSplitFrame");
    m_viewBook->ChangeSelection(0);
    m_aui.AddPane(m_viewBook, wxAuiPaneInfo().Name("Views").CenterPane().PaneBorder(false));

    m_navBar = new CNavOutlookBar(this, this);
    CreateCataloguePane();
    // The bar is never narrower than the catalogue pane wants to be.
    const int catalogueWidth = m_cataloguePane->GetMinSize().x + 8;
    m_aui.AddPane(m_navBar, wxAuiPaneInfo()
                                .Name("NavigationBar")
                                .Caption(L"导航条")
                                .Left()
                                .Layer(1)
                                .BestSize(std::max(200, catalogueWidth), 400)
                                .MinSize(std::max(160, catalogueWidth), 200)
                                .Gripper()
                                .CloseButton(false)
                                .LeftDockable(true)
                                .RightDockable(false)
                                .TopDockable(false)
                                .BottomDockable(false));

    // The JAR content view is built hidden; its content comes with it.
    m_jarContentView = new wxPanel(this, plat::ui::WxCommandId(ID_JAR_CONTENT_VIEW),
                                   wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE);
    m_jarContentView->Hide();

    RegisterViewWindow(viewname::kWeb, 0, m_webViewPlace, FRAME_MAIN, L"CBCGIEView0");
    RegisterViewWindow(viewname::kCatalogue, 0, m_cataloguePane, FRAME_MAIN, viewname::kCatalogue);
    RegisterViewWindow(viewname::kUploads, 0, m_listFrame->UploadPlace(), FRAME_LIST,
                       viewname::kUploads);
    RegisterViewWindow(viewname::kDownloads, 0, m_listFrame->DownloadPlace(), FRAME_LIST,
                       viewname::kDownloads);
    m_activeView[FRAME_MAIN] = m_webViewPlace;
    m_activeView[FRAME_LIST] = m_listFrame->DownloadPlace();
}

void CMainFrame::SetCommandHandler(int id, std::function<void()> handler)
{
    m_commands[id] = std::move(handler);
}

void CMainFrame::RunCommand(int id)
{
    wxCommandEvent event(wxEVT_MENU, plat::ui::WxCommandId(id));
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void CMainFrame::OnMenu(wxCommandEvent& event)
{
    auto it = m_commands.find(plat::ui::CommandIdOf(event.GetId()));
    if (it == m_commands.end())
    {
        event.Skip();
        return;
    }
    std::function<void()> handler = it->second;
    handler();
}

bool CMainFrame::IsOwnCommandItem(wxObject* source) const
{
    if (source == m_toolBar)
        return true;
    wxMenu* menu = wxDynamicCast(source, wxMenu);
    if (!menu)
        return false;
    while (menu->GetParent())
        menu = menu->GetParent();
    // The menu bar's menus, and the menus the frame or its toolbar pop up.
    return menu->GetMenuBar() != nullptr || menu->GetInvokingWindow() == this ||
           menu->GetInvokingWindow() == m_toolBar;
}

void CMainFrame::OnUpdateUi(wxUpdateUIEvent& event)
{
    const int id = plat::ui::CommandIdOf(event.GetId());
    if (id == ID_VIEW_TOOLBAR)
    {
        event.Enable(true);
        event.Check(m_aui.GetPane("MainToolbar").IsShown());
        return;
    }
    if (id == ID_VIEW_EDITOR || id == ID_VIEW_EDITOR2)
    {
        event.Enable(FindViewOf<CTabbedViewView>(id == ID_VIEW_EDITOR ? 0 : 1) != nullptr);
        return;
    }
    // Menu items and main toolbar buttons of commands whose work comes with
    // later parts of the program show disabled. Windows (the navigation bar,
    // the catalogue pane) may carry ids from the command range too, and a menu
    // another window pops up (the format bar's overflow) holds that window's
    // commands: they are never switched off here.
    if (IsOwnCommandItem(event.GetEventObject()) && id >= 600 && id < 60000 && id != IDR_MAINFRAME)
        event.Enable(m_commands.count(id) != 0);
    else
        event.Skip();
}

void CMainFrame::InstallCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUi, this);
    InstallEditCommands(*this, m_app);
    InstallMakeCommands(*this, m_app);
    InstallSiteCommands(*this, m_app);
    InstallViewCommands(*this, m_app);
    InstallSettingsCommands(*this, m_app);
    InstallPrintCommands(*this, m_app);
}

void CMainFrame::InstallAccelerators()
{
    // The keys of the frame's accelerator table that the menu items do not
    // carry already; the framework commands go to the active view.
    struct Key
    {
        int flags;
        int key;
        int command;
    };
    const Key keys[] = {
        {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},   {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
        {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE}, {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
        {wxACCEL_CTRL, 'N', ID_FILE_NEW},           {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
        {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},     {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
        // No menu carries the print preview: its key.
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'P', ID_FILE_PRINT_PREVIEW},
    };
    std::vector<wxAcceleratorEntry> entries;
    for (const Key& k : keys)
        entries.emplace_back(k.flags, k.key, plat::ui::WxCommandId(k.command));
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

void CMainFrame::OnAfterStartup()
{
    SetTitle(L"Folivo v" + m_app.m_strVersion);
    m_listFrame->LoadTransferLists(m_engine->Engine().GetAppDir());
    // Web view 0 shows the site's book index.
    m_siteView->Navigate(SiteAddress() + L"/ebook/index.html");
    if (m_bAcceptHandOver && !m_handOver)
    {
        m_handOver = std::make_unique<plat::ui::CHandOverServer>();
        m_handOver->Listen([this](const plat::ui::HandOver& request)
                           { OnCopyData(request.code, request.text); });
    }
    m_bReady = true;
    if (m_onReady)
        m_onReady();
}

void CMainFrame::OnCopyData(unsigned code, const std::wstring& text)
{
    if (IsIconized())
        Iconize(false);
    Show();
    Raise();
    switch (code)
    {
    case HANDOVER_OPEN_PROJECT:
        if (!text.empty() && KeepOpenBook(3))
            OpenProject(text);
        break;
    case HANDOVER_LINKED_BOOK:
        ShowLinkedBook(text);
        break;
    case HANDOVER_UPLOAD_PDF:
        if (!text.empty())
            UploadPdfDirectly(text);
        break;
    default:
        break;
    }
    if (m_onHandOver)
        m_onHandOver(code, text);
}

void CMainFrame::ShowLinkedBook(const std::wstring& link)
{
    // One linked book at a time: a link handed over while its dialog is
    // open is dropped.
    if (m_bLinkDialogOpen)
        return;
    m_bLinkDialogOpen = true;
    {
        CShowDownDlg dialog(this, m_app, this, LinkedBookId(link));
        if (m_onLinkDialog)
            m_onLinkDialog(dialog);
        plat::ui::ShowModal(dialog);
    }
    m_bLinkDialogOpen = false;
}

void CMainFrame::UploadPdfDirectly(const std::wstring& pdfPath)
{
    m_app.m_book.m_strUploadLocalPath = pdfPath;
    m_app.m_book.m_nUploadType = 0;
    RunCommand(ID_DIRECT_UPLOAD);
}

void CMainFrame::ApplyLanguage()
{
    wxMenuBar* bar = GetMenuBar();
    for (size_t p = 0; bar && p < bar->GetMenuCount() && p < kMenus.size(); ++p)
    {
        const std::wstring top = UiText(static_cast<uint32_t>((p + 1) * 0x01000000));
        if (!top.empty())
            bar->SetMenuLabel(p, top);
        for (int command : kMenus[p])
        {
            if (command == 0)
                continue;
            wxMenuItem* item = bar->FindItem(plat::ui::WxCommandId(command));
            const std::wstring label = MenuItemLabel(command);
            if (item && !label.empty())
                item->SetItemLabel(label);
            std::wstring prompt, tip;
            CommandPrompt(command, prompt, tip);
            if (item && !prompt.empty())
                item->SetHelp(prompt);
        }
    }
    for (int tab = 0; tab < 3; ++tab)
    {
        const std::wstring name = UiText(0x09000000u + tab);
        if (!name.empty())
            m_navBar->SetTabTitle(tab, name);
    }
    // The first two buttons of the manage page and the first three of the
    // recommend page are named by their commands.
    const size_t counts[3] = {0, 2, 3};
    for (int page = 1; page <= 2; ++page)
    {
        std::vector<wxButton*> buttons = m_navBar->PageButtons(page);
        for (size_t i = 0; i < buttons.size() && i < counts[page]; ++i)
        {
            const std::wstring text =
                UiText(static_cast<uint32_t>(plat::ui::CommandIdOf(buttons[i]->GetId())));
            if (!text.empty())
                buttons[i]->SetLabel(text);
        }
        m_navBar->Layout();
    }
    for (const ToolDef& t : kTools)
    {
        if (t.id == 0)
            continue;
        std::wstring prompt, tip;
        CommandPrompt(t.id, prompt, tip);
        if (!tip.empty())
            m_toolBar->SetToolShortHelp(plat::ui::WxCommandId(t.id), tip);
        if (!prompt.empty())
            m_toolBar->SetToolLongHelp(plat::ui::WxCommandId(t.id), prompt);
    }
    m_toolBar->Realize();
    // The editor frame's format bar.
    if (wxWindow* tabs = FindViewOf<CTabbedViewView>())
        if (auto* split = dynamic_cast<CSplitFrame*>(tabs->GetParent()))
            split->FormatBar()->ApplyToolTexts(ToolButtonText);
    // The catalogue's column titles from the language file.
    m_engine->Engine().InitViewCaptions();
    m_aui.Update();
    Refresh();
}

void CMainFrame::RegisterViewWindow(const std::wstring& className, int viewId, wxWindow* window,
                                    int frame, const std::wstring& registryName)
{
    for (ViewEntry& e : m_viewEntries)
    {
        if (e.className == className && e.viewId == viewId)
        {
            if (m_activeView[e.frame] == e.window)
                m_activeView[e.frame] = window;
            e = ViewEntry{className, viewId, window, frame, registryName};
            return;
        }
    }
    m_viewEntries.push_back(ViewEntry{className, viewId, window, frame, registryName});
    if (frame >= 0 && frame < 3 && !m_activeView[frame])
        m_activeView[frame] = window;
}

wxWindow* CMainFrame::FindView(const std::wstring& className, int viewId) const
{
    // Only the web views and the tabbed views are told apart by their ids.
    const bool byId = className == viewname::kWeb || className == ViewName<CTabbedViewView>::kName;
    for (const ViewEntry& e : m_viewEntries)
        if (e.className == className && (!byId || e.viewId == viewId))
            return e.window;
    return nullptr;
}

const CMainFrame::ViewEntry* CMainFrame::EntryOf(const wxWindow* window) const
{
    for (const ViewEntry& e : m_viewEntries)
        if (e.window == window)
            return &e;
    return nullptr;
}

void CMainFrame::RegisterViews()
{
    auto record = [this](const wchar_t* name, const wxWindow* window)
    {
        if (window)
            m_app.ViewRegistry[name] = plat::ui::CommandIdOf(window->GetId());
    };
    if (wxWindow* web0 = FindView(viewname::kWeb, 0))
    {
        record(L"CBCGIEView0", web0);
        record(L"CMainFrame", m_viewBook);
    }
    record(L"CBCGIEView1", FindView(viewname::kWeb, 1));
    record(viewname::kCatalogue, FindView(viewname::kCatalogue, 0));
    if (wxWindow* downloads = FindView(viewname::kDownloads, 0))
    {
        record(viewname::kDownloads, downloads);
        record(L"CListSplitFrame", m_listFrame);
    }
    record(viewname::kUploads, FindView(viewname::kUploads, 0));
    if (wxWindow* tab0 = FindViewOf<CTabbedViewView>())
    {
        record(ViewName<CTabbedViewView>::kName, tab0);
        record(L"CSplitFrame", m_editorFrame);
    }
    record(ViewName<CHtmlEditor>::kName, FindViewOf<CHtmlEditor>());
    record(ViewName<CSourceView>::kName, FindViewOf<CSourceView>());
}

wxWindow* CMainFrame::ActiveViewOf(int frame) const
{
    return frame >= 0 && frame < 3 ? m_activeView[frame] : nullptr;
}

void CMainFrame::SetActiveView(wxWindow* view)
{
    if (const ViewEntry* e = EntryOf(view))
        m_activeView[e->frame] = view;
}

bool CMainFrame::ActivateView(const std::wstring& className, int viewId)
{
    wxWindow* target = FindView(className, viewId);
    if (!target)
        return false;
    wxWindow* current = ActiveViewOf(m_app.m_nActiveFrame);
    if (!current)
        return false;
    if (target == current)
        return true;
    const ViewEntry* currentEntry = EntryOf(current);
    if (currentEntry && currentEntry->className == viewname::kCatalogue)
    {
        plat::ui::MessageBox(this, L"active view is CDicDetailsFormView", L"Folivo");
        return false;
    }
    const ViewEntry* targetEntry = EntryOf(target);
    const int targetFrame = targetEntry ? targetEntry->frame : FRAME_MAIN;
    if (targetFrame != m_app.m_nActiveFrame)
    {
        m_viewBook->ChangeSelection(static_cast<size_t>(targetFrame));
        m_app.m_nActiveFrame = targetFrame;
    }
    // Inside a frame the views share one place: show the target's page.
    if (wxSimplebook* book = wxDynamicCast(target->GetParent(), wxSimplebook))
    {
        const int page = book->FindPage(target);
        if (page != wxNOT_FOUND)
            book->ChangeSelection(static_cast<size_t>(page));
    }
    target->Show();
    m_activeView[targetFrame] = target;
    target->Refresh();
    m_aui.Update();
    Layout();
    Refresh();
    return true;
}

void CMainFrame::ShowPopupNotice()
{
    const CTransferRecord& record = m_app.m_currentRecord;
    const int command = record.popup_command;
    auto* popup = new CPopupNotice(
        this, record.message, record.local_file,
        [this, command]
        {
            if (command)
                RunCommand(command);
        },
        [this](wxPoint where) { m_popupPosition = where; });
    popup->ShowAt(m_popupPosition);
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    m_keyStateTimer.Stop();
    if (event.CanVeto() && m_app.m_bAskSaveAtClose && m_engine->Engine().GetEntryCount() > 0 &&
        !UnchangedSinceSave())
        AskSaveProject(m_app, this, 1);
    SaveCurrentCatalogue();
    KeepSavedDigest();
    m_app.SaveCloseSettings();
    m_listFrame->SaveTransferLists(m_engine->Engine().GetAppDir());
    if (wxConfigBase* config = wxConfigBase::Get(false))
        m_recent->Save(*config);
    if (m_bRestarting)
    {
        // The defaults come back: no saved layout and no settings file.
        if (wxConfigBase* config = wxConfigBase::Get(false))
            config->DeleteGroup("/Workspace");
        std::error_code ec;
        std::filesystem::remove(m_app.m_infoIni, ec);
    }
    else
    {
        plat::ui::SaveLayout(m_aui, "MainFrame");
        if (wxConfigBase* config = wxConfigBase::Get(false))
            SaveFrameGeometry(*config, FrameGeometry{true,
                                                     m_normalRect.IsEmpty() ? GetRect() : m_normalRect,
                                                     IsMaximized()});
    }
    plat::ui::FlushConfig();
    if (m_handOver)
        m_handOver->Stop();
    CloseWaitWindow();
    // The workers go before the frame: its messages fail from now on (a
    // worker waiting in a send is released), then each worker is ended and
    // joined, and only then is the frame destroyed.
    m_msgs.Close();
    plat::ui::RunQueuedNow();
    for (const std::function<void()>& stop : m_workerStops)
        stop();
    m_workerStops.clear();
    if (m_bRestarting && m_restartProgram)
        m_restartProgram();
    Destroy();
}

void CMainFrame::RestartWithDefaults()
{
    m_bRestarting = true;
    m_app.m_bAskSaveAtClose = false;
    Close(true);
}

void CMainFrame::PostPopup(const std::wstring& title, const std::wstring& linkText)
{
    m_app.m_currentRecord.message = title;
    m_app.m_currentRecord.local_file = linkText;
    // The notice's link shows the download list.
    m_app.m_currentRecord.popup_command = ID_POPUP_LINK;
    CallAfter([this] { RunCommand(ID_SHOW_POPUP); });
}

bool CMainFrame::OpenInBrowser(const std::wstring& url)
{
    if (url.empty())
        return false;
    return m_engine->Shell().OpenUrl(url);
}

void CMainFrame::ShowLoginState(bool loggedIn)
{
    const int id = plat::ui::WxCommandId(ID_LOGIN_LOGOUT);
    const wxString label = loggedIn ? L"注销" : L"登录";
    m_toolBar->SetToolLabel(id, label);
    m_toolBar->SetToolShortHelp(id, label);
    m_toolBar->SetToolBitmap(
        id, wxArtProvider::GetBitmap(loggedIn ? wxART_GO_BACK : wxART_GO_FORWARD, wxART_TOOLBAR,
                                     wxSize(24, 24)));
    m_toolBar->Realize();
    m_aui.Update();
    Refresh();
}

void CMainFrame::ApplyChapterFont(const ChapterFontChoice& choice, bool clear)
{
    CBookEngine& engine = m_engine->Engine();
    ShowWaitWindow(this);
    // Edits of the shown page go into its file before every page is rewritten.
    engine.SwitchToSelectedEntry(0);
    const std::wstring tag = ChapterFontTag(choice, clear);
    if (m_cataloguePane)
    {
        std::list<std::wstring> pages;
        engine.ProcessAllPages(pages, engine.GetAppDir() + L"/current_data/",
                               LocalPages::AsTheyAre);
        for (const std::wstring& item : pages)
        {
            // "title|page|position": a title may hold "|" itself, so the page
            // is read from the end.
            const size_t last = item.rfind(L'|');
            if (last == std::wstring::npos || last == 0)
                continue;
            const size_t before = item.rfind(L'|', last - 1);
            if (before == std::wstring::npos)
                continue;
            engine.RunPageJob(pagejob::ApplyFont{item.substr(before + 1, last - before - 1), tag});
        }
        engine.ClosePageProcessor();
    }
    engine.ShowCurrentPage();
    HideWaitWindow(this);
}

void CMainFrame::DropFiles(const std::vector<std::wstring>& files)
{
    DropSteps steps;
    steps.makeDataFolder = [this]
    {
        std::error_code ec;
        std::filesystem::create_directories(
            plat::ToFsPath(m_engine->Engine().GetAppDir() + L"/current_data"), ec);
    };
    steps.tell = [this](const std::wstring& text) { plat::ui::MessageBox(this, text, L"Folivo"); };
    steps.runNewBook = [this] { RunCommand(ID_WIZARD); };
    steps.importFiles = [this](std::vector<std::wstring>& pending) { ImportFiles(pending); };
    folivo::DropFiles(m_app, files, steps);
}

void CMainFrame::ImportFiles(std::vector<std::wstring>& files)
{
    std::list<std::wstring> items;
    importers::AddFilesAsItems(files, items, m_engine->Engine().GetEntryCount(),
                               m_engine->Engine().GetAppDir());
    if (items.empty())
        return;
    m_app.Imports().Add(items);
}

} // namespace folivo

namespace folivo
{

void CMainFrame::CreateCataloguePane()
{
    CNavListBar* host = m_navBar->CatalogueBar();
    m_cataloguePane = new CDicDetailsFormView(host, m_engine->Engine().Catalogue());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_cataloguePane, 1, wxEXPAND);
    host->SetSizer(sizer);
    m_cataloguePane->m_runCommand = [this](int command) { RunCommand(command); };
    m_cataloguePane->m_switchToSelectedEntry = [this]
    { m_engine->Engine().SwitchToSelectedEntry(0); };
    m_engine->Shell().m_findCataloguePane = [this]() -> ICataloguePane* { return m_cataloguePane; };
}

std::wstring CMainFrame::CurrentCataloguePath() const
{
    return m_engine->Engine().GetAppDir() + L"/current_data/dic_info.xml";
}

bool CMainFrame::LoadCurrentCatalogue()
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(plat::ToFsPath(CurrentCataloguePath()), ec))
        return false;
    m_engine->Engine().LoadCatalogueXml(CurrentCataloguePath());
    // The working folder as the last run left it: saved then, it is saved now
    // unless it changed since (UnchangedSinceSave compares).
    if (wxConfigBase* config = wxConfigBase::Get(false))
        m_savedDigest = config->Read(kSavedDigestKey, wxString()).ToStdString();
    return true;
}

void CMainFrame::KeepSavedDigest()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    if (m_engine->Engine().GetEntryCount() > 0 && UnchangedSinceSave())
        config->Write(kSavedDigestKey, wxString(m_savedDigest));
    else
        config->DeleteEntry(kSavedDigestKey);
}

// The catalogue names the cover "cover.<extension of the chosen file>" in the
// working folder, which the next start reads it from: that file is made the
// chosen picture, and no other cover file stays beside it. A chosen cover
// that is gone is no cover.
void CMainFrame::KeepCoverInWorkFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::wstring& cover = m_app.m_book.m_strCover;
    std::error_code ec;
    // A relative cover lies in the program folder, as the makers read it.
    fs::path source = plat::ToFsPath(cover);
    if (source.is_relative())
        source = plat::ToFsPath(m_engine->Engine().GetAppDir()) / source;
    if (!cover.empty() && !fs::is_regular_file(source, ec))
        cover.clear();
    const std::wstring kept = CoverValue(cover);
    if (!kept.empty())
    {
        const fs::path target = folder / plat::ToFsPath(kept);
        if (!fs::equivalent(source, target, ec))
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return; // the old files stay: better a stale cover than none
    }
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    {
        const std::string name = e.path().filename().string();
        if (name.rfind("cover.", 0) == 0 && plat::FromFsPath(e.path().filename()) != kept)
            fs::remove(e.path(), ec);
    }
}

bool CMainFrame::SaveCurrentCatalogue()
{
    CBookEngine& engine = m_engine->Engine();
    const std::filesystem::path file = plat::ToFsPath(CurrentCataloguePath());
    std::error_code ec;
    if (engine.GetEntryCount() <= 0)
    {
        // An emptied catalogue must not come back at the next start.
        std::filesystem::remove(file, ec);
        return true;
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    KeepCoverInWorkFolder(file.parent_path());
    return engine.SaveCatalogueXmlFile(CurrentCataloguePath()) == kXmlWritten;
}

} // namespace folivo
