// The add-entry page, the local and web content source pages, the tidy-up
// page and the pages whose work belongs to other parts of the program.
#include "folivo/engine/BookEngine.h"
#include "folivo/engine/importers/LinkCollector.h"
#include "folivo/shell/FolivoAppState.h"
#include "folivo/shell/LangTexts.h"
#include "folivo/shell/Localize.h"
#include "folivo/shell/wizard/BookSharePages.h"
#include "folivo/shell/wizard/PagesCommon.h"
#include "folivo/shell/wizard/SearchPage.h"
#include "platform/fs/Path.h"
#include "folivo/shell/wizard/TidyRules.h"
#include "folivo/shell/wizard/WizardPages.h"
#include "platform/ui/Prompt.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace folivo
{

// ---- Edit with a browse button ----

CBrowseEdit::CBrowseEdit(wxWindow* parent, int id, const std::wstring& text, BrowseMode mode)
    : wxPanel(parent, wxID_ANY), m_mode(mode)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The given id goes to the text field, not to the panel around it, so a search by id finds the
    // field itself.
    m_edit = new wxTextCtrl(this, id, W(text));
    m_button = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxSize(44, -1));
    sizer->Add(m_edit, 1, wxEXPAND);
    sizer->Add(m_button, 0, wxLEFT, 2);
    SetSizer(sizer);
    // From the start at the size that holds both: the panel's first layout
    // comes before its parent's, and would squeeze the button into the
    // default size of a new panel.
    Fit();
    // In Notify mode no dialog opens and the text stays as it is; the callback does all the work.
    // A cancelled dialog also leaves the text alone, yet the callback still runs, so it must cope
    // with an unchanged value.
    m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxString chosen;
        if (m_mode == BrowseMode::Notify)
            ;
        else if (m_mode == BrowseMode::Folder)
            chosen = wxDirSelector(wxString::FromUTF8("选择文件夹"), m_edit->GetValue(), 0, wxDefaultPosition, this);
        else
            chosen = wxFileSelector(wxString::FromUTF8("选择文件"), wxEmptyString, wxEmptyString, wxEmptyString,
                                    W(m_filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
        if (!chosen.empty())
        {
            m_edit->SetValue(chosen);
            // SetValue clears the field's modified flag; marking it again makes a picked path
            // count as an edit, like typed text.
            m_edit->MarkDirty();
        }
        if (m_onBrowsed)
            m_onBrowsed();
    });
}

std::wstring CBrowseEdit::Value() const
{
    return S(m_edit->GetValue());
}

void CBrowseEdit::SetValue(const std::wstring& text)
{
    // ChangeValue sends no text event, so a value set by code does not look like typing to the
    // handlers.
    m_edit->ChangeValue(W(text));
}

// ---- Single-entry dialog ----

