/*
 * Builds the frame around a book with two empty panels and puts the list views into them later,
 * when CreateViews runs. Until then both view pointers are null: the command handler tests them,
 * and loading and saving belong after CreateViews. A message swaps the toolbars, while a toolbar
 * click comes as a menu event and goes to the view that has the command. Loading and saving take a
 * folder and get each file name from the list's format.
 */
#include "folivo/shell/ListSplitFrame.h"

#include "folivo/shell/DownloadListView.h"
#include "folivo/shell/UploadListView.h"
#include "folivo/shell/ViewNames.h"
#include "platform/fs/Path.h"
#include "platform/ui/Prompt.h"

#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Resource.h"
#include "platform/ui/CommandIds.h"

#include <wx/artprov.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace folivo
{

namespace
{
// The three arrays of a toolbar run in parallel: entry i of commands, labels and art makes button
// i. MakeToolBar reads four entries of each, so a fifth button needs all three arrays and the loop
// bound changed.
const int kUploadCommands[4] = {ID_UPLOAD_SHARE, ID_UPLOAD_WATCH, ID_UPLOAD_OPEN_LOCAL,
                                ID_UPLOAD_BOOK_HOME};
const wchar_t* const kUploadLabels[4] = {L"共享该书", L"监控共享情况", L"打开本地文件",
                                         L"到该书主页"};
const char* const kUploadArt[4] = {wxART_GO_UP, wxART_FIND, wxART_FILE_OPEN, wxART_GO_HOME};
const int kDownloadCommands[4] = {ID_DOWNLOAD_OPEN, ID_DOWNLOAD_BOOK_HOME, ID_DOWNLOAD_SENDER_HOME,
                                  ID_DOWNLOAD_ADD};
const wchar_t* const kDownloadLabels[4] = {L"打开文件", L"到图书主页", L"发送人主页",
                                           L"添加书籍下载"};
const char* const kDownloadArt[4] = {wxART_FILE_OPEN, wxART_GO_HOME, wxART_HELP_PAGE, wxART_PLUS};
} // namespace

CListSplitFrame::CListSplitFrame(wxWindow* parent)
    : wxPanel(parent, plat::ui::WxCommandId(ID_LIST_FRAME))
{
    auto* col = new wxBoxSizer(wxVERTICAL);
    m_uploadBar = MakeToolBar(kUploadCommands, kUploadLabels, kUploadArt);
    m_downloadBar = MakeToolBar(kDownloadCommands, kDownloadLabels, kDownloadArt);
    col->Add(m_uploadBar, 0, wxEXPAND);
    col->Add(m_downloadBar, 0, wxEXPAND);
    m_views = new wxSimplebook(this, wxID_ANY);
    m_uploadPlace = new wxPanel(m_views, plat::ui::WxCommandId(ID_PANE_FIRST));
    m_downloadPlace = new wxPanel(m_views, plat::ui::WxCommandId(ID_DOWNLOAD_LIST_VIEW));
    m_views->AddPage(m_uploadPlace, viewname::kUploads);
    m_views->AddPage(m_downloadPlace, viewname::kDownloads);
    // ChangeSelection, unlike SetSelection, sends no page events. The download page has index 1
    // because it was added second.
    m_views->ChangeSelection(1); // the download list is the active view
    col->Add(m_views, 1, wxEXPAND);
    SetSizer(col);

    m_msgs.On<ShowTransferListMsg>(
        [this](const ShowTransferListMsg& msg)
        {
            // 1 stands for the upload list and 2 for the download list; with another value the
            // toolbars stay as they are. The book's page is not changed here.
            if (msg.which == 1 || msg.which == 2)
            {
                GetSizer()->Show(m_uploadBar, msg.which == 1);
                GetSizer()->Show(m_downloadBar, msg.which == 2);
                Layout();
            }
        });
    // The toolbars' buttons are the commands of their lists' views.
    Bind(wxEVT_MENU,
         [this](wxCommandEvent& event)
         {
             const int command = plat::ui::CommandIdOf(event.GetId());
             // The pointers are read at each click, so this handler, bound before the views exist,
             // finds them once CreateViews has run.
             CTransferListsView* views[2] = {m_uploadView, m_downloadView};
             for (CTransferListsView* view : views)
                 if (view && view->HasCommand(command))
                 {
                     // The event is not skipped after this, so a command that a view has run does
                     // not reach the parent windows as well.
                     view->OnCommand(command);
                     return;
                 }
             event.Skip();
         });
}

void CListSplitFrame::CreateViews(CFolivoAppState& app, const TransferViewHost& host)
{
    // A second call would put another pair of views over the first. One pointer is enough to test,
    // since both are set together.
    if (m_uploadView)
        return;
    m_uploadView = new CUploadListView(m_uploadPlace, app, host);
    m_downloadView = new CDownloadListView(m_downloadPlace, app, host);
    for (auto [place, view] : {std::pair<wxWindow*, wxWindow*>{m_uploadPlace, m_uploadView},
                               {m_downloadPlace, m_downloadView}})
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 1, wxEXPAND);
        place->SetSizer(sizer);
    }
    Layout();
}

void CListSplitFrame::LoadTransferLists(const std::wstring& dir)
{
    const std::filesystem::path folder = plat::ToFsPath(dir);
    LoadTransferList(folder / TransferListFormatOf(LIST_UPLOAD).fileName, LIST_UPLOAD,
                     m_uploadView);
    LoadTransferList(folder / TransferListFormatOf(LIST_DOWNLOAD).fileName, LIST_DOWNLOAD,
                     m_downloadView);
}

void CListSplitFrame::SaveTransferLists(const std::wstring& dir)
{
    const std::filesystem::path folder = plat::ToFsPath(dir);
    const std::pair<int, ITransferTable*> lists[2] = {{LIST_UPLOAD, m_uploadView},
                                                      {LIST_DOWNLOAD, m_downloadView}};
    for (const auto& [which, table] : lists)
    {
        // After a message the loop goes on, so a failed upload list does not keep the download
        // list from being saved.
        switch (SaveTransferList(table, which, folder / TransferListFormatOf(which).fileName))
        {
        case TransferListSave::Written:
            break;
        case TransferListSave::TooLong:
            plat::ui::MessageBox(this, kTransferListTooLongText, L"Folivo");
            break;
        case TransferListSave::NotWritten:
            plat::ui::MessageBox(this, kTransferListSaveErrorText, L"Folivo");
            break;
        }
    }
}

wxToolBar* CListSplitFrame::MakeToolBar(const int* commands, const wchar_t* const* labels,
                                        const char* const* art)
{
    auto* bar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT);
    for (int i = 0; i < 4; ++i)
    {
        // The prompt's UI id is the command plus 0x08000000: a command 0x8003 would look up
        // 0x08008003. The prompt becomes the tooltip, and the label stands in when it is empty.
        std::wstring prompt = UiText(0x08000000u + commands[i]);
        bar->AddTool(plat::ui::WxCommandId(commands[i]), labels[i],
                     wxArtProvider::GetBitmap(art[i], wxART_TOOLBAR, wxSize(16, 16)),
                     prompt.empty() ? wxString(labels[i]) : wxString(prompt));
    }
    // Realize must follow the last AddTool, or the added tools do not show up.
    bar->Realize();
    // Toolbar clicks are menu events; they travel up to the main frame.
    return bar;
}

} // namespace folivo
