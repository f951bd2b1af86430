// CCatalogue: the catalogue of the open book, a tree of entries held as a model
// of our own. The wx tree view (CDropTreeCtrl) sits on top of it and follows it
// through ICatalogueObserver; the engine, the XML reader and writer, the makers
// and the tests use the model directly.
//
// Entries are identified by their number (seq_id), which is also their handle:
// numbers are unique within a catalogue, 1 or more, and never given twice while
// it lives (only DeleteAllEntries starts again from 1). Top-level entries have
// the parent kCatalogueRoot.
//
// Catalogue order is pre-order: an entry, then its children, then its next
// sibling. Position labels ("2.1") are computed from the structure.
//
// Thread rule: the UI thread only (import batches reach it through the main
// frame's sent messages).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "folivo/engine/CatalogueEntry.h"
#include "folivo/engine/CatalogueEntryTable.h"
#include "folivo/engine/TaskFile.h"

constexpr int kInsertFirst = -1;  // as "insert after": first among the siblings
constexpr int kInsertLast = -2;   // as "insert after": last among the siblings
// The largest entry number taken over from a task file; numbers given out grow
// from there, far below INT_MAX.
constexpr int kMaxEntryId = 1000000000;
// The deepest an entry may lie (top-level entries: depth 1). Catalogues nest a
// few levels; the bound keeps every file the catalogue is written to readable
// by the reader, which refuses deeper nesting.
constexpr int kMaxCatalogueDepth = 512;

// Position codes of CCatalogue::InsertEntry, relative to the first selected entry.
enum EntryInsertPos
{
    kPosTopFirst = 0,
    kPosTopLast = 1,
    kPosSiblingFirst = 2,
    kPosSiblingLast = 3,
    kPosAfterSelection = 4,
    kPosBeforeSelection = 5,
    kPosChildFirst = 6,
    kPosChildLast = 7,
};

// What the view needs to follow the model. Every call comes after the change.
class ICatalogueObserver
{
public:
    virtual ~ICatalogueObserver() = default;
    // One call per entry, a parent before its children.
    virtual void OnEntryAdded(int /*parent*/, int /*id*/) {}
    // The entry has left with its whole subtree.
    virtual void OnEntryRemoved(int /*parent*/, int /*id*/) {}
    virtual void OnEntryChanged(int /*id*/) {}
    virtual void OnCatalogueCleared() {}
    virtual void OnSelectionChanged() {}
    // Expand the entry's ancestors and scroll it into view.
    virtual void OnEnsureVisible(int /*id*/) {}
    virtual void OnExpand(int /*id*/) {}
    // Start in-place editing of the entry's title.
    virtual void OnEditLabel(int /*id*/) {}
};

class CCatalogue
{
public:
    CCatalogue();
    CCatalogue(const CCatalogue&) = delete;
    CCatalogue& operator=(const CCatalogue&) = delete;

    void SetObserver(ICatalogueObserver* observer) { m_observer = observer; }
    // Called with an entry's number when a delete removes it from the catalogue,
    // so that its page file goes too (the engine installs it).
    void SetPageDeleter(std::function<void(int id)> deleter) { m_pageDeleter = std::move(deleter); }
    // Called once after each command that changed the entries (added, deleted,
    // moved, renamed, imported), so that the engine can write the catalogue file
    // at once; `removed` tells that entries (and their pages) went. Loading a
    // catalogue and clearing it do not call it.
    void SetChangeListener(std::function<void(bool removed)> listener)
    {
        m_changeListener = std::move(listener);
    }
    // While a batch lives, the change listener waits; it is called once when the
    // outermost batch ends, if anything changed.
    class CChangeBatch
    {
    public:
        explicit CChangeBatch(CCatalogue& catalogue) : m_catalogue(catalogue)
        {
            ++m_catalogue.m_batchDepth;
        }
        ~CChangeBatch() { m_catalogue.EndBatch(); }
        CChangeBatch(const CChangeBatch&) = delete;
        CChangeBatch& operator=(const CChangeBatch&) = delete;

    private:
        CCatalogue& m_catalogue;
    };