namespace
{

bool AskOneEntry(wxWindow* parent, std::wstring& name, std::wstring& source)
{
    wxDialog dlg(parent, wxID_ANY, W(L"添加单条书目"));
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(&dlg, 1090, W(L"书目名称")), 0, wxALIGN_CENTER_VERTICAL);
    auto* nameEdit = new wxTextCtrl(&dlg, 1088, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    grid->Add(nameEdit, 1, wxEXPAND);
    grid->Add(new wxStaticText(&dlg, 1091, W(L"来源(URL/File)")), 0, wxALIGN_CENTER_VERTICAL);
    auto* sourceEdit = new CBrowseEdit(&dlg, 1089, L"", BrowseMode::File);
    // The kinds of file an entry is imported from.
    sourceEdit->SetFilter(L"all format (html,umd,txt,jar,chm,doc)|*.html;*.umd;*.txt;*.htm;*.jar;*.chm;*.doc");
    grid->Add(sourceEdit, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 8);
    top->Add(dlg.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dlg.SetSizerAndFit(top);
    LocalizeDialog(&dlg, 108);
    if (plat::ui::ShowModal(dlg) != wxID_OK)
        return false;
    // Both strings are written only after OK, so a cancel leaves the caller's values as they were.
    name = S(nameEdit->GetValue());
    source = sourceEdit->Value();
    return true;
}

} // namespace

// ---- Add-entry page ----

CAddEntryPage::CAddEntryPage(CMakeWizard& wizard, wxWindow* parent) : CWizardPage(wizard, WizardPage::AddEntry)
{
    // The base constructor is not given the parent; the window comes into being here, and it must
    // exist before controls can be made as its children.
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1114, W(L"您选择添加书目的内容来源")), 0, wxALL, 6);
    const wchar_t* labels[] = {L"互联网", L"本地文件夹(或文件),可导入chm,jar,umd,htm,txt格式文件)",
                               L"来自剪贴板的粘贴内容"};
    const int ids[] = {1059, 1060, 1037};
    for (int i = 0; i < 3; ++i)
    {
        m_sources[i] = new wxRadioButton(this, ids[i], W(labels[i]), wxDefaultPosition, wxDefaultSize,
                                         i == 0 ? wxRB_GROUP : 0);
        sizer->Add(m_sources[i], 0, wxALL, 4);
        m_sources[i]->Bind(wxEVT_RADIOBUTTON,
                           [this](wxCommandEvent&) { m_wizard.SetButtons(AddEntryButtons(m_wizard.PageCount(), Source())); });
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, 2513, W(L"书目名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_entryName = new wxTextCtrl(this, 10182, wxEmptyString);
    row->Add(m_entryName, 1);
    sizer->Add(row, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    LocalizeDialog(this, 1312);
    // Selecting by code sends no radio event, so the handlers above do not run and OnSetActive
    // sets the wizard's buttons.
    m_sources[0]->SetValue(true);
}

int CAddEntryPage::Source() const
{
    for (int i = 0; i < 3; ++i)
        if (m_sources[i]->GetValue())
            return i;
    // Without a set button the answer is the first source, the one the constructor selects.
    return 0;
}

void CAddEntryPage::OnSetActive()
{
    // The same call as in the radio handlers, so that showing the page and changing the source
    // lead to the same buttons.
    m_wizard.SetButtons(AddEntryButtons(m_wizard.PageCount(), Source()));
}

int CAddEntryPage::OnWizardNext()
{
    // The target is named by its index, since the web and the local page both lie ahead and the
    // next one in order is right only for source 0.
    return m_wizard.IndexOf(Source() == 0 ? WizardPage::WebSource : WizardPage::LocalSource);
}

bool CAddEntryPage::OnWizardFinish()
{
    // The name is checked before anything changes, so a refusal leaves the book and the catalogue
    // untouched and the page open.
    if (auto refusal = CheckClipboardEntryName(S(m_entryName->GetValue())))
    {
        ShowRefusal(this, *refusal, m_entryName);
        return false;
    }
    CFolivoAppState& app = m_wizard.Context().app;
    CBookEngine& engine = m_wizard.Context().engine;
    // The reset has to come before the id is read and the entry inserted, so that both belong to
    // the new book.
    if (StartsNewBook(m_wizard.PageCount(), m_wizard.Marker()))
        engine.ResetBookInfo(true);
    // Read before the insert, because it names the file of the entry about to be made: id 7 gives
    // current_data/7.htm.
    const int id = engine.Catalogue().GetNextEntryId();
    engine.Catalogue().InsertEntry(TrimBlanks(S(m_entryName->GetValue())), kPosTopLast, true, true, L"");
    // The unnamed stream is opened and closed within this statement. Nothing is written: it leaves
    // an empty file, and truncation empties one that is already there.
    std::ofstream(plat::ToFsPath(app.m_strAppDir) / "current_data" / (std::to_string(id) + ".htm"),
                  std::ios::binary | std::ios::trunc);
    engine.Shell().SendMainCommand(ID_VIEW_EDITOR);
    engine.Shell().ShowNavigationPane(0);
    engine.SwitchToSelectedEntry(0);
    if (TakesStagedUpload(m_wizard.PageCount(), app.m_currentRecord.book_format))
    {
        // Copied after the possible ResetBookInfo above, so these three fields are written last
        // and hold the staged record's values.
        app.m_book.m_nUploadType = app.m_currentRecord.upload_type;
        app.m_book.m_strUploadLocalPath = app.m_currentRecord.file_path;
        app.m_book.m_strUploadFormatComment = app.m_currentRecord.format_comment;
    }
    return true;
}

wxString CAddEntryPage::Title() const
{
    return W(L"添加书目向导");
}

// ---- Content source pages ----

CSourcePageBase::CSourcePageBase(CMakeWizard& wizard, WizardPage kind) : CWizardPage(wizard, kind) {}

// Builds what both source pages share and sets m_pattern, m_editButton and m_list, so it must run
// before code that uses them or calls RowsChanged. The button 1052 gets no handler here: each page
// finds it by id afterwards and binds its own way of fetching rows.
void CSourcePageBase::BuildList(wxSizer* sizer)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, 1099, W(L"自动目录名")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_pattern = new wxComboBox(this, 1085, wxEmptyString, wxDefaultPosition, wxSize(140, -1));
    for (const std::wstring& pattern : LangTextItems(0x0C000064))
        m_pattern->Append(W(pattern));
    m_pattern->SetSelection(0);
    row->Add(m_pattern, 0, wxRIGHT, 12);
    auto* collect = new wxButton(this, 1052, W(L"获取书目"));
    auto* addOne = new wxButton(this, wxID_ANY, W(L"添加单条书目"));
    auto* remove = new wxButton(this, 1042, W(L"删除书目"));
    m_editButton = new wxButton(this, wxID_ANY, W(L"编辑书目"));
    for (wxButton* b : {collect, addOne, remove, m_editButton})
        row->Add(b, 0, wxLEFT, 4);
    sizer->Add(row, 0, wxALL, 4);
    // Only one row can be selected, so a search from -1 for a selected item finds the row, or
    // gives -1 when there is none.
    m_list = new wxListCtrl(this, 1001, wxDefaultPosition, wxSize(-1, 220),
                            wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
    m_list->AppendColumn(W(L"序号"), wxLIST_FORMAT_LEFT, 50);
    m_list->AppendColumn(W(L"目录名称"), wxLIST_FORMAT_LEFT, 120);
    m_list->AppendColumn(W(L"来源"), wxLIST_FORMAT_LEFT, 380);
    LocalizeListColumns(m_list, 3, 1);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 4);
    addOne->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddOneEntry(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClearRows(); });
    m_editButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditCell(); });
    // Clicks remember their column (the edit works on it); the right click
    // offers "删除" and "修改".
    for (wxWindow* child : m_list->GetChildren())
        child->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            // The event's own position is relative to the child that was clicked, so the mouse's
            // screen position is used and ColumnAt converts it for the list.
            m_clickedColumn = ColumnAt(wxGetMousePosition());
            // Skipping lets the list handle the click as well; without it the click would not
            // select the row.
            e.Skip();
        });
    m_list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent& e) {
        if (e.GetIndex() < 0)
            return; // not on a row
        m_clickedColumn = ColumnAt(wxGetMousePosition());
        // The clicked row is selected first, because both menu commands work on the selection and
        // not on the event's row.
        m_list->SetItemState(e.GetIndex(), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        enum
        {
            kDelete = 1,
            kEdit,
        };
        wxMenu menu;
        menu.Append(kDelete, W(L"删除"));
        menu.Append(kEdit, W(L"修改"));
        // A menu closed without a choice gives an id that matches neither command, so nothing
        // happens.
        const int chosen = GetPopupMenuSelectionFromUser(menu, ScreenToClient(wxGetMousePosition()));
        if (chosen == kDelete)
            DeleteSelected();
        else if (chosen == kEdit)
            EditCell();
    });
    // Keys other than Delete are passed on, or the arrow keys would no longer move through the
    // list.
    m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_DELETE)
            DeleteSelected();
        else
            e.Skip();
    });
    // Enter in any control of the page fetches rows rather than finishing
    // the wizard; the open cell edit keeps its own Enter.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // The hook sees the key before the dialog's default button does. Enter is kept here by not
        // skipping it; with a modifier key held it goes its normal way.
        const int key = e.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !e.HasAnyModifiers() && !m_cellEdit)
            FetchRows();
        else
            e.Skip();
    });
}

