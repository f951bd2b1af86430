// CDropTreeCtrl: the catalogue tree as the user sees it: a wx tree with the
// gutter columns (position label, title, a column never shown) beside the
// tree's own column, which shows each entry's source. It holds nothing of the
// catalogue itself: the entries, their order, numbers, selection and anchor
// live in the engine's CCatalogue, which this view follows as its observer and
// changes only through the catalogue's own operations (clicks, keys, the
// drop). Titles are not edited in the tree.
//
// Every user action goes through one public entry point that tests can call
// too: ClickItem (left click with the modifiers), RightClickItem, KeySelect,
// DropAt (the end of a drag).
//
// Thread rules: UI thread only.
#pragma once

#include "folivo/engine/Catalogue.h"
#include "folivo/engine/CatalogueColumns.h"

#include <wx/dataview.h>

#include <functional>
#include <string>
#include <vector>

namespace folivo
{

class CCatalogueViewModel;

// The columns of the wx model.
enum CatalogueViewColumn
{
    kViewColPosition = 0,
    kViewColTitle = 1,
    kViewColSource = 2,
    kViewColHidden = 3,
    kViewColCount = 4,
};

class CDropTreeCtrl : public ICatalogueObserver
{
public:
    explicit CDropTreeCtrl(CCatalogue& catalogue);
    ~CDropTreeCtrl() override;
    CDropTreeCtrl(const CDropTreeCtrl&) = delete;
    CDropTreeCtrl& operator=(const CDropTreeCtrl&) = delete;

    // Builds the tree window inside `pane` (once): the columns, the Delete key,
    // drag and drop, and the shown columns (the title column only).
    void Initialise(wxWindow* pane);
    wxDataViewCtrl* Tree() const { return m_tree; }
    CCatalogue& Catalogue() { return m_catalogue; }

    // What the view asks of its owner: a command of the main frame (the Delete
    // key sends 600), and "the user picked an entry" (the pane shows it).
    std::function<void(int command)> m_sendCommand;
    std::function<void()> m_onUserSelected;

    // ---- Gutter ----
    void SetGutterColumnHeaderTitle(unsigned columnId, const std::wstring& title);
    std::wstring GutterColumnHeaderTitle(unsigned columnId) const;
    void SetVisibleColumns(const std::vector<unsigned>& ids);
    wxDataViewColumn* ColumnOf(unsigned columnId) const;

    // ---- User actions ----
    // A left click on the row of `id` with Ctrl and Shift as held.
    void ClickItem(int id, bool ctrl, bool shift);
    // A right click: an unselected row becomes the only selected one; true
    // when the selection changed.
    bool RightClickItem(int id);
    // The tree moved its caret to `id` with a navigation key.
    void KeySelect(int id, bool ctrl, bool shift);
    // The end of a drag: the selected entries with their subtrees go under
    // `parent` (kCatalogueRoot: the top level) after `after` (an entry,
    // kInsertFirst or kInsertLast). false when the drop was refused.
    bool DropAt(int parent, int after);
    // Where a drop on the row of `target` (0: below the last row) puts the
    // dragged entries: with `index` >= 0 at that place among the target's
    // children; otherwise by the part of the row: `zone` -1 (upper quarter)
    // before the target, 1 (lower quarter) after it, 0 into it as its last
    // child. false when the place lies in a dragged entry or below one.
    bool DropPlace(int target, int index, int zone, int* parent, int* after) const;
    // Expands every entry (ID_EXPAND_CATALOGUE).
    void ExpandAll();

    // The entries the wx tree shows as selected, in row order.
    std::vector<int> ViewSelection() const;
    bool IsExpandedInView(int id) const;

    static wxDataViewItem ItemOf(int id);
    static int IdOf(const wxDataViewItem& item);

    // ICatalogueObserver
    void OnEntryAdded(int parent, int id) override;
    void OnEntryRemoved(int parent, int id) override;
    void OnEntryChanged(int id) override;
    void OnCatalogueCleared() override;
    void OnSelectionChanged() override;
    void OnEnsureVisible(int id) override;
    void OnExpand(int id) override;
    void OnEditLabel(int id) override;

private:
    void PushSelectionToView();
    bool RowsInSight() const;
    void RevealCaret();
    void OnViewSelectionChanged(wxDataViewEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnBeginDrag(wxDataViewEvent& event);
    void OnDropPossible(wxDataViewEvent& event);
    void OnDrop(wxDataViewEvent& event);
    bool DropTargetOf(const wxDataViewEvent& event, int* parent, int* after) const;
    void UpdateColumnWidths();

    CCatalogue& m_catalogue;
    CCatalogueColumns m_columns;
    wxDataViewCtrl* m_tree = nullptr;
    CCatalogueViewModel* m_model = nullptr;
    wxDataViewColumn* m_cols[kViewColCount] = {};
    int m_syncing = 0;    // >0 while the view follows the catalogue
    int m_pendingKey = 0; // the navigation or character key that moves the caret
    bool m_dragging = false;
    bool m_collapsing = false; // the tree hides rows; their selection is kept
    // The caret was set while the tree showed no rows; it is brought into
    // sight once the tree shows some.
    bool m_revealCaret = false;
};

} // namespace folivo
