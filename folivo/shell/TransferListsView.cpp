/*
 * Builds the list, its context menu and its printing for the views derived from it. Commands from
 * the menu, from a double-click or from a toolbar event all end in the derived class's OnCommand,
 * and events for commands outside m_menu are passed on to other handlers. Cell access is handed
 * straight to the list control, and printing first copies the visible cells into a PrintTable.
 * Site pages are opened through the host callback with an address made from the current session.
 */
#include "folivo/shell/TransferListsView.h"

#include "folivo/shell/AppLink.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/TransferListCtrl.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Prompt.h"

#include <wx/menu.h>
#include <wx/sizer.h>

#include <mutex>

namespace folivo
{

// Only the first "%s" is replaced, and a format without one is used as it stands. With the format
// "jump?s=%s&u=", an id that encodes to "ab1", the site "S" and the page "/p", the result is
// "jump?s=ab1&u=S/p". Site and page are appended without encoding, so callers encode the variable
// parts of a page themselves.
std::wstring SessionJumpAddress(const std::wstring& jumpFormat, const std::wstring& sessionId,
                                const std::wstring& site, const std::wstring& page)
{
    std::wstring jump = jumpFormat;
    const size_t at = jump.find(L"%s");
    if (at != std::wstring::npos)
        jump.replace(at, 2, UrlEncode(sessionId));
    return jump + site + page;
}

CTransferListsView::CTransferListsView(wxWindow* parent, CFolivoAppState& app,
                                       TransferViewHost host,
                                       const std::vector<TransferColumn>& columns,
                                       int progressColumn,
                                       std::vector<std::pair<int, std::wstring>> menu,
                                       int doubleClickCommand)
    : wxPanel(parent, wxID_ANY), m_app(app), m_host(std::move(host)), m_menu(std::move(menu))
{
    m_list = new CTransferListCtrl(this, wxID_ANY);
    for (const TransferColumn& c : columns)
    {
        const int column = m_list->InsertTextColumn(c.header, c.width);
        // The columns of width 0 keep the row's key and ids out of sight.
        if (c.width == 0)
            m_list->GetColumn(static_cast<unsigned>(column))->SetHidden(true);
    }
    // The index refers to the columns inserted by the loop above, so this has to follow it.
    m_list->InitProgressColumn(progressColumn);
    m_list->HideProgressPos(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);

    m_list->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU,
                 [this](wxDataViewEvent&) { ShowContextMenu(); });
    // OnCommand is pure virtual here, but the handler runs only on a later event, when the derived
    // object is complete. The double-click does not pass through HasCommand.
    m_list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED,
                 [this, doubleClickCommand](wxDataViewEvent&) { OnCommand(doubleClickCommand); });
    // The view's own commands are always there; the main window would grey
    // out the commands it has no handler for.
    Bind(wxEVT_UPDATE_UI,
         [this](wxUpdateUIEvent& event)
         {
             if (HasCommand(plat::ui::CommandIdOf(event.GetId())))
                 event.Enable(true);
             else
                 event.Skip();
         });
    Bind(wxEVT_MENU,
         [this](wxCommandEvent& event)
         {
             // CommandIdOf turns the wx id back into the program's command, the reverse of
             // WxCommandId in ShowContextMenu.
             const int command = plat::ui::CommandIdOf(event.GetId());
             if (HasCommand(command))
                 OnCommand(command);
             else
                 event.Skip();
         });
}

bool CTransferListsView::HasCommand(int command) const
{
    for (const auto& item : m_menu)
        if (item.first == command)
            return true;
    return false;
}

void CTransferListsView::ShowContextMenu()
{
    wxMenu menu;
    for (const auto& [command, text] : m_menu)
        menu.Append(plat::ui::WxCommandId(command), text);
    // PopupMenu returns only when the menu has closed, so the menu can live on the stack; the
    // choice arrives at the wxEVT_MENU handler bound in the constructor.
    PopupMenu(&menu);
}

int CTransferListsView::GetRowCount() const
{
    return m_list->GetRowCount();
}

std::wstring CTransferListsView::GetItemText(int row, int column) const
{
    return m_list->GetItemText(row, column);
}

void CTransferListsView::InsertRow(int row)
{
    m_list->InsertRow(row);
}

void CTransferListsView::SetItemText(int row, int column, const std::wstring& text)
{
    m_list->SetItemText(row, column, text);
}

bool CTransferListsView::SetColumnHeader(int column, const std::wstring& text)
{
    return m_list->SetColumnHeader(column, text);
}

int CTransferListsView::SelectedRow() const
{
    return m_list->GetSelectedRow();
}

// When no row is selected, `text` is left as the caller passed it.
bool CTransferListsView::SelectedText(int column, std::wstring& text)
{
    const int row = SelectedRow();
    if (row < 0)
    {
        Tell(L"未选定项");
        return false;
    }
    text = GetItemText(row, column);
    return true;
}

plat::ui::PrintTable CTransferListsView::TableForPrint() const
{
    plat::ui::PrintTable table;
    table.title = PrintTitle();
    // Keeps the list's own indices of the visible columns, so each row's cells line up with the
    // headers. Of eleven columns with the last three hidden, 0 to 7 are kept and every row gets
    // eight cells.
    std::vector<unsigned> shown;
    for (unsigned c = 0; c < m_list->GetColumnCount(); ++c)
    {
        const wxDataViewColumn* column = m_list->GetColumn(c);
        if (column->IsHidden())
            continue;
        shown.push_back(c);
        table.columns.push_back({column->GetTitle().ToStdWstring(), column->GetWidth()});
    }
    for (int row = 0; row < GetRowCount(); ++row)
    {
        std::vector<std::wstring> cells;
        for (unsigned c : shown)
            cells.push_back(GetItemText(row, static_cast<int>(c)));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

void CTransferListsView::Print(bool prompt)
{
    // Only an outright failure is reported; other results, such as a print that went through, stay
    // silent.
    if (plat::ui::PrintTableOnPrinter(this, TableForPrint(), prompt, plat::ui::ProgramPrintData()) ==
        plat::ui::PrintResult::Failed)
        Tell(plat::ui::kPrintFailedText);
}

void CTransferListsView::PrintPreview()
{
    if (!plat::ui::PreviewTable(wxGetTopLevelParent(this), TableForPrint(), plat::ui::kPrintPreviewCaption,
                                plat::ui::ProgramPrintData()))
        Tell(plat::ui::kPrintFailedText);
}

void CTransferListsView::OpenSitePage(const std::wstring& page)
{
    // One copy serves both values, so the jump format and the session id come from the same state
    // of the login.
    const SiteSession session = m_app.Session();
    if (m_host.openUrl)
        m_host.openUrl(SessionJumpAddress(session.jump_format, session.session_id, SiteAddress(),
                                          page));
}

std::wstring CTransferListsView::SessionId() const
{
    return m_app.Session().session_id;
}

void CTransferListsView::Tell(const std::wstring& text)
{
    plat::ui::MessageBox(this, text, L"Folivo");
}

} // namespace folivo