int CSourcePageBase::ColumnAt(const wxPoint& screen) const
{
    // Every row has the same column edges; the first row gives them.
    const wxPoint at = m_list->ScreenToClient(screen);
    // Only x is compared, so the click may be on any row. With column edges at 0, 50 and 170, x =
    // 60 gives column 1. An empty list has no first row to measure and skips the loop.
    for (int column = 0; m_list->GetItemCount() > 0 && column < m_list->GetColumnCount(); ++column)
    {
        wxRect cell;
        if (m_list->GetSubItemRect(0, column, cell) && at.x >= cell.x && at.x <= cell.GetRight())
            return column;
    }
    // EditCell accepts columns 1 and 2 only, so -1 means that no edit opens.
    return -1;
}

void CSourcePageBase::EditCell()
{
    // Opens a text field over the clicked cell of the selected row. Column 0, the number, cannot
    // be edited, and neither can anything before a click has set a usable column.
    const long at = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (at < 0 || at >= static_cast<long>(m_rows.size()) || (m_clickedColumn != 1 && m_clickedColumn != 2))
        return;
    // An edit that is still open is stored first, while m_editRow and m_editColumn still name its
    // cell. The rectangle is read afterwards, because RowsChanged may lay the page out again.
    EndCellEdit(true);
    wxRect cell;
    if (!m_list->GetSubItemRect(at, m_clickedColumn, cell))
        return;
    m_editRow = at;
    m_editColumn = m_clickedColumn;
    const SourceRow& row = m_rows[at];
    // The edit goes into the list's own window of rows (below the column
    // headers), the child that holds the cell: there it is seen over the row.
    const wxPoint screen = m_list->ClientToScreen(cell.GetPosition() + wxPoint(1, 1));
    // The list itself is the fallback when no visible child holds the point. The point lies one
    // pixel inside the cell, so it does not fall on the edge between two windows.
    wxWindow* rows = m_list;
    for (wxWindow* child : m_list->GetChildren())
        if (child->IsShown() && child->GetScreenRect().Contains(screen))
            rows = child;
    // The cell's position is relative to the list and goes through screen coordinates to become
    // relative to the chosen parent. The height is at least the character height plus 10: a cell
    // 18 high with characters 16 high gets a field of 26.
    m_cellEdit = new wxTextCtrl(rows, wxID_ANY, W(m_editColumn == 1 ? row.name : row.source),
                                rows->ScreenToClient(m_list->ClientToScreen(cell.GetPosition())),
                                wxSize(cell.width, std::max(cell.height, m_list->GetCharHeight() + 10)),
                                wxTE_PROCESS_ENTER);
    m_cellEdit->Raise();
    m_cellEdit->SetFocus();
    m_cellEdit->SelectAll();
    // Enter or leaving the edit keeps the text; Escape drops it.
    m_cellEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CallAfter([this] { EndCellEdit(true); }); });
    m_cellEdit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // EndCellEdit destroys the field, which must not happen while the field is still handling
        // its own event, so the call waits until the handler has returned.
        CallAfter([this] { EndCellEdit(true); });
        e.Skip();
    });
    m_cellEdit->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Escape is not passed on, so it ends the edit and does not reach the dialog as a cancel.
        if (e.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] { EndCellEdit(false); });
        else
            e.Skip();
    });
}

