#include "folivo/shell/DropTreeCtrl.h"

#include "folivo/shell/Resource.h"
#include "folivo/shell/TreeRowLines.h"

#include <wx/dataobj.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include <gtk/gtk.h>

namespace folivo
{

namespace
{
// The data format of a drag inside the catalogue; other formats are not
// accepted, so nothing from outside lands in the tree.
const char kDragFormat[] = "application/x-folivo-catalogue-entries";
// Room beside the title column's sample text.
constexpr int kTitlePadding = 12;
constexpr int kPositionWidth = 48;
constexpr int kSourceWidth = 260;

bool IsNavigationKey(int code)
{
    switch (code)
    {
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_END:
    case WXK_HOME:
    case WXK_LEFT:
    case WXK_UP:
    case WXK_RIGHT:
    case WXK_DOWN:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_DOWN:
        return true;
    default:
        return false;
    }
}
} // namespace

// The wx model over the catalogue: items are the entry numbers.
class CCatalogueViewModel : public wxDataViewModel
{
public:
    explicit CCatalogueViewModel(CCatalogue& catalogue) : m_catalogue(catalogue) {}

    unsigned int GetColumnCount() const override { return kViewColCount; }
    wxString GetColumnType(unsigned int) const override { return "string"; }

    void GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int col) const override
    {
        const int id = CDropTreeCtrl::IdOf(item);
        const CatalogueEntry* entry = m_catalogue.GetEntry(id);
        if (!entry)
        {
            variant = wxString();
            return;
        }
        switch (col)
        {
        case kViewColPosition:
            variant = wxString(m_catalogue.PositionLabel(id));
            break;
        case kViewColTitle:
            variant = wxString(entry->title.Wide());
            break;
        case kViewColSource:
            variant = wxString(entry->source.Wide());
            break;
        default:
            variant = wxString();
            break;
        }
    }

    // Titles are not edited in the tree (they are changed on the make
    // wizard's tidy-up page).
    bool SetValue(const wxVariant&, const wxDataViewItem&, unsigned int) override { return false; }

    bool GetAttr(const wxDataViewItem& item, unsigned int col,
                 wxDataViewItemAttr& attr) const override
    {
        const int id = CDropTreeCtrl::IdOf(item);
        const CatalogueEntry* entry = m_catalogue.GetEntry(id);
        if (!entry || col != kViewColSource)
            return false;
        bool set = false;
        if (entry->parent == kCatalogueRoot)
        {
            attr.SetBold(true);
            set = true;
        }
        // Rows with children stand back a little, as chapter headings.
        if (!entry->children.empty())
        {
            if (m_catalogue.IsSelected(id))
            {
                attr.SetColour(*wxBLACK);
                attr.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
            }
            else
                attr.SetColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
            set = true;
        }
        return set;
    }

    wxDataViewItem GetParent(const wxDataViewItem& item) const override
    {
        const int id = CDropTreeCtrl::IdOf(item);
        if (!m_catalogue.Exists(id))
            return wxDataViewItem();
        return CDropTreeCtrl::ItemOf(m_catalogue.ParentOf(id));
    }

    // Every entry may take children (a drop makes them); the tree shows an
    // expander only where there are some.
    bool IsContainer(const wxDataViewItem&) const override { return true; }
    // Entries with children show every column like the others.
    bool HasContainerColumns(const wxDataViewItem&) const override { return true; }

    unsigned int GetChildren(const wxDataViewItem& item,
                             wxDataViewItemArray& children) const override
    {
        for (int id : m_catalogue.Children(CDropTreeCtrl::IdOf(item)))
            children.Add(CDropTreeCtrl::ItemOf(id));
        return static_cast<unsigned int>(children.size());
    }

private:
    CCatalogue& m_catalogue;
};

// ---- CDropTreeCtrl ----

CDropTreeCtrl::CDropTreeCtrl(CCatalogue& catalogue) : m_catalogue(catalogue)
{
    m_catalogue.SetObserver(this);
}

CDropTreeCtrl::~CDropTreeCtrl()
{
    m_catalogue.SetObserver(nullptr);
    // The tree's model reads the catalogue through this object: the tree goes
    // first.
    delete m_tree;
}

wxDataViewItem CDropTreeCtrl::ItemOf(int id)
{
    return wxDataViewItem(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

int CDropTreeCtrl::IdOf(const wxDataViewItem& item)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(item.GetID()));
}

