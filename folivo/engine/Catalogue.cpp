/*
 * Keeps a tree of numbered entries together with its selection, caret and expansion state, and
 * moves entries to and from task files. The entries lie in one store by id; each holds its
 * parent's id and an ordered list of child ids, while m_top holds the top level. New entries,
 * whether typed, loaded or dropped, enter through InsertNew, and single subtrees leave through
 * RemoveSubtree. Both mark the position labels stale and tell the observer once the tree is
 * consistent again. Edits then call MarkChanged, which reaches the change listener at once or at
 * the end of a batch.
 */
#include "folivo/engine/Catalogue.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cwctype>
#include <unordered_set>

namespace
{
// Children and PositionLabel return references, so an unknown id needs an empty object that
// outlives the call.
const std::vector<int> kNoChildren;
const std::wstring kNoLabel;
} // namespace

double CurrentOleDate()
{
    using namespace std::chrono;
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    // The result counts days in UTC, not local time: noon on 1970-01-02 is 129600 seconds, or 1.5
    // days, and gives 25570.5.
    return 25569.0 + seconds / 86400.0; // 25569: the days from 1899-12-30 to 1970-01-01
}

CCatalogue::CCatalogue() = default;

// The observer runs inside the method that reports, so callers must have the tree and the
// selection in order before they get here. Without an observer the call is dropped.
void CCatalogue::Notify(const std::function<void(ICatalogueObserver&)>& call)
{
    if (m_observer)
        call(*m_observer);
}

CatalogueEntry* CCatalogue::Find(int id)
{
    return m_entries.Get(id);
}

const CatalogueEntry* CCatalogue::GetEntry(int id) const
{
    return m_entries.Get(id);
}

// The root is no entry of its own, so its list is m_top. The pointer for another parent leads into
// that parent's entry and must not be kept once the entry is removed; an unknown parent gives
// null.
std::vector<int>* CCatalogue::ChildList(int parent)
{
    if (parent == kCatalogueRoot)
        return &m_top;
    CatalogueEntry* entry = Find(parent);
    return entry ? &entry->children : nullptr;
}

const std::vector<int>& CCatalogue::Children(int parent) const
{
    if (parent == kCatalogueRoot)
        return m_top;
    const CatalogueEntry* entry = GetEntry(parent);
    return entry ? entry->children : kNoChildren;
}

// An unknown id answers kCatalogueRoot, which is also what ends the loops here that climb from
// parent to parent.
int CCatalogue::ParentOf(int id) const
{
    const CatalogueEntry* entry = GetEntry(id);
    return entry ? entry->parent : kCatalogueRoot;
}

int CCatalogue::PrevSibling(int id) const
{
    if (!Exists(id))
        return 0;
    const std::vector<int>& siblings = Children(ParentOf(id));
    auto it = std::find(siblings.begin(), siblings.end(), id);
    // The search relies on an existing entry standing in its parent's child list; InsertNew and
    // RemoveSubtree keep the two in step.
    return it == siblings.begin() ? 0 : *(it - 1);
}

int CCatalogue::NextSibling(int id) const
{
    if (!Exists(id))
        return 0;
    const std::vector<int>& siblings = Children(ParentOf(id));
    auto it = std::find(siblings.begin(), siblings.end(), id);
    return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
}

std::vector<int> CCatalogue::CatalogueOrder() const
{
    return PreOrder(false);
}

// Lists a parent before its children, walking with a stack of (child list, next index). With top
// entries 1 and 2, and 3 below 1, the order is 1, 3, 2. With onlyExpanded a collapsed entry is
// still listed, but what lies below it is skipped.
std::vector<int> CCatalogue::PreOrder(bool onlyExpanded) const
{
    std::vector<int> order;
    order.reserve(static_cast<size_t>(m_entries.Size()));
    // An explicit stack: imported catalogues may nest deeply.
    std::vector<std::pair<const std::vector<int>*, size_t>> stack{{&m_top, 0}};
    while (!stack.empty())
    {
        auto& [list, index] = stack.back();
        if (index == list->size())
        {
            stack.pop_back();
            continue;
        }
        // The id is copied and the index advanced before the push below, which may move the
        // stack's storage and leave `list` and `index` dangling.
        const int id = (*list)[index++];
        order.push_back(id);
        const CatalogueEntry* entry = GetEntry(id);
        if (!onlyExpanded || entry->expanded)
            stack.emplace_back(&entry->children, 0);
    }
    return order;
}