void CSourcePageBase::EndCellEdit(bool keep)
{
    if (!m_cellEdit)
        return;
    // The member is cleared before anything else. Enter also leads to a loss of focus, so a second
    // call may already be queued; it finds null and returns instead of destroying the field twice.
    wxTextCtrl* edit = std::exchange(m_cellEdit, nullptr);
    if (keep && m_editRow >= 0 && m_editRow < static_cast<long>(m_rows.size()))
    {
        // The text goes into both m_rows and the list. FinishRows reads m_rows, so a change to the
        // list alone would be shown but not imported.
        const std::wstring text = S(edit->GetValue());
        (m_editColumn == 1 ? m_rows[m_editRow].name : m_rows[m_editRow].source) = text;
        m_list->SetItem(m_editRow, m_editColumn, W(text));
        // A new source can start or stop naming a Word file, and the local page shows its Word
        // choice by that.
        RowsChanged();
    }
    m_editRow = -1;
    edit->Destroy();
    m_list->SetFocus();
}

void CSourcePageBase::OnSetActive()
{
    m_wizard.SetButtons(SourcePageButtons(m_wizard.PageCount()));
    // Each time the page is shown the name pattern goes back to the first one; the rows already
    // listed stay.
    m_pattern->SetSelection(0);
}

int CSourcePageBase::NextNumber() const
{
    // Numbering goes on after the listed rows and the base: 3 rows on a base of 12 give 3 + 12 + 1
    // = 16, and an empty list on a base of 0 gives 1.
    return static_cast<int>(m_rows.size()) +
           RowNumberBase(m_wizard.PageCount(), m_wizard.Context().engine.GetEntryCount()) + 1;
}

void CSourcePageBase::AppendRows(const std::vector<SourceRow>& rows)
{
    // Row i of the list and m_rows[i] must describe the same entry, since editing, deleting and
    // opening use one index for both. New rows therefore go to the end of each, in the same order.
    for (const SourceRow& row : rows)
    {
        const long at = m_list->InsertItem(m_list->GetItemCount(), wxString::Format("%d", row.number));
        m_list->SetItem(at, 1, W(row.name));
        m_list->SetItem(at, 2, W(row.source));
        m_rows.push_back(row);
    }
    // Called once for the whole batch, so the page is laid out once and not for every row.
    RowsChanged();
}

void CSourcePageBase::AddOneEntry()
{
    std::wstring name, source;
    if (!AskOneEntry(this, name, source))
        return;
    // An entry added by hand takes the next number, just as fetched rows do.
    AppendRows({SourceRow{NextNumber(), name, source}});
}