    // ---- Reading the tree ----
    int Count() const { return m_entries.Size(); }
    const CatalogueEntry* GetEntry(int id) const;
    bool Exists(int id) const { return m_entries.Get(id) != nullptr; }
    // Children of `parent` (kCatalogueRoot: the top level), in order; empty for
    // an unknown parent.
    const std::vector<int>& Children(int parent) const;
    int ParentOf(int id) const;
    int PrevSibling(int id) const;
    int NextSibling(int id) const;
    // Every entry in catalogue order.
    std::vector<int> CatalogueOrder() const;
    // The outline number of the entry ("1", "2.1"); empty for an unknown id.
    const std::wstring& PositionLabel(int id) const;
    // 1 for a top-level entry, 0 for kCatalogueRoot and unknown entries.
    int Depth(int id) const;
    // Whether `ancestor` is a proper ancestor of `id`.
    bool IsAncestor(int ancestor, int id) const;

    // ---- Numbers ----
    int GetNextEntryId() const { return m_nextId; }

    // ---- Adding and changing entries ----
    // 0 when nothing was inserted (empty title, unknown code).
    int InsertEntry(const std::wstring& title, int code, bool select, bool editLabel,
                    const std::wstring& source);
    // Inserts under `parent` after `after` (an entry id, kInsertFirst or
    // kInsertLast). `source` may be null. 0 when nothing was inserted.
    int CreateEntry(const std::wstring& title, int parent, int after, bool select, bool editLabel,
                    const std::wstring* source);
    // The user renamed the entry in place; an empty title is refused.
    bool RenameEntry(int id, const std::wstring& title);
    int LabelEditItem() const { return m_labelEditItem; }
    // Sets the entry's title and source as they are given (the tidy-up page).
    // false for an unknown entry.
    bool SetEntryText(int id, const std::wstring& title, const std::wstring& source);

    // ---- Selection ----
    // Ordered as the entries were added to it; the first is "the selection".
    const std::vector<int>& Selection() const { return m_selection; }
    int FirstSelected() const { return m_selection.empty() ? 0 : m_selection.front(); }
    bool IsSelected(int id) const;
    // The anchor and the caret; 0 for none (also once the entry is gone).
    int Anchor() const { return Exists(m_anchor) ? m_anchor : 0; }
    int Caret() const { return Exists(m_caret) ? m_caret : 0; }
    void SetAnchor(int id) { m_anchor = id; }
    void SetCaret(int id) { m_caret = id; }
    int LastClicked() const { return m_lastClicked; }
    // Clears the selection; true when anything was selected.
    bool ClearSelection();
    void AddToSelection(int id);
    // Adds the entries from `from` to `to` in the order of the visible rows.
    void AddRangeToSelection(int from, int to);
    // Makes `id` the only selected entry, the anchor and the caret, and shows it.
    // 0 clears the selection.
    void SelectEntryItem(int id);
    // A left click on a row. `onLabel`: the click hit the row's label or icon.
    void SelectOnClick(int id, bool onLabel, bool ctrl, bool shift);
    // A right click: an unselected row becomes the only selected one (true);
    // a selected row changes nothing (false).
    bool SelectOnRightClick(int id);
    // The selection moved to `id` with a navigation key held with the modifiers.
    void SelectByKeyboard(int id, bool ctrl, bool shift);

    // ---- Expansion and visible rows ----
    void SetExpanded(int id, bool expanded);
    bool IsExpanded(int id) const;
    // The row below `id`; with allowChildren false it skips the entry's children.
    int GetNextVisibleItem(int id, bool allowChildren) const;
    int GetPrevVisibleItem(int id, bool allowChildren) const;
    std::vector<int> VisibleRows() const;

    // ---- Deleting ----
    // Removes the selected entries with their subtrees and deletes the page of
    // every entry removed; with selectNext the row below (or else above) is selected.
    // false when nothing is selected.
    bool DeleteSelectedEntries(bool confirm, bool selectNext);
    bool DeleteAllEntries();
    // Removes the entries `ids` (those that exist) with their subtrees and
    // pages, whether selected or not: what a cancelled import had added.
    // false when none of them exists.
    bool RemoveEntriesById(const std::vector<int>& ids);