// Rebuilds the labels of the whole tree in one walk, and only when an insertion or removal has
// made them stale. `prefixes` grows and shrinks with `stack`, so its last element is the label of
// the entry whose children are being numbered, or null at the top level.
void CCatalogue::ComputeLabels() const
{
    if (!m_labelsDirty)
        return;
    m_labels.clear();
    m_labels.reserve(static_cast<size_t>(m_entries.Size()));
    std::vector<std::pair<const std::vector<int>*, size_t>> stack{{&m_top, 0}};
    std::vector<const std::wstring*> prefixes{nullptr};
    while (!stack.empty())
    {
        auto& [list, index] = stack.back();
        if (index == list->size())
        {
            stack.pop_back();
            prefixes.pop_back();
            continue;
        }
        const int id = (*list)[index++];
        std::wstring label = prefixes.back() ? *prefixes.back() + L"." : std::wstring();
        // The index has already moved on, so it is the place counted from 1: the third child of
        // the second top entry gets "2.3".
        label += std::to_wstring(index);
        // The children's prefix points at this stored label, so the labels must stay where they
        // are while others are added.
        const std::wstring& stored = m_labels[id] = std::move(label);
        prefixes.push_back(&stored);
        stack.emplace_back(&GetEntry(id)->children, 0);
    }
    m_labelsDirty = false;
}

// Although const, this may refill the label cache. A reference to a found label holds only until
// the next rebuild, which clears the cache.
const std::wstring& CCatalogue::PositionLabel(int id) const
{
    ComputeLabels();
    auto it = m_labels.find(id);
    return it == m_labels.end() ? kNoLabel : it->second;
}

// Counts the entry itself: a top entry has depth 1, the root and an unknown id 0.
int CCatalogue::Depth(int id) const
{
    int depth = 0;
    for (int p = id; Exists(p); p = ParentOf(p))
        ++depth;
    return depth;
}

// Counts levels with the entry as the first, so a leaf gives 1 and an unknown id 0. DropSelection
// adds this to the new parent's Depth to find how deep a moved subtree would reach.
int CCatalogue::SubtreeHeight(int id) const
{
    int height = 0;
    std::vector<std::pair<int, int>> pending{{id, 1}};
    while (!pending.empty())
    {
        const auto [cur, level] = pending.back();
        pending.pop_back();
        const CatalogueEntry* entry = GetEntry(cur);
        if (!entry)
            continue;
        height = std::max(height, level);
        for (int child : entry->children)
            pending.emplace_back(child, level + 1);
    }
    return height;
}

// An entry is not its own ancestor, while the root is the ancestor of every existing entry.
bool CCatalogue::IsAncestor(int ancestor, int id) const
{
    if (ancestor == kCatalogueRoot)
        return Exists(id);
    for (int p = ParentOf(id); p != kCatalogueRoot; p = ParentOf(p))
        if (p == ancestor)
            return true;
    return false;
}

// ---- Inserting ----

int CCatalogue::InsertNew(CatalogueEntry&& entry, int parent, int after)
{
    // Everything that can refuse the entry is tested before the tree is touched, so a result of 0
    // leaves the catalogue as it was.
    std::vector<int>* siblings = ChildList(parent);
    if (!siblings)
        return 0;
    std::vector<int>::iterator pos;
    if (after == kInsertFirst)
        pos = siblings->begin();
    else if (after == kInsertLast)
        pos = siblings->end();
    else
    {
        pos = std::find(siblings->begin(), siblings->end(), after);
        if (pos == siblings->end())
            return 0; // the insert-after entry is not a child of the parent
        ++pos;
    }
    const int id = entry.id;
    // The parent's depth is tested, not the new entry's: a parent already at kMaxCatalogueDepth
    // takes no children.
    if (id <= 0 || Exists(id) || Depth(parent) >= kMaxCatalogueDepth)
        return 0;
    entry.parent = parent;
    // The id is linked while `siblings` and `pos` still hold; neither is used after the entry
    // store has taken the new entry.
    siblings->insert(pos, id);
    m_entries.Add(std::move(entry));
    m_labelsDirty = true;
    // Told last, so the observer can already look the entry up and find its place.
    Notify([&](ICatalogueObserver& o) { o.OnEntryAdded(parent, id); });
    return id;
}

// Turns a place code into a parent and an insert-after entry, measured from the first selected
// entry even when several are selected. Without a selection the codes fall back to the top level:
// first place for the "first" and "before" codes, last place for the others.
int CCatalogue::InsertEntry(const std::wstring& title, int code, bool select, bool editLabel,
                            const std::wstring& source)
{
    if (title.empty())
        return 0;
    const int sel = Exists(FirstSelected()) ? FirstSelected() : 0;
    int parent = kCatalogueRoot;
    int after = kInsertLast;
    switch (code)
    {
    case kPosTopFirst:
        after = kInsertFirst;
        break;
    case kPosTopLast:
        break;
    case kPosSiblingFirst:
        parent = sel ? ParentOf(sel) : kCatalogueRoot;
        after = kInsertFirst;
        break;
    case kPosSiblingLast:
        parent = sel ? ParentOf(sel) : kCatalogueRoot;
        break;
    case kPosAfterSelection:
        if (sel)
        {
            parent = ParentOf(sel);
            after = sel;
        }
        break;
    case kPosBeforeSelection:
        if (sel)
        {
            parent = ParentOf(sel);
            const int prev = PrevSibling(sel);
            // There is no insert-before, so the entry goes after the previous sibling: before 8 in
            // the row 5, 8 means after 5, and before 5 means the first place.
            after = prev ? prev : kInsertFirst;
        }
        else
            after = kInsertFirst;
        break;
    case kPosChildFirst:
        parent = sel ? sel : kCatalogueRoot;
        after = kInsertFirst;
        break;
    case kPosChildLast:
        parent = sel ? sel : kCatalogueRoot;
        break;
    default:
        // An unknown code makes no entry and uses up no number.
        return 0;
    }
    return CreateEntry(title, parent, after, select, editLabel, &source);
}