void CSourcePageBase::DeleteSelected()
{
    // The open edit is dropped before the row goes; otherwise m_editRow could name the row that
    // moves up into its place and the text would land there.
    EndCellEdit(false);
    const long at = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (at < 0)
        return;
    m_list->DeleteItem(at);
    // The list's index fits m_rows as well, because both lose the same row here.
    m_rows.erase(m_rows.begin() + at);
    RowsChanged();
}

void CSourcePageBase::ClearRows()
{
    // Every row goes, whatever is selected, so an open edit has no cell left to write to and its
    // text is dropped.
    EndCellEdit(false);
    m_list->DeleteAllItems();
    m_rows.clear();
    RowsChanged();
}

bool CSourcePageBase::FinishRows(bool local)
{
    // Text still being typed in a cell counts as entered, so it reaches m_rows before the rows are
    // read below.
    EndCellEdit(true);
    CFolivoAppState& app = m_wizard.Context().app;
    CBookEngine& engine = m_wizard.Context().engine;
    if (StartsNewBook(m_wizard.PageCount(), m_wizard.Marker()))
        engine.ResetBookInfo(true);
    // Without a catalogue pane no row is queued, but the answer is still true and the wizard may
    // finish.
    if (!engine.Shell().FindCataloguePane())
        return true;
    std::list<std::wstring> items;
    // The rows become import items in list order; the flag picks the form for files or for web
    // addresses.
    for (const SourceRow& row : m_rows)
        items.push_back(local ? LocalImportItem(row) : WebImportItem(row));
    // The whole list is handed over at once, and this page imports nothing itself.
    app.Imports().Add(items);
    engine.Shell().SendMainCommand(ID_VIEW_EDITOR);
    engine.Shell().ShowNavigationPane(0);
    if (TakesStagedUpload(m_wizard.PageCount(), app.m_currentRecord.book_format))
    {
        // As on the add-entry page, the staged record's upload fields are copied after the reset.
        app.m_book.m_nUploadType = app.m_currentRecord.upload_type;
        app.m_book.m_strUploadLocalPath = app.m_currentRecord.file_path;
        app.m_book.m_strUploadFormatComment = app.m_currentRecord.format_comment;
    }
    return true;
}

CLocalSourcePage::CLocalSourcePage(CMakeWizard& wizard, wxWindow* parent)
    : CSourcePageBase(wizard, WizardPage::LocalSource)
{
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1097, W(L"添加内容来源  每行一个文件")), 0, wxALL, 4);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, 1098, W(L"本地目录")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_folder = new CBrowseEdit(this, 1087, L"", BrowseMode::Folder);
    row->Add(m_folder, 1);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    BuildList(sizer);
    auto* word = new wxBoxSizer(wxHORIZONTAL);
    word->Add(new wxStaticText(this, 1233, W(L"如何导入Word？")), 0, wxRIGHT, 8);
    m_wordFormatted = new wxRadioButton(this, 1134, W(L"带格式(含图片)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_wordText = new wxRadioButton(this, 1135, W(L"仅文字"));
    word->Add(m_wordFormatted, 0, wxRIGHT, 8);
    word->Add(m_wordText);
    sizer->Add(word, 0, wxALL, 4);
    SetSizer(sizer);
    LocalizeDialog(this, 1317);
    (wizard.Context().app.m_nWordImportMode == 0 ? m_wordFormatted : m_wordText)->SetValue(true);
    FindWindow(1052)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Scan(); });
    // A folder chosen with the browse button is scanned once.
    m_folder->m_onBrowsed = [this] {
        // The callback also runs after a cancelled dialog. Without this comparison the same folder
        // would be scanned again and AppendRows, which does not look for duplicates, would list
        // its files twice. The fetch button scans without this test.
        if (TrimBlanks(m_folder->Value()) != TrimBlanks(m_lastFolder))
            Scan();
        m_lastFolder = m_folder->Value();
    };
    // A double click on a row shows its file in the file manager.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { ShowSelectedFile(); });
    // No rows exist yet, so this first call hides the Word choice.
    RowsChanged();
}

void CLocalSourcePage::ShowSelectedFile()
{
    const long at = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (at < 0 || at >= static_cast<long>(m_rows.size()))
        return;
    // A row whose source is empty or only blanks opens nothing.
    const std::wstring path = TrimBlanks(m_rows[at].source);
    if (!path.empty())
        m_wizard.Context().engine.ShowInExplorer(path);
}