void CDropTreeCtrl::Initialise(wxWindow* pane)
{
    if (m_tree)
        return;
    m_tree = new wxDataViewCtrl(pane, 1047, wxDefaultPosition, wxDefaultSize,
                                wxDV_MULTIPLE | wxBORDER_THEME);
    m_model = new CCatalogueViewModel(m_catalogue);
    m_tree->AssociateModel(m_model);
    m_model->DecRef(); // the tree holds the model now

    // The position column, then the gutter columns of the table (13 is never
    // shown), then the tree's own column with the sources.
    auto* posRenderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
    m_cols[kViewColPosition] =
        new wxDataViewColumn(L"Pos", posRenderer, kViewColPosition, kPositionWidth, wxALIGN_LEFT,
                             wxDATAVIEW_COL_RESIZABLE);
    m_tree->AppendColumn(m_cols[kViewColPosition]);
    for (const GutterColumn& column : CCatalogueColumns::Table())
    {
        if (column.id == kColumnHidden)
        {
            auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
            m_cols[kViewColHidden] = new wxDataViewColumn(column.title, renderer, kViewColHidden, 0,
                                                          wxALIGN_LEFT, wxDATAVIEW_COL_HIDDEN);
            m_tree->AppendColumn(m_cols[kViewColHidden]);
        }
        else if (column.id == kColumnTitle)
        {
            auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
            renderer->SetAlignment(wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
            m_cols[kViewColTitle] = new wxDataViewColumn(
                column.title, renderer, kViewColTitle, 120,
                column.alignment == 1 ? wxALIGN_CENTER : wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
            m_tree->AppendColumn(m_cols[kViewColTitle]);
        }
        else if (column.id == kColumnTree)
        {
            auto* renderer = new wxDataViewTextRenderer("string", wxDATAVIEW_CELL_INERT);
            m_cols[kViewColSource] =
                new wxDataViewColumn(column.title, renderer, kViewColSource, kSourceWidth,
                                     wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
            m_tree->AppendColumn(m_cols[kViewColSource]);
        }
    }
    // The title column carries the tree: children stand indented under their
    // parent, with the expander before their titles.
    m_tree->SetExpanderColumn(m_cols[kViewColTitle]);

    m_tree->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &CDropTreeCtrl::OnViewSelectionChanged, this);
    m_tree->Bind(wxEVT_KEY_DOWN, &CDropTreeCtrl::OnKeyDown, this);
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_EXPANDED,
                 [this](wxDataViewEvent& event)
                 {
                     m_catalogue.SetExpanded(IdOf(event.GetItem()), true);
                     event.Skip();
                 });
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_COLLAPSING,
                 [this](wxDataViewEvent& event)
                 {
                     // The rows that go out of sight keep their place in the
                     // catalogue's selection whatever the tree does with them.
                     m_collapsing = true;
                     m_tree->CallAfter([this] { m_collapsing = false; });
                     event.Skip();
                 });
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_COLLAPSED,
                 [this](wxDataViewEvent& event)
                 {
                     m_collapsing = false;
                     m_catalogue.SetExpanded(IdOf(event.GetItem()), false);
                     event.Skip();
                 });
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, &CDropTreeCtrl::OnBeginDrag, this);
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_DROP_POSSIBLE, &CDropTreeCtrl::OnDropPossible, this);
    m_tree->Bind(wxEVT_DATAVIEW_ITEM_DROP, &CDropTreeCtrl::OnDrop, this);
    m_tree->EnableDragSource(wxDataFormat(kDragFormat));
    m_tree->EnableDropTarget(wxDataFormat(kDragFormat));

    SetVisibleColumns({kColumnTitle});
    UpdateColumnWidths();
    DrawRowSeparators(m_tree, m_cols[kViewColTitle]);
    // No type-ahead box of the tree's own: typing does not open it, and
    // Ctrl+F, its key, is left unhandled, so it reaches the frame's find and
    // replace.
    GtkWidget* view = m_tree->GtkGetTreeView();
    gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
    g_signal_connect(view, "start-interactive-search",
                     G_CALLBACK(+[](GtkWidget* widget, gpointer) -> gboolean
                                {
                                    g_signal_stop_emission_by_name(widget, "start-interactive-search");
                                    return FALSE;
                                }),
                     nullptr);
    // Once GTK has given the rows their place (wx's size comes before it).
    g_signal_connect_after(view, "size-allocate",
                           G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer self)
                                      {
                                          auto* tree = static_cast<CDropTreeCtrl*>(self);
                                          if (tree->m_revealCaret)
                                              tree->m_tree->CallAfter([tree] { tree->RevealCaret(); });
                                      }),
                           this);
    // Whatever the catalogue already holds.
    m_model->Cleared();
    PushSelectionToView();
}