// Gives the entry the next number, and advances that number only once InsertNew has accepted it. A
// null `source` leaves the entry's source unset.
int CCatalogue::CreateEntry(const std::wstring& title, int parent, int after, bool select,
                            bool editLabel, const std::wstring* source)
{
    // Any label edit under way is forgotten, even when no entry is made in the end.
    m_labelEditItem = 0;
    if (title.empty())
        return 0;
    CatalogueEntry entry;
    entry.id = m_nextId;
    entry.title = m_entries.Keep(title);
    if (source)
        entry.source = m_entries.Keep(*source);
    entry.lastModified = CurrentOleDate();
    const int id = InsertNew(std::move(entry), parent, after);
    if (!id)
        return 0; // no number used up
    ++m_nextId;
    // Outside a batch the change listener runs here, before the caret and the selection move to
    // the new entry.
    MarkChanged();
    m_caret = id;
    if (select)
    {
        SelectEntryItem(id);
        // Label editing is started only for an entry that is also selected.
        if (editLabel)
        {
            m_labelEditItem = id;
            Notify([&](ICatalogueObserver& o) { o.OnEditLabel(id); });
        }
    }
    return id;
}

// An unchanged title counts as success but neither marks the catalogue changed nor tells the
// observer. An empty title is refused.
bool CCatalogue::RenameEntry(int id, const std::wstring& title)
{
    CatalogueEntry* entry = Find(id);
    if (!entry || title.empty())
        return false;
    if (!(entry->title == title))
    {
        entry->title = m_entries.Keep(title);
        MarkChanged();
        Notify([&](ICatalogueObserver& o) { o.OnEntryChanged(id); });
    }
    return true;
}

// Unlike RenameEntry, this accepts an empty title. Both texts are replaced together, with one
// change and one notice even if only one of them differs.
bool CCatalogue::SetEntryText(int id, const std::wstring& title, const std::wstring& source)
{
    CatalogueEntry* entry = Find(id);
    if (!entry)
        return false;
    if (!(entry->title == title) || !(entry->source == source))
    {
        entry->title = m_entries.Keep(title);
        entry->source = m_entries.Keep(source);
        MarkChanged();
        Notify([&](ICatalogueObserver& o) { o.OnEntryChanged(id); });
    }
    return true;
}

// ---- Selection ----

bool CCatalogue::IsSelected(int id) const
{
    return std::find(m_selection.begin(), m_selection.end(), id) != m_selection.end();
}

// Only the list of selected entries is emptied; the anchor and the caret stay where they are.
bool CCatalogue::ClearSelection()
{
    if (m_selection.empty())
        return false;
    m_selection.clear();
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
    return true;
}

void CCatalogue::AddToSelection(int id)
{
    if (!Exists(id) || IsSelected(id))
        return;
    m_selection.push_back(id);
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
}

// The range is taken over the visible rows, so nothing is added when either end is hidden in a
// collapsed entry. Rows already selected are not added twice.
void CCatalogue::AddRangeToSelection(int from, int to)
{
    if (!Exists(from) || !Exists(to))
        return;
    const std::vector<int> rows = VisibleRows();
    auto a = std::find(rows.begin(), rows.end(), from);
    auto b = std::find(rows.begin(), rows.end(), to);
    if (a == rows.end() || b == rows.end())
        return;
    // The ends may come in either order: with rows 4, 7, 9, a range from 9 to 4 adds 4, 7, 9, from
    // the top down.
    if (a > b)
        std::swap(a, b);
    bool changed = false;
    for (auto it = a; it <= b; ++it)
        if (!IsSelected(*it))
        {
            m_selection.push_back(*it);
            changed = true;
        }
    if (changed)
        Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
}

// Makes one entry the whole selection, the anchor and the caret, and opens its ancestors so that
// its row can be shown. An unknown id, 0 included, just empties the selection, with a notice only
// if there was one; callers can therefore pass on the result of a load that made nothing.
void CCatalogue::SelectEntryItem(int id)
{
    const bool had = !m_selection.empty();
    m_selection.clear();
    if (!Exists(id))
    {
        if (had)
            Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
        return;
    }
    m_selection.push_back(id);
    m_anchor = id;
    m_caret = id;
    // The ancestors are opened directly in their entries, without an OnExpand notice, and before
    // OnEnsureVisible is sent: the row does not exist among the visible ones until they are open.
    for (int p = ParentOf(id); p != kCatalogueRoot; p = ParentOf(p))
        Find(p)->expanded = true;
    Notify(
        [&](ICatalogueObserver& o)
        {
            o.OnSelectionChanged();
            o.OnEnsureVisible(id);
        });
}