void CLocalSourcePage::Scan()
{
    // Each refusal below returns before AppendRows, so a failed scan leaves the listed rows as
    // they were.
    const std::wstring folder = TrimBlanks(m_folder->Value());
    if (folder.empty())
    {
        ShowRefusal(this, L"请先选择要导入的文件夹。", m_folder->Edit());
        return;
    }
    // With an error code is_directory does not throw; a path that cannot be examined counts as no
    // folder and is refused below.
    std::error_code ec;
    if (!std::filesystem::is_directory(plat::ToFsPath(folder), ec))
    {
        ShowRefusal(this, L"文件夹“" + folder + L"”不存在，请重新选择。", m_folder->Edit());
        return;
    }
    // The numbers start at NextNumber, so the rows of a second scan follow those already listed.
    std::vector<SourceRow> rows = ScanFolder(folder, S(m_pattern->GetValue()), NextNumber());
    // A scan that finds nothing says so rather than leaving the list as it was.
    if (rows.empty())
    {
        ShowRefusal(this,
                    L"文件夹“" + folder +
                        L"”中没有可以导入的文件（htm、html、txt、umd、jar、doc、docx、chm）。",
                    m_folder->Edit());
        return;
    }
    AppendRows(std::move(rows));
}

void CLocalSourcePage::RowsChanged()
{
    // Worked out again from all rows, not only from the new ones, because deleting or editing a
    // row can take the last Word file off the list.
    m_wordListed = false;
    for (const SourceRow& row : m_rows)
        m_wordListed = m_wordListed || ListsWordFile(row.source);
    FindWindow(1233)->Show(m_wordListed);
    m_wordFormatted->Show(m_wordListed);
    m_wordText->Show(m_wordListed);
    // Showing or hiding controls does not move the others; the layout gives the space back or
    // makes room.
    Layout();
}

int CLocalSourcePage::OnWizardBack()
{
    // Back skips the web page that sits between the add-entry page and this one.
    const int addEntry = m_wizard.IndexOf(WizardPage::AddEntry);
    // In a wizard without an add-entry page the index is negative, and -2 leaves the step back to
    // the wizard.
    return addEntry >= 0 ? addEntry : -2;
}

bool CLocalSourcePage::OnWizardFinish()
{
    CFolivoAppState& app = m_wizard.Context().app;
    // Must come before m_wordListed is read: it stores an open cell edit, which through
    // RowsChanged can still change that flag.
    FinishRows(true);
    // With no Word file listed the choice was hidden from the user, so the stored import mode
    // stays as it is.
    if (m_wordListed)
        app.m_nWordImportMode = m_wordFormatted->GetValue() ? 0 : 1;
    return true;
}

wxString CLocalSourcePage::Title() const
{
    return W(L"添加书目向导 - 本地文件");
}

CWebSourcePage::CWebSourcePage(CMakeWizard& wizard, wxWindow* parent)
    : CSourcePageBase(wizard, WizardPage::WebSource)
{
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, 1090, W(L"添加内容来源  每行一条url")), 0, wxALL, 4);
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, 1091, W(L"入口URL*")), 0, wxALIGN_CENTER_VERTICAL);
    m_entryUrl = new wxTextCtrl(this, 1014, wxEmptyString);
    grid->Add(m_entryUrl, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, 1092, W(L"URL过滤器")), 0, wxALIGN_CENTER_VERTICAL);
    // Notify mode keeps the browse button from opening a file dialog, so it only runs the callback
    // set below.
    m_filter = new CBrowseEdit(this, 1015, L"", BrowseMode::Notify);
    grid->Add(m_filter, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 4);
    BuildList(sizer);
    SetSizer(sizer);
    LocalizeDialog(this, 1318);
    FindWindow(1052)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Collect(); });
    // The filter's button makes a filter from one chapter's address.
    m_filter->m_onBrowsed = [this] {
        const std::wstring entry = TrimBlanks(S(m_entryUrl->GetValue()));
        // The filter is made from two addresses, so the entry address must be there before the
        // chapter's is asked for.
        if (entry.empty())
        {
            ShowRefusal(this, LangOr(0x0C000062, L"请先填好入口URL"), m_entryUrl);
            return;
        }
        wxTextEntryDialog dlg(this, W(L"请输入子章节URL"), W(L"获取过滤器"));
        if (plat::ui::ShowModal(dlg) != wxID_OK)
            return;
        const std::wstring chapter = TrimBlanks(S(dlg.GetValue()));
        // The pair is checked before the filter is made; a refusal leaves the present filter text
        // in place.
        if (const auto refusal = CheckChapterAddress(entry, chapter))
        {
            ShowRefusal(this, *refusal, m_filter->Edit());
            return;
        }
        m_filter->SetValue(CLinkCollector::MakeUrlFilter(entry, chapter));
        m_filter->Edit()->MarkDirty();
    };
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenSelected(); });
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { plat::ui::MessageBox(this, L"url help", L"Folivo"); });
}