// ---- Gutter ----

wxDataViewColumn* CDropTreeCtrl::ColumnOf(unsigned columnId) const
{
    switch (columnId)
    {
    case kColumnTitle:
        return m_cols[kViewColTitle];
    case kColumnTree:
        return m_cols[kViewColSource];
    case kColumnPosition:
        return m_cols[kViewColPosition];
    case kColumnHidden:
        return m_cols[kViewColHidden];
    default:
        return nullptr;
    }
}

void CDropTreeCtrl::SetGutterColumnHeaderTitle(unsigned columnId, const std::wstring& title)
{
    if (wxDataViewColumn* column = ColumnOf(columnId))
        column->SetTitle(title);
}

std::wstring CDropTreeCtrl::GutterColumnHeaderTitle(unsigned columnId) const
{
    const wxDataViewColumn* column = ColumnOf(columnId);
    return column ? column->GetTitle().ToStdWstring() : std::wstring();
}

void CDropTreeCtrl::SetVisibleColumns(const std::vector<unsigned>& ids)
{
    if (m_columns.SetVisibleColumns(ids, true))
        UpdateColumnWidths();
}

void CDropTreeCtrl::UpdateColumnWidths()
{
    if (!m_tree)
        return;
    const int titleWidth = m_tree->GetTextExtent(kTitleColumnSample).x + kTitlePadding;
    for (unsigned id : {kColumnTitle, kColumnHidden})
    {
        wxDataViewColumn* column = ColumnOf(id);
        const int width = m_columns.ColumnWidth(id, titleWidth, column->GetWidth());
        if (width <= 0)
            column->SetHidden(true);
        else
        {
            column->SetHidden(false);
            column->SetWidth(width);
        }
    }
}

// ---- User actions ----

void CDropTreeCtrl::ClickItem(int id, bool ctrl, bool shift)
{
    if (!m_catalogue.Exists(id))
        return;
    m_catalogue.SelectOnClick(id, true, ctrl, shift);
    // The clicked row takes the tree's focus, as in any tree: the next arrow
    // key goes on from it.
    m_catalogue.SetCaret(id);
    PushSelectionToView();
    if (m_onUserSelected)
        m_onUserSelected();
}

bool CDropTreeCtrl::RightClickItem(int id)
{
    const bool changed = m_catalogue.SelectOnRightClick(id);
    PushSelectionToView();
    return changed;
}

void CDropTreeCtrl::KeySelect(int id, bool ctrl, bool shift)
{
    if (!m_catalogue.Exists(id))
        return;
    m_catalogue.SelectByKeyboard(id, ctrl, shift);
    PushSelectionToView();
    if (m_onUserSelected)
        m_onUserSelected();
}

bool CDropTreeCtrl::DropAt(int parent, int after)
{
    const bool dropped = m_catalogue.DropSelection(parent, after);
    PushSelectionToView();
    if (m_tree)
        m_tree->Refresh();
    return dropped;
}

void CDropTreeCtrl::ExpandAll()
{
    if (!m_tree)
        return;
    for (int id : m_catalogue.CatalogueOrder())
    {
        if (m_catalogue.Children(id).empty())
            continue;
        m_catalogue.SetExpanded(id, true);
        m_tree->Expand(ItemOf(id));
    }
}

std::vector<int> CDropTreeCtrl::ViewSelection() const
{
    std::vector<int> ids;
    if (!m_tree)
        return ids;
    wxDataViewItemArray items;
    m_tree->GetSelections(items);
    for (const wxDataViewItem& item : items)
        ids.push_back(IdOf(item));
    // In the order of the rows, which is catalogue order.
    const std::vector<int> order = m_catalogue.CatalogueOrder();
    std::sort(ids.begin(), ids.end(),
              [&order](int a, int b) {
                  return std::find(order.begin(), order.end(), a) <
                         std::find(order.begin(), order.end(), b);
              });
    return ids;
}

bool CDropTreeCtrl::IsExpandedInView(int id) const
{
    return m_tree && m_tree->IsExpanded(ItemOf(id));
}