void CCatalogue::SelectOnClick(int id, bool onLabel, bool ctrl, bool shift)
{
    if (!Exists(id))
        return;
    m_lastClicked = id;
    if (ctrl && !shift)
    {
        // Ctrl toggles the row and makes it the anchor.
        auto it = std::find(m_selection.begin(), m_selection.end(), id);
        if (it != m_selection.end())
            m_selection.erase(it);
        else
            m_selection.push_back(id);
        m_anchor = id;
        Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
        return;
    }
    // Without an anchor there is no range to span, and the click is handled like a plain one.
    if (shift && Anchor())
    {
        // Shift selects the rows from the anchor to this one; the anchor stays.
        if (!ctrl)
            m_selection.clear();
        AddRangeToSelection(Anchor(), id);
        // AddRangeToSelection stays silent when it adds nothing, so this notice is what reports a
        // selection that was only cleared.
        Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
        return;
    }
    // A plain click on a selected row keeps the other selected rows and only moves the anchor.
    if (IsSelected(id))
    {
        m_anchor = id;
        return;
    }
    if (onLabel)
    {
        // A click on the label skips SelectEntryItem, and with it the opening of ancestors and the
        // request to bring the row into view.
        m_selection.assign(1, id);
        Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
    }
    else
        SelectEntryItem(id);
    m_anchor = id;
}

// A row that is already selected keeps a multiple selection intact. True only when the selection
// was changed.
bool CCatalogue::SelectOnRightClick(int id)
{
    if (!Exists(id) || IsSelected(id))
        return false;
    SelectEntryItem(id);
    return true;
}

// Ctrl wins over Shift here: with both, only the caret moves.
void CCatalogue::SelectByKeyboard(int id, bool ctrl, bool shift)
{
    if (!Exists(id))
        return;
    m_caret = id;
    if (ctrl)
        return; // Ctrl with a navigation key only moves the caret
    if (shift && Anchor())
    {
        // The anchor stays put while the range is rebuilt from it, so repeated Shift moves can
        // shrink the range as well as grow it: from anchor 4 over the rows 4, 7, 9, going to 9 and
        // back to 7 leaves 4 and 7.
        m_selection.clear();
        AddRangeToSelection(Anchor(), id);
        Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
        return;
    }
    m_selection.assign(1, id);
    m_anchor = id;
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
}

// ---- Expansion and visible rows ----

void CCatalogue::SetExpanded(int id, bool expanded)
{
    if (CatalogueEntry* entry = Find(id))
        entry->expanded = expanded;
}

bool CCatalogue::IsExpanded(int id) const
{
    const CatalogueEntry* entry = GetEntry(id);
    return entry && entry->expanded;
}

// With allowChildren false the entry's own subtree is passed over, which is what a deletion needs.
int CCatalogue::GetNextVisibleItem(int id, bool allowChildren) const
{
    const CatalogueEntry* entry = GetEntry(id);
    if (!entry)
        return 0;
    if (allowChildren && entry->expanded && !entry->children.empty())
        return entry->children.front();
    // Climbs until some ancestor has a next sibling: with 1 holding 2 and 3, followed by 4, the
    // row after 3 is 4, found through 1.
    for (int cur = id; cur != kCatalogueRoot; cur = ParentOf(cur))
        if (const int next = NextSibling(cur))
            return next;
    return 0;
}

int CCatalogue::GetPrevVisibleItem(int id, bool allowChildren) const
{
    if (!Exists(id))
        return 0;
    int prev = PrevSibling(id);
    // A first child is preceded by its parent. For the first top entry this is kCatalogueRoot, so
    // callers must test the result with Exists before using it as an entry.
    if (!prev)
        return ParentOf(id);
    // The row just above is the last visible one below the previous sibling, so the walk goes down
    // through last children for as long as they are expanded.
    if (allowChildren)
        for (const CatalogueEntry* e = GetEntry(prev); e->expanded && !e->children.empty();
             e = GetEntry(prev))
            prev = e->children.back();
    return prev;
}

std::vector<int> CCatalogue::VisibleRows() const
{
    return PreOrder(true);
}

// ---- Deleting ----

std::vector<int> CCatalogue::WithoutChildDuplicates(const std::vector<int>& items) const
{
    // The set makes the ancestor test quick, while the result keeps the order of `items`: for 3,
    // 1, 3 with 3 below 1, only 1 remains. An id that does not exist is dropped.
    std::unordered_set<int> listed(items.begin(), items.end());
    std::vector<int> roots;
    for (int id : items)
    {
        if (!Exists(id))
            continue;
        bool hasListedAncestor = false;
        for (int p = ParentOf(id); p != kCatalogueRoot && !hasListedAncestor; p = ParentOf(p))
            hasListedAncestor = listed.count(p) != 0;
        if (!hasListedAncestor && std::find(roots.begin(), roots.end(), id) == roots.end())
            roots.push_back(id);
    }
    return roots;
}

