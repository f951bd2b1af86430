// CTransferListsView: what the upload and the download list views share: a
// report list with a progress column (CTransferListCtrl) that fills the view,
// its rows as text cells for the row rules and the list files
// (ITransferTable), its column headers for the language texts
// (IListHeaderView), a context menu of the view's four commands and the
// double-click.
//
// The views open the site's pages as the logged-in user through the session
// jump and reach the desktop and the main window through TransferViewHost.
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/engine/ShellServices.h"
#include "folivo/site/TransferLists.h"
#include "platform/ui/TablePrintout.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

namespace folivo
{

class CTransferListCtrl;
class CFolivoAppState;

// What the list views need of the program around them.
struct TransferViewHost
{
    // An http(s) address in the user's browser.
    std::function<void(const std::wstring& url)> openUrl;
    // A local file shown in the file manager.
    std::function<void(const std::wstring& path)> showFile;
    // A command of the main window, run as a click would run it.
    std::function<void(int command)> runCommand;
};

// One column of a list view: its header, width and header text id (0: none).
struct TransferColumn
{
    const wchar_t* header;
    int width;
};

class CTransferListsView : public wxPanel, public ITransferTable, public IListHeaderView
{
public:
    // `menu`: the context menu's commands and texts in order.
    CTransferListsView(wxWindow* parent, CFolivoAppState& app, TransferViewHost host,
                       const std::vector<TransferColumn>& columns, int progressColumn,
                       std::vector<std::pair<int, std::wstring>> menu, int doubleClickCommand);

    CTransferListCtrl* List() { return m_list; }

    // A command of the view (context menu, toolbar of the list frame).
    virtual void OnCommand(int command) = 0;
    bool HasCommand(int command) const;

    // ITransferTable
    int GetRowCount() const override;
    std::wstring GetItemText(int row, int column) const override;
    void InsertRow(int row) override;
    void SetItemText(int row, int column, const std::wstring& text) override;
    // IListHeaderView
    bool SetColumnHeader(int column, const std::wstring& text) override;

    // The selected row, or -1.
    int SelectedRow() const;

    // The list as it is printed: the columns in sight with their headers
    // and widths, every row, and the list's name as the title.
    plat::ui::PrintTable TableForPrint() const;
    // Prints the list through the print dialog (`prompt`) or at once.
    void Print(bool prompt);
    // The list's print preview.
    void PrintPreview();

protected:
    // The list's name on its printed pages.
    virtual std::wstring PrintTitle() const = 0;
    // The text of `column` in the selected row; false (after telling the
    // user "未选定项") when no row is selected.
    bool SelectedText(int column, std::wstring& text);
    // Opens a page of the site ("/ebook/...") as the logged-in user.
    void OpenSitePage(const std::wstring& page);
    // The session id of the logged-in user ("" when nobody is).
    std::wstring SessionId() const;
    void Tell(const std::wstring& text);

    CFolivoAppState& m_app;
    TransferViewHost m_host;

private:
    void ShowContextMenu();

    CTransferListCtrl* m_list = nullptr;
    std::vector<std::pair<int, std::wstring>> m_menu;
};

// The address of a site page opened through the session jump: the jump
// format with the (URL-encoded) session id in place of its "%s", followed by
// the site address and the page.
std::wstring SessionJumpAddress(const std::wstring& jumpFormat, const std::wstring& sessionId,
                                const std::wstring& site, const std::wstring& page);

} // namespace folivo