void CDropTreeCtrl::PushSelectionToView()
{
    if (!m_tree)
        return;
    ++m_syncing;
    wxDataViewItemArray items;
    for (int id : m_catalogue.Selection())
        if (m_catalogue.Exists(id))
            items.Add(ItemOf(id));
    m_tree->SetSelections(items);
    if (const int caret = m_catalogue.Caret())
        if (IdOf(m_tree->GetCurrentItem()) != caret)
        {
            m_tree->SetCurrentItem(ItemOf(caret));
            // GTK keeps the scroll to a cursor set out of sight for later and
            // makes it before the tree has its new height, as in a view of no
            // rows: the caret's row then ends up above the top, the first
            // entry hidden. Once rows show, it is brought into sight.
            if (!RowsInSight())
                m_revealCaret = true;
        }
    m_tree->Refresh();
    --m_syncing;
}

bool CDropTreeCtrl::RowsInSight() const
{
    // The column headers and at least one row.
    return m_tree && m_tree->IsShownOnScreen() && m_tree->GetClientSize().y >= 3 * m_tree->GetCharHeight();
}

void CDropTreeCtrl::RevealCaret()
{
    if (!m_revealCaret || !RowsInSight())
        return;
    m_revealCaret = false;
    const int caret = m_catalogue.Caret();
    if (!m_catalogue.Exists(caret))
        return;
    ++m_syncing;
    m_tree->EnsureVisible(ItemOf(caret));
    --m_syncing;
}

void CDropTreeCtrl::OnViewSelectionChanged(wxDataViewEvent& event)
{
    if (m_syncing > 0 || m_collapsing)
        return;
    // The tree has already applied its own rules; the catalogue's decide.
    std::vector<int> shown = ViewSelection();
    std::vector<int> held = m_catalogue.Selection();
    std::sort(shown.begin(), shown.end());
    std::sort(held.begin(), held.end());
    const int pendingKey = m_pendingKey;
    m_pendingKey = 0;

    if (shown == held)
        return;
    int id = IdOf(m_tree->GetCurrentItem());
    if (!m_catalogue.Exists(id))
        id = IdOf(event.GetItem());
    if (!m_catalogue.Exists(id))
    {
        PushSelectionToView();
        return;
    }
    const bool ctrl = wxGetKeyState(WXK_CONTROL);
    const bool shift = wxGetKeyState(WXK_SHIFT);
    if (IsNavigationKey(pendingKey))
        KeySelect(id, ctrl, shift);
    else if (pendingKey)
        KeySelect(id, false, false); // a character key: the found row alone
    else if (!ctrl && !shift && shown.size() == 1 && shown.front() == id &&
             m_catalogue.IsSelected(id))
    {
        // A plain click inside a selection of several rows that did not become
        // a drag: the tree has made the row the only selected one, and so does
        // the catalogue.
        m_catalogue.SelectEntryItem(id);
        PushSelectionToView();
        if (m_onUserSelected)
            m_onUserSelected();
    }
    else
        ClickItem(id, ctrl, shift);
}

void CDropTreeCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();

    if ((code == WXK_DELETE || code == WXK_NUMPAD_DELETE) && !event.HasAnyModifiers())
    {
        if (m_sendCommand)
            m_sendCommand(ID_DELETE_LAST_ENTRY);
        return;
    }
    if (IsNavigationKey(code))
        m_pendingKey = code;
    else
    {
        const wxChar ch = event.GetUnicodeKey();
        m_pendingKey = ch >= 32 && ch <= 255 ? static_cast<int>(ch) : 0;
    }
    // The key counts only for the selection change it causes at once.
    if (m_pendingKey)
        m_tree->CallAfter([this] { m_pendingKey = 0; });
    event.Skip();
}

// ---- Drag and drop ----

void CDropTreeCtrl::OnBeginDrag(wxDataViewEvent& event)
{
    const int id = IdOf(event.GetItem());
    if (!m_catalogue.Exists(id))
    {
        event.Veto();
        return;
    }
    if (!m_catalogue.IsSelected(id))
        ClickItem(id, false, false);
    auto* data = new wxCustomDataObject(wxDataFormat(kDragFormat));
    const std::string marker = std::to_string(id);
    data->SetData(marker.size(), marker.data());
    event.SetDataObject(data);
    event.SetDragFlags(wxDrag_DefaultMove);
    m_dragging = true;
}