// The entry must exist, since its place in the parent's list is erased without a test. Selection,
// caret and anchor are not looked at here; the callers put them right.
void CCatalogue::RemoveSubtree(int id)
{
    const int parent = ParentOf(id);
    std::vector<int>* siblings = ChildList(parent);
    siblings->erase(std::find(siblings->begin(), siblings->end(), id));
    std::vector<int> pending{id};
    while (!pending.empty())
    {
        const int cur = pending.back();
        pending.pop_back();
        const CatalogueEntry* entry = m_entries.Get(cur);
        // The child ids are copied out before the entry that holds them is removed.
        pending.insert(pending.end(), entry->children.begin(), entry->children.end());
        m_entries.Remove(cur);
    }
    m_labelsDirty = true;
    // One notice covers the whole subtree, and by then its entries can no longer be looked up.
    Notify([&](ICatalogueObserver& o) { o.OnEntryRemoved(parent, id); });
}

// The roots are expected to be free of entries lying below one another, as WithoutChildDuplicates
// leaves them; one that is gone by its turn is skipped.
void CCatalogue::RemoveEntries(const std::vector<int>& roots, bool deletePages)
{
    for (int id : roots)
    {
        if (!Exists(id))
            continue;
        if (deletePages && m_pageDeleter)
        {
            // Every entry that leaves takes its page along, the children's
            // included: a page left behind would show up again under a number
            // that a reloaded catalogue gives out anew.
            std::vector<int> pending{id};
            while (!pending.empty())
            {
                const int cur = pending.back();
                pending.pop_back();
                // The page goes while its entry still exists, so the deleter can still look the
                // entry up by its number.
                m_pageDeleter(cur);
                const std::vector<int>& children = Children(cur);
                pending.insert(pending.end(), children.begin(), children.end());
            }
        }
        RemoveSubtree(id);
    }
}

bool CCatalogue::RemoveEntriesById(const std::vector<int>& ids)
{
    std::vector<int> present;
    for (int id : ids)
        if (Exists(id))
            present.push_back(id);
    if (present.empty())
        return false;
    present = WithoutChildDuplicates(present);
    // Whatever lies in a removed subtree leaves the selection too.
    auto removed = [&](int id)
    {
        for (int p = id; p != kCatalogueRoot && p != 0; p = ParentOf(p))
            if (std::find(present.begin(), present.end(), p) != present.end())
                return true;
        return false;
    };
    // The selection, caret and anchor must be cleaned before RemoveEntries: `removed` climbs by
    // ParentOf, and for an entry already gone that would lead straight to the root.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), removed),
                      m_selection.end());
    if (m_caret && removed(m_caret))
        m_caret = 0;
    if (m_anchor && removed(m_anchor))
        m_anchor = 0;
    RemoveEntries(present, true);
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
    MarkChanged(true);
    return true;
}

bool CCatalogue::DeleteSelectedEntries(bool /*confirm*/, bool selectNext)
{
    if (m_selection.empty())
        return false;
    // A copy, because the list of what to delete is still needed while the selection itself
    // changes.
    const std::vector<int> items = m_selection;
    // An anchor below a selected entry leaves with that entry's subtree, so it is dropped first,
    // while its ancestors can still be followed.
    if (const int anchor = Anchor())
        for (int p = ParentOf(anchor); p != kCatalogueRoot; p = ParentOf(p))
            if (IsSelected(p))
            {
                m_anchor = 0;
                break;
            }
    // The row to select afterwards is chosen before anything is removed, while the neighbours can
    // still be found, and only for a single selected entry. The row after its subtree comes first,
    // then the row before it.
    int next = 0;
    if (selectNext && items.size() == 1)
    {
        const int item = items.front();
        next = GetNextVisibleItem(item, false);
        while (next && IsSelected(next))
            next = GetNextVisibleItem(next, true);
        if (!next)
        {
            next = GetPrevVisibleItem(item, false);
            while (next && IsSelected(next))
                next = GetPrevVisibleItem(next, true);
        }
    }
    if (IsSelected(m_caret))
        m_caret = 0;
    RemoveEntries(WithoutChildDuplicates(items), true);
    m_selection.clear();
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
    MarkChanged(true);
    // Exists also filters out kCatalogueRoot, which GetPrevVisibleItem returns when the deleted
    // entry was the only one.
    if (next && Exists(next))
        SelectEntryItem(next);
    return true;
}

// Empties everything at once with a single notice, and numbering starts again at 1. It calls
// neither the page deleter nor MarkChanged, so both are left to the caller.
bool CCatalogue::DeleteAllEntries()
{
    m_entries.Clear();
    m_top.clear();
    m_nextId = 1;
    m_selection.clear();
    m_anchor = m_caret = m_lastClicked = m_labelEditItem = 0;
    m_labelsDirty = true;
    Notify([](ICatalogueObserver& o) { o.OnCatalogueCleared(); });
    return true;
}

// ---- Task files ----