    // ---- Task files ----
    int GetTasks(CTaskFile& tasks) const { return ExportToTaskFile(tasks, 1, 0, L""); }
    int ExportToTaskFile(CTaskFile& tasks, int kind, int flags, const std::wstring& text) const;
    // Id modes: see the .cpp. Numbers are kept in modes 1 and 2; new numbers
    // are given only above every number of the task file that is kept. Returns
    // the entry made for `task` (null task: the entry of the task file's first
    // top-level task), or 0.
    int LoadFromTaskFile(const CTaskFile& tasks, HTASKITEM task, int parent, int after, int idMode);
    int SetTasks(const CTaskFile& tasks);
    bool LoadTaskFile(const CTaskFile& tasks);
    // The same, using the memory the task file has to spare.
    bool LoadTaskFile(CTaskFile&& tasks);
    // LoadTaskFile for entries that an import adds to the open book: unlike a
    // catalogue being loaded, they are a change, which the change listener
    // hears of (the catalogue file is written at once).
    bool AddImportedTasks(const CTaskFile& tasks);
    int CopySelectedToTaskFile(CTaskFile& tasks, int flags) const;
    bool InsertTasksAt(const CTaskFile& tasks, int parent, int after, int idMode);

    // ---- Drag and drop ----
    // Moves the selected entries with their subtrees under `parent` after
    // `after`, keeping their numbers, titles, sources and local pages. An
    // insert-after entry that is itself moved gives way to its nearest unmoved
    // previous sibling; a drop into a moved subtree is refused (false).
    bool DropSelection(int parent, int after);

    // The page path of an entry as the results pane compares it: the local page
    // or <programDir>/current_data/<id>.htm, "\" made "/", lower case.
    std::wstring EntryPagePath(int id, const std::wstring& programDir) const;
    // A page path as EntryPagePath gives it: "\" made "/", lower case. Only a
    // key to compare: the page opens by its own name.
    static std::wstring PagePathKey(std::wstring path);
    // `path` is compared as it stands: pass it through PagePathKey first.
    int FindEntryItemByPage(const std::wstring& path, const std::wstring& programDir) const;

    void SetModified(bool modified, int attribute = 0);
    bool IsModified() const { return m_modified; }

private:
    // Entries in pre-order; with onlyExpanded, children of collapsed entries are skipped.
    std::vector<int> PreOrder(bool onlyExpanded) const;
    CatalogueEntry* Find(int id);
    std::vector<int>* ChildList(int parent);
    int InsertNew(CatalogueEntry&& entry, int parent, int after);
    void RemoveSubtree(int id);
    std::vector<int> WithoutChildDuplicates(const std::vector<int>& items) const;
    void RemoveEntries(const std::vector<int>& roots, bool deletePages);
    void ExportSubtree(CTaskFile& tasks, int id, HTASKITEM parentTask, bool withLocalPage) const;
    int AssignId(int taskId, int idMode);
    void ReserveTaskIds(const CTaskFile& tasks);
    void ReserveFor(const CTaskFile& tasks);
    int LoadTaskSubtree(const CTaskFile& tasks, HTASKITEM task, int parent, int after, int idMode);
    // A text of a task being loaded, for an entry.
    CEntryText TaskText(std::string_view utf8);
    int SubtreeHeight(int id) const;
    void MarkChanged(bool removed = false);
    void EndBatch();
    void ComputeLabels() const;
    void Notify(const std::function<void(ICatalogueObserver&)>& call);

    CCatalogueEntryTable m_entries;
    std::vector<int> m_top;
    int m_nextId = 1;
    std::vector<int> m_selection;
    int m_anchor = 0;
    int m_caret = 0;
    int m_lastClicked = 0;
    int m_labelEditItem = 0;
    bool m_loading = false; // set while a drop re-inserts the moved entries
    bool m_viewTaskTexts = false; // set while the table keeps the task file's texts
    bool m_modified = false;
    double m_modifiedTime = 0;
    int m_taskFileVersion = 0;
    std::wstring m_projectName;

    mutable bool m_labelsDirty = true;
    mutable std::unordered_map<int, std::wstring> m_labels;

    ICatalogueObserver* m_observer = nullptr;
    std::function<void(int)> m_pageDeleter;
    std::function<void(bool)> m_changeListener;
    int m_batchDepth = 0;
    bool m_changePending = false;
    bool m_removedPending = false;
};

// Days since 1899-12-30 (the date form the entries and task files keep).
double CurrentOleDate();