bool CDropTreeCtrl::DropTargetOf(const wxDataViewEvent&, int* parent, int* after) const
{
    // The place comes from the pointer itself: the toolkit names the row
    // before or after a gap differently from platform to platform, and says
    // nothing of "into". The row under the pointer, and where on it the
    // pointer is, say before it, into it or after it; below the last row is
    // the end of the top level.
    const wxPoint pointer = m_tree->GetMainWindow()->ScreenToClient(wxGetMousePosition());
    int target = 0;
    wxRect row;
    for (int id : m_catalogue.CatalogueOrder())
    {
        const wxRect r = m_tree->GetItemRect(ItemOf(id), m_cols[kViewColTitle]);
        if (r.height > 0 && pointer.y >= r.y && pointer.y < r.y + r.height)
        {
            target = id;
            row = r;
            break;
        }
    }
    int zone = 0;
    if (target && pointer.y < row.y + row.height / 4)
        zone = -1;
    else if (target && pointer.y >= row.y + row.height - row.height / 4)
        zone = 1;
    return DropPlace(target, -1, zone, parent, after);
}

bool CDropTreeCtrl::DropPlace(int target, int index, int zone, int* parent, int* after) const
{
    if (target && !m_catalogue.Exists(target))
        return false;
    *parent = target;
    *after = kInsertLast;
    if (index >= 0)
    {
        // A place among the target's children.
        const std::vector<int>& siblings = m_catalogue.Children(target);
        if (index == 0)
            *after = kInsertFirst;
        else if (static_cast<size_t>(index) <= siblings.size())
            *after = siblings[static_cast<size_t>(index) - 1];
    }
    else if (target && zone != 0)
    {
        // Beside the target, among its siblings.
        *parent = m_catalogue.ParentOf(target);
        if (zone > 0)
            *after = target;
        else
        {
            const int prev = m_catalogue.PrevSibling(target);
            *after = prev ? prev : kInsertFirst;
        }
    }
    // Never into a dragged entry or below one.
    for (int p = *parent; p != kCatalogueRoot; p = m_catalogue.ParentOf(p))
        if (m_catalogue.IsSelected(p))
            return false;
    return true;
}

void CDropTreeCtrl::OnDropPossible(wxDataViewEvent& event)
{
    int parent = 0, after = 0;
    if (!m_dragging || !DropTargetOf(event, &parent, &after))
        event.Veto();
}

void CDropTreeCtrl::OnDrop(wxDataViewEvent& event)
{
    int parent = 0, after = 0;
    const bool ours = m_dragging;
    m_dragging = false;
    if (!ours || !DropTargetOf(event, &parent, &after) || !DropAt(parent, after))
        event.Veto();
}

// ---- The catalogue's changes ----

void CDropTreeCtrl::OnEntryAdded(int parent, int id)
{
    if (!m_tree)
        return;
    ++m_syncing;
    m_model->ItemAdded(ItemOf(parent), ItemOf(id));
    m_tree->Refresh(); // the position labels below have moved
    --m_syncing;
}

void CDropTreeCtrl::OnEntryRemoved(int parent, int id)
{
    if (!m_tree)
        return;
    ++m_syncing;
    m_model->ItemDeleted(ItemOf(parent), ItemOf(id));
    m_tree->Refresh();
    --m_syncing;
}

void CDropTreeCtrl::OnEntryChanged(int id)
{
    if (!m_tree)
        return;
    ++m_syncing;
    m_model->ItemChanged(ItemOf(id));
    --m_syncing;
}

void CDropTreeCtrl::OnCatalogueCleared()
{
    if (!m_tree)
        return;
    ++m_syncing;
    m_model->Cleared();
    --m_syncing;
}

void CDropTreeCtrl::OnSelectionChanged()
{
    PushSelectionToView();
}

void CDropTreeCtrl::OnEnsureVisible(int id)
{
    if (!m_tree || !m_catalogue.Exists(id))
        return;
    ++m_syncing;
    m_tree->EnsureVisible(ItemOf(id));
    --m_syncing;
}

void CDropTreeCtrl::OnExpand(int id)
{
    if (!m_tree || !m_catalogue.Exists(id))
        return;
    ++m_syncing;
    m_tree->Expand(ItemOf(id));
    --m_syncing;
}

void CDropTreeCtrl::OnEditLabel(int)
{
    // The tree has no in-place editing: a new entry keeps the title it came
    // with until the user renames it on the tidy-up page.
}

} // namespace folivo