void CCatalogue::ExportSubtree(CTaskFile& tasks, int id, HTASKITEM parentTask,
                               bool withLocalPage) const
{
    // Explicit stack of (entry, parent task) in catalogue order.
    std::vector<std::pair<int, HTASKITEM>> pending{{id, parentTask}};
    while (!pending.empty())
    {
        auto [cur, parent] = pending.back();
        pending.pop_back();
        const CatalogueEntry* entry = GetEntry(cur);
        if (!entry)
            continue;
        // The entry's number travels as the task's id, which lets a later load or drop give it
        // back.
        HTASKITEM task = tasks.NewTaskUtf8(entry->title.Utf8(), parent, entry->id);
        tasks.SetTaskFileReferencePathUtf8(task, entry->source.Utf8());
        tasks.SetTaskLastModifiedOle(task, entry->lastModified);
        // Page paths are written only for copies of the selection, not by ExportToTaskFile.
        if (withLocalPage)
            tasks.SetTaskLocalURLUtf8(task, entry->localPage.Utf8());
        // Pushed in reverse so that they are popped in order: children 5, 6, 7 go on as 7, 6, 5,
        // and 5 is exported first.
        for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it)
            pending.emplace_back(*it, task);
    }
}

int CCatalogue::ExportToTaskFile(CTaskFile& tasks, int /*kind*/, int /*flags*/,
                                 const std::wstring& /*text*/) const
{
    // A large catalogue goes into one block: room for its texts and the tasks.
    if (Count() >= 1024)
        tasks.Reserve(static_cast<size_t>(Count()) * sizeof(CTaskItem), m_entries.TextSize());
    for (int id : m_top)
        ExportSubtree(tasks, id, nullptr, false);
    return tasks.GetTaskCount();
}

// Id modes of an entry taken from a task file with the id t:
//  - during a drop: t (the moved entry keeps its number and page);
//  - t == 0: the next entry id;
//  - mode 1: t, the next entry id rising above it;
//  - mode 2: as mode 1, but the next entry id when t is taken;
//  - other modes: the next entry id.
// A number that is already taken, or outside 1 .. kMaxEntryId, never enters the
// catalogue: the entry gets the next entry id instead, since task files are
// also filled from catalogue XML of other people (and a number near INT_MAX
// would leave no room for the numbers after it).
int CCatalogue::AssignId(int taskId, int idMode)
{
    if (m_loading && taskId > 0 && !Exists(taskId))
        return taskId; // a moved entry keeps its number whatever it is
    const bool usable = taskId > 0 && taskId <= kMaxEntryId && !Exists(taskId);
    if (usable && (idMode == 1 || idMode == 2))
    {
        // With the next id at 5, a task numbered 9 keeps 9 and the next id becomes 10; a second
        // task numbered 9 is then given 10.
        if (m_nextId <= taskId)
            m_nextId = taskId + 1;
        return taskId;
    }
    return m_nextId++;
}

// Before a task file is taken over with its numbers, the next entry id rises
// above every number that will be kept, so that an entry whose number cannot be
// kept (0, taken, out of range, or a duplicate) never gets a number that a later
// task brings.
void CCatalogue::ReserveTaskIds(const CTaskFile& tasks)
{
    std::vector<HTASKITEM> pending;
    for (HTASKITEM t = tasks.GetFirstTask(nullptr); t; t = tasks.GetNextTask(t))
        pending.push_back(t);
    while (!pending.empty())
    {
        HTASKITEM task = pending.back();
        pending.pop_back();
        const int id = tasks.GetTaskID(task);
        // For tasks 3, 0, 7 in an empty catalogue the next id rises to 8. The 0 then becomes 8,
        // and 7 stays free for its own task.
        if (id > 0 && id <= kMaxEntryId && !Exists(id) && m_nextId <= id)
            m_nextId = id + 1;
        for (HTASKITEM t = tasks.GetFirstTask(task); t; t = tasks.GetNextTask(t))
            pending.push_back(t);
    }
}

// Texts that are viewed where they lie need no room of their own, so none is reserved for them.
void CCatalogue::ReserveFor(const CTaskFile& tasks)
{
    // A large task file is taken in one block (a few entries grow the blocks
    // as they come).
    if (tasks.GetTaskCount() >= 1024)
        m_entries.Reserve(static_cast<size_t>(tasks.GetTaskCount()),
                          m_viewTaskTexts ? 0 : tasks.GetTextSize(), m_nextId);
}

// A null task means the whole file. The numbers are reserved before the first entry is made,
// except during a drop, where AssignId keeps the old ones anyway.
int CCatalogue::LoadFromTaskFile(const CTaskFile& tasks, HTASKITEM task, int parent, int after,
                                 int idMode)
{
    if (!m_loading && (idMode == 1 || idMode == 2))
        ReserveTaskIds(tasks);
    if (!task)
        ReserveFor(tasks);
    return LoadTaskSubtree(tasks, task, parent, after, idMode);
}