void CWebSourcePage::Collect()
{
    const std::wstring entry = TrimBlanks(S(m_entryUrl->GetValue()));
    std::wstring filter = TrimBlanks(m_filter->Value());
    // Both fields are needed. When both are empty the refusal points to the entry address, the
    // first to fill in.
    if (entry.empty() || filter.empty())
    {
        ShowRefusal(this, LangOr(0x0C000063, L"\"入口URL\"或\"URL过滤器\"不能为空"),
                    entry.empty() ? m_entryUrl : m_filter->Edit());
        return;
    }
    // Checked on the UI thread before the worker starts, so a refused address costs no wait
    // window.
    if (const auto refusal = CheckEntryAddress(entry))
    {
        ShowRefusal(this, *refusal, m_entryUrl);
        return;
    }
    // The pages are fetched on a worker thread; the wait window's cancel
    // button ends the transfer that runs and the walk, and what was found so
    // far is listed.
    CBookEngine& engine = m_wizard.Context().engine;
    // The worker shares these variables by reference. The two flags are atomic because both
    // threads use them during the run; the set and the error text belong to the worker until the
    // join, and only then does this thread read them.
    std::set<std::wstring> accepted;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
    std::wstring entryError;
    std::thread worker([&] {
        CLinkCollector collector(engine);
        CLinkCollector::Options options;
        // Cancelling is a request: the collector asks through this function, and the worker ends
        // by itself.
        options.cancelled = [&] { return cancelled.load(); };
        int converted = 0;
        collector.CollectLinks(entry, filter, accepted, converted, options);
        entryError = collector.EntryPageError();
        // Set last, so the wait loop cannot end before the error text is stored.
        done = true;
    });
    {
        // The inner block removes the modal window before the results are listed or a message box
        // opens.
        wxProgressDialog wait(W(L"Folivo"), W(L"正在获取书目，请稍候..."), 100, this,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
        while (!done)
        {
            // Pulse gives false once cancel is pressed. The loop still runs on until the worker
            // reports done, and the window stays up for that time.
            if (!wait.Pulse())
                cancelled = true;
            wxMilliSleep(50);
        }
    }
    // The worker uses this method's local variables, so it has to end before they are read here or
    // go out of scope.
    worker.join();
    // Only after the join, when the worker no longer uses the engine.
    engine.ClosePageProcessor();
    std::vector<SourceRow> rows;
    int number = NextNumber();
    // One number serves both the row and its name: with NextNumber at 5, three links become rows
    // 5, 6 and 7, and the pattern is filled with the same values.
    for (const std::wstring& url : CLinkCollector::SortedForRows(accepted))
    {
        rows.push_back(SourceRow{number, NameFromPattern(S(m_pattern->GetValue()), number), url});
        ++number;
    }
    // Runs after a cancel too, so links found up to then are added.
    AppendRows(rows);
    // A cancel is reported first, so an empty result that the user caused is not shown as a
    // failure of the entry page.
    if (cancelled)
        plat::ui::MessageBox(this,
                             rows.empty() ? std::wstring(L"已取消获取书目，没有添加任何书目。")
                                          : L"已取消获取书目。已找到的" + std::to_wstring(rows.size()) +
                                                L"个书目已添加到列表中。",
                             L"Folivo", plat::ui::MB_ICONINFORMATION);
    else if (rows.empty())
        ShowRefusal(this, EntryPageFailureText(entry, entryError), m_entryUrl);
    SetFocus();
}

void CWebSourcePage::OpenSelected()
{
    const long at = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (at < 0 || at >= static_cast<long>(m_rows.size()))
        return;
    const std::wstring url = TrimBlanks(m_rows[at].source);
    // An address that IsBrowserUrl turns down is not opened, and the double click does nothing.
    if (IsBrowserUrl(url))
        m_wizard.Context().engine.Shell().OpenUrl(url);
}

bool CWebSourcePage::OnWizardFinish()
{
    return FinishRows(false);
}

wxString CWebSourcePage::Title() const
{
    return W(L"添加书目向导 - 互联网");
}

// ---- Tidy-up page ----

CTidyPage::CTidyPage(CMakeWizard& wizard, wxWindow* parent) : CWizardPage(wizard, WizardPage::Tidy)
{
    Create(parent);
    auto* sizer = new wxFlexGridSizer(3, 4, 4);
    // Columns 1 and 2 share spare width 2 to 3, while the number column keeps its size; only the
    // row of text boxes grows in height.
    sizer->AddGrowableCol(1, 2);
    sizer->AddGrowableCol(2, 3);
    sizer->AddGrowableRow(1);
    sizer->Add(new wxStaticText(this, 2100, W(L"书目编号")));
    sizer->Add(new wxStaticText(this, 2101, W(L"书目名称")));
    sizer->Add(new wxStaticText(this, 2102, W(L"来源")));
    // Line n of the three boxes belongs to the same entry. Wrapping a long name would push the
    // lines below it out of step, so it is off.
    const long style = wxTE_MULTILINE | wxTE_DONTWRAP;
    m_numbers = new wxTextCtrl(this, 1028, wxEmptyString, wxDefaultPosition, wxSize(70, 300), style);
    m_names = new wxTextCtrl(this, 1029, wxEmptyString, wxDefaultPosition, wxSize(200, 300), style);
    m_sources = new wxTextCtrl(this, 1043, wxEmptyString, wxDefaultPosition, wxSize(260, 300), style);
    for (wxTextCtrl* edit : {m_numbers, m_names, m_sources})
        sizer->Add(edit, 1, wxEXPAND);
    SetSizer(sizer);
    LocalizeDialog(this, 1314);
    // Fill only reads the catalogue into rows, so the map of edited lines is passed empty.
    std::map<std::wstring, std::wstring> none;
    std::map<int, EntryRow> rows;
    wizard.Context().engine.ExchangeEntryRows(none, rows, EntryRowsMode::Fill);
    const TidyTexts texts = BuildTidyTexts(rows);
    m_numbers->SetValue(W(texts.numbers));
    m_names->SetValue(W(texts.names));
    m_sources->SetValue(W(texts.sources));
    m_names->SetInsertionPoint(0);
    m_names->ShowPosition(0);
    // The page owns the link between the boxes. As a member it is destroyed before the base class
    // destroys the child windows it refers to.
    m_scrollTogether = std::make_unique<CSyncScroll>(std::vector<wxTextCtrl*>{m_numbers, m_names, m_sources});
}

void CTidyPage::OnSetActive()
{
    // This page has neither a step back nor one forward, so only Finish is offered.
    m_wizard.SetButtons(WIZB_FINISH);
}

bool CTidyPage::OnWizardFinish()
{
    // The boxes are read again in full and matched up by MapTidyLines, so moved or changed lines
    // count as they stand at this moment.
    auto edited = MapTidyLines(S(m_numbers->GetValue()), S(m_names->GetValue()), S(m_sources->GetValue()));
    // The call needs a row map in both modes; here nothing reads it afterwards.
    std::map<int, EntryRow> rows;
    m_wizard.Context().engine.ExchangeEntryRows(edited, rows, EntryRowsMode::ApplyEdited);
    return true;
}

wxString CTidyPage::Title() const
{
    return W(L"目录整理");
}

// ---- Pages of other parts ----

CNoticePage::CNoticePage(CMakeWizard& wizard, wxWindow* parent, WizardPage kind, const std::wstring& title,
                         const std::wstring& text)
    : CWizardPage(wizard, kind), m_title(title)
{
    Create(parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, W(text)), 0, wxALL, 12);
    SetSizer(sizer);
}