// Makes the entry for `task`, then calls itself for each child. With a null task it makes none
// itself and puts the file's top tasks under `parent`. It returns the entry made or, for a null
// task, the first one made below; 0 if there is none.
int CCatalogue::LoadTaskSubtree(const CTaskFile& tasks, HTASKITEM task, int parent, int after,
                                int idMode)
{
    int made = 0;
    int firstChildItem = 0;
    int under = parent;
    if (task)
    {
        // Check the place before a number is used up.
        const std::vector<int>* siblings = ChildList(parent);
        if (!siblings || (after != kInsertFirst && after != kInsertLast &&
                          std::find(siblings->begin(), siblings->end(), after) == siblings->end()))
            return 0;
        CatalogueEntry entry;
        entry.lastModified = tasks.GetTaskLastModifiedOle(task);
        entry.title = TaskText(tasks.GetTaskTitleUtf8(task));
        entry.source = TaskText(tasks.GetTaskFileReferencePathUtf8(task));
        entry.localPage = TaskText(tasks.GetTaskLocalURLUtf8(task));
        entry.id = AssignId(tasks.GetTaskID(task), idMode);
        made = InsertNew(std::move(entry), parent, after);
        // A refused task takes its children with it, while the tasks beside it still load. Since
        // InsertNew refuses entries below kMaxCatalogueDepth, this also bounds the recursion.
        if (!made)
            return 0;
        under = made;
        // The children's list sized once (a large catalogue has many).
        size_t children = 0;
        for (HTASKITEM child = tasks.GetFirstTask(task); child; child = tasks.GetNextTask(child))
            ++children;
        if (children)
            Find(made)->children.reserve(children);
    }
    for (HTASKITEM child = tasks.GetFirstTask(task); child; child = tasks.GetNextTask(child))
    {
        // Children are appended one after another, so they keep the order of the task file.
        const int item = LoadTaskSubtree(tasks, child, under, kInsertLast, idMode);
        if (!firstChildItem)
            firstChildItem = item;
    }
    return task ? made : firstChildItem;
}

// A viewed text stays in memory that m_entries must already hold; a kept one goes into the entry
// store itself.
CEntryText CCatalogue::TaskText(std::string_view utf8)
{
    return m_viewTaskTexts ? m_entries.View(utf8) : m_entries.Keep(utf8);
}

// Adds to the entries already present and does not clear them. Id mode 1 keeps the tasks' numbers
// where they are free, and the first new entry is returned.
int CCatalogue::SetTasks(const CTaskFile& tasks)
{
    ClearSelection();
    return LoadFromTaskFile(tasks, nullptr, kCatalogueRoot, kInsertLast, 1);
}

// Takes over the file's version and project name as well as its tasks. The catalogue is not marked
// changed, and a file without tasks leaves the selection alone.
bool CCatalogue::LoadTaskFile(const CTaskFile& tasks)
{
    m_taskFileVersion = tasks.GetFileVersion();
    m_projectName = tasks.GetProjectName();
    // AssignId hands out this number as it stands, and InsertNew refuses 0.
    if (m_nextId == 0)
        m_nextId = 1;
    if (tasks.GetTaskCount() > 0)
        SelectEntryItem(SetTasks(tasks));
    return true;
}

bool CCatalogue::LoadTaskFile(CTaskFile&& tasks)
{
    // The entries go into the memory the task file has to spare, and keep
    // their texts where the task file has them when they lie apart: then
    // nothing is copied.
    m_entries.Adopt(tasks.TakeSpare());
    if (!tasks.TextsApart())
        return LoadTaskFile(static_cast<const CTaskFile&>(tasks));
    // The entry store must own the texts before the first entry is made, since the entries will
    // point into them.
    m_entries.KeepTexts(tasks.TakeTexts());
    m_viewTaskTexts = true;
    // Clears the flag on every way out, an exception included. Left set, a later load would point
    // its entries into the texts of a task file that the store does not hold.
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_viewTaskTexts};
    return LoadTaskFile(static_cast<const CTaskFile&>(tasks));
}

bool CCatalogue::AddImportedTasks(const CTaskFile& tasks)
{
    if (tasks.GetTaskCount() <= 0)
        return true;
    // The open book's project name and task file version stay its own.
    SelectEntryItem(SetTasks(tasks));
    MarkChanged();
    return true;
}

int CCatalogue::CopySelectedToTaskFile(CTaskFile& tasks, int /*flags*/) const
{
    if (m_selection.empty())
        return 0;
    // The tasks follow the order of selection, not the tree: selecting 7 and then 4 exports 7
    // first. The page paths go along, so a moved entry still finds its page.
    for (int id : WithoutChildDuplicates(m_selection))
        ExportSubtree(tasks, id, nullptr, true);
    return tasks.GetTaskCount();
}