void CNoticePage::OnSetActive()
{
    // The index counts from 0, so with 4 pages index 3 is the last one and gets Finish in place of
    // Next.
    const bool last = m_wizard.ActiveIndex() == m_wizard.PageCount() - 1;
    m_wizard.SetButtons(last ? WIZB_BACK_FINISH : WIZB_BACK_NEXT);
}

CWizardPage* CreateWizardPage(CMakeWizard& wizard, wxWindow* parent, WizardPage kind)
{
    // The switch has no default, so a compiler can point out a page kind added without a case
    // here.
    switch (kind)
    {
    case WizardPage::Type: return new CTypePage(wizard, parent);
    case WizardPage::Details: return new CDetailsPage(wizard, parent);
    case WizardPage::AddEntry: return new CAddEntryPage(wizard, parent);
    case WizardPage::WebSource: return new CWebSourcePage(wizard, parent);
    case WizardPage::LocalSource: return new CLocalSourcePage(wizard, parent);
    case WizardPage::Make: return new CMakePage(wizard, parent);
    case WizardPage::Tidy: return new CTidyPage(wizard, parent);
    case WizardPage::Search: return CreateSearchPage(wizard, parent);
    case WizardPage::ShareNotice: return new CBookSharePage0(wizard, parent);
    case WizardPage::ShareMode: return new CBookSharePage1(wizard, parent);
    case WizardPage::ShareSummary: return new CBookSharePage2(wizard, parent);
    }
    // Reached only for a value outside the listed kinds; the caller then gets null instead of a
    // page.
    return nullptr;
}

} // namespace folivo