// The inserted top entries become the selection. True means that the insertion was tried, not that
// each task found a place.
bool CCatalogue::InsertTasksAt(const CTaskFile& tasks, int parent, int after, int idMode)
{
    if (parent != kCatalogueRoot && !Exists(parent))
        return false;
    if (!tasks.GetFirstTask(nullptr))
        return false;
    m_selection.clear();
    if (!m_loading && (idMode == 1 || idMode == 2))
        ReserveTaskIds(tasks);
    ReserveFor(tasks);
    for (HTASKITEM task = tasks.GetFirstTask(nullptr); task; task = tasks.GetNextTask(task))
    {
        const int item = LoadTaskSubtree(tasks, task, parent, after, idMode);
        // The tasks that follow would go after this one, so the first refusal ends the insertion.
        if (!item)
            break;
        m_selection.push_back(item);
        // Each entry becomes the insert-after entry of the next, which keeps the tasks in order
        // even when the first went to the first place.
        after = item;
    }
    // Looked up only now, after the insertions; for the root there is no entry to open.
    if (CatalogueEntry* p = Find(parent))
    {
        p->expanded = true;
        Notify([&](ICatalogueObserver& o) { o.OnExpand(parent); });
    }
    if (!m_selection.empty())
        m_caret = m_selection.front();
    Notify([](ICatalogueObserver& o) { o.OnSelectionChanged(); });
    MarkChanged();
    return true;
}

// Moves the selection by copying it to a task file, removing the entries and inserting the copies.
// Each condition is tested before that starts, so a refused drop changes nothing.
bool CCatalogue::DropSelection(int parent, int after)
{
    if (m_selection.empty())
        return false;
    if (parent != kCatalogueRoot && !Exists(parent))
        return false;
    const std::vector<int> roots = WithoutChildDuplicates(m_selection);
    if (roots.empty())
        return false;
    const std::unordered_set<int> moved(roots.begin(), roots.end());
    // Never into a moved entry or below one.
    for (int p = parent; p != kCatalogueRoot; p = ParentOf(p))
        if (moved.count(p))
            return false;
    // Nothing of a moved subtree may end up deeper than the catalogue allows.
    const int parentDepth = Depth(parent);
    for (int root : roots)
        if (parentDepth + SubtreeHeight(root) > kMaxCatalogueDepth)
            return false;
    if (after != kInsertFirst && after != kInsertLast)
    {
        if (!Exists(after) || ParentOf(after) != parent)
            return false;
        // The insert-after entry leaves with the drop: take its nearest unmoved
        // previous sibling, or the first place.
        while (after != kInsertFirst && moved.count(after))
        {
            const int prev = PrevSibling(after);
            after = prev ? prev : kInsertFirst;
        }
    }
    CChangeBatch batch(*this); // one change: the move
    // While this is set, AssignId gives a task its old number back and no numbers are reserved
    // ahead.
    m_loading = true;
    CTaskFile tasks;
    if (CopySelectedToTaskFile(tasks, 0) > 0)
    {
        if (IsSelected(m_caret))
            m_caret = 0;
        // The entries must be gone before they are inserted again, or their numbers would count as
        // taken. Their pages stay, since the moved entries go on using them.
        RemoveEntries(roots, false);
        m_selection.clear();
        MarkChanged();
        InsertTasksAt(tasks, parent, after, 0);
    }
    m_loading = false;
    return true;
}

// ---- Pages ----

std::wstring CCatalogue::EntryPagePath(int id, const std::wstring& programDir) const
{
    const CatalogueEntry* entry = GetEntry(id);
    if (!entry)
        return L"";
    // An entry without a page path of its own gets one from its number: id 12 under "D:\Books"
    // gives "d:/books/current_data/12.htm".
    return PagePathKey(!entry->localPage.empty()
                           ? entry->localPage.Wide()
                           : programDir + L"/current_data/" + std::to_wstring(id) + L".htm");
}

// Makes paths comparable by slash direction and letter case only; "..", doubled slashes and
// relative paths are left as they are.
std::wstring CCatalogue::PagePathKey(std::wstring path)
{
    for (wchar_t& c : path)
        c = c == L'\\' ? L'/' : static_cast<wchar_t>(std::towlower(c));
    return path;
}

// `path` is compared as it comes, so it must already have gone through PagePathKey. If several
// entries share a page, the first in catalogue order is returned.
int CCatalogue::FindEntryItemByPage(const std::wstring& path, const std::wstring& programDir) const
{
    for (int id : CatalogueOrder())
        if (EntryPagePath(id, programDir) == path)
            return id;
    return 0;
}

// The modified flag is set at once, even in a batch; only the listener waits. One removal among
// the batched changes is enough for the listener to be told of a removal.
void CCatalogue::MarkChanged(bool removed)
{
    SetModified(true, 0);
    if (m_batchDepth > 0)
    {
        m_changePending = true;
        m_removedPending = m_removedPending || removed;
    }
    else if (m_changeListener)
        m_changeListener(removed);
}

// Only the end of the outermost batch reports, and only if something changed.
void CCatalogue::EndBatch()
{
    if (--m_batchDepth == 0 && m_changePending)
    {
        const bool removed = m_removedPending;
        // Cleared before the listener runs, so that a batch it opens itself starts without
        // leftovers.
        m_changePending = m_removedPending = false;
        if (m_changeListener)
            m_changeListener(removed);
    }
}

// Clearing the flag keeps the time of the last change.
void CCatalogue::SetModified(bool modified, int /*attribute*/)
{
    m_modified = modified;
    if (modified)
        m_modifiedTime = CurrentOleDate();
}
