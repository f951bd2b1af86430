/*
 * Decides whether a path is selected by a set of include and exclude masks. CCensor::AddItem
 * splits a mask into parts, moves the fixed front of an absolute one into the prefix of a pair,
 * and passes the rest to that pair's tree, where CCensorNode::AddItem descends by literal names
 * and stores what remains as a CItem. CheckPath takes the same way with a path: off with the
 * prefix, test the items of the node, then go down by the first part. Excludes win over includes.
 * ExtendExclude copies rules, so it belongs after the last AddItem.
 */
#include "kiln/Censor.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace NWildcard
{
namespace
{

bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Upper-casing of every letter, not only ASCII: the process's own locale may
// be "C", whose towupper leaves "ä" alone. C.UTF-8 is part of the C library.
wchar_t ToUpper(wchar_t c)
{
    // Created once and kept for the life of the process. If the locale is not available, the call
    // below falls back to the process's own locale.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (utf8)
        return static_cast<wchar_t>(towupper_l(c, utf8));
    return static_cast<wchar_t>(std::towupper(c));
}

bool CharsEqualNoCase(wchar_t a, wchar_t b)
{
    return a == b || ToUpper(a) == ToUpper(b);
}

bool NamesEqualNoCase(const CStringBase<wchar_t>& a, const CStringBase<wchar_t>& b)
{
    // Letters are compared one to one, so spellings whose upper case has another length, such as
    // "ß" and "SS", do not match.
    if (a.Length() != b.Length())
        return false;
    for (int i = 0; i < a.Length(); i++)
        if (!CharsEqualNoCase(a[i], b[i]))
            return false;
    return true;
}

// Same answers as trying every split of every star, but only the last star
// is ever backtracked to: when a later part fails, letting an earlier star
// take more characters cannot help, since the last star can take those
// characters too. Time is bounded by the product of the two lengths.
bool EnhancedMaskTest(const wchar_t* mask, const wchar_t* name)
{
    const wchar_t* starMask = nullptr; // behind the last star seen
    const wchar_t* starName = nullptr; // where that star's match ends now
    for (;;)
    {
        const wchar_t m = *mask;
        const wchar_t c = *name;
        if (m == L'*')
        {
            // A star starts out with no characters. It is handled before the test for the end of
            // the name, so trailing stars match an exhausted name.
            starMask = ++mask;
            starName = name;
            continue;
        }
        if (c == 0 && m == 0)
            return true;
        // "?" needs a real character; it does not match the end of the name.
        if (c != 0 && m != 0 && (m == L'?' || CharsEqualNoCase(m, c)))
        {
            mask++;
            name++;
            continue;
        }
        // A mismatch, or one side ended: the last star takes one more
        // character and the rest of the mask is tried again.
        if (!starMask || *starName == 0)
            return false;
        // Example: mask "*ab", name "aab". With an empty star "a" fits but "b" meets the second
        // "a"; the star then takes one character, and "ab" fits the rest.
        mask = starMask;
        name = ++starName;
    }
}

void DeleteFirst(CPathParts& parts)
{
    parts.Delete(0);
}

} // namespace

// Separators at the ends give empty parts: "\a" becomes "" and "a", and "a\" becomes "a" and "".
// CCensor::AddItem relies on this to recognise absolute and directory masks. An empty path gives
// no parts at all, not one empty part.
void SplitPathToParts(const CStringBase<wchar_t>& path, CPathParts& parts)
{
    parts.Clear();
    const int n = path.Length();
    if (n == 0)
        return;
    CStringBase<wchar_t> part;
    for (int i = 0; i < n; i++)
    {
        wchar_t c = path[i];
        if (IsPathSeparator(c))
        {
            parts.Add(part);
            part.Empty();
        }
        else
            part += c;
    }
    parts.Add(part);
}

bool CompareWildcardWithName(const CStringBase<wchar_t>& mask, const CStringBase<wchar_t>& name)
{
    return EnhancedMaskTest(mask.Ptr(), name.Ptr());
}

bool DoesNameContainWildcard(const CStringBase<wchar_t>& name)
{
    return name.Find(L'*') >= 0 || name.Find(L'?') >= 0;
}

// ---------------------------------------------------------------------------
// CItem

bool CItem::CheckPath(const CPathParts& pathParts, bool isFile) const
{
    // From here on a directory is tested only against items meant for directories.
    if (!isFile && !m_forDir)
        return false;
    // The number of parts the path has beyond those of the item. `start` and `finish` below bound
    // the offsets at which the item is laid over the path.
    int delta = pathParts.Size() - m_pathParts.Size();
    if (delta < 0)
        return false;
    int start = 0;
    int finish = 0;
    if (isFile)
    {
        // A file-only item without recursion has to cover the whole path.
        if (!m_forDir && !m_recursive && delta != 0)
            return false;
        // A directory-only item may match a folder above the file, but not the file's own full
        // path.
        if (!m_forFile && delta == 0)
            return false;
        // A recursive file-only item must end at the file name: "*.txt" against "a\b\c.txt" has
        // delta 2 and is tried at offset 2 only. If it also applies to directories, offsets 0 to 2
        // are tried, and a match on a folder selects what lies below it.
        if (!m_forDir && m_recursive)
            start = delta;
    }
    if (m_recursive)
    {
        finish = delta;
        // Keeps the last part, the file name, out of the match. `delta` is at least 1 here,
        // because 0 was turned away above.
        if (isFile && !m_forFile)
            finish = delta - 1;
    }
    for (int d = start; d <= finish; d++)
    {
        int i;
        // i + d stays inside the path because d does not exceed `delta`. An item without parts
        // matches at the first offset tried.
        for (i = 0; i < m_pathParts.Size(); i++)
            if (!CompareWildcardWithName(m_pathParts[i], pathParts[i + d]))
                break;
        if (i == m_pathParts.Size())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// CCensorNode

CCensorNode::CCensorNode(const CCensorNode& other)
    : m_parent(other.m_parent), m_name(other.m_name), m_subNodes(other.m_subNodes),
      m_includeItems(other.m_includeItems), m_excludeItems(other.m_excludeItems)
{
    // The copied children still point to the node they were copied from; CheckPathToRoot would
    // climb into the wrong tree, or a destroyed one.
    AdoptSubNodes();
}

CCensorNode& CCensorNode::operator=(const CCensorNode& other)
{
    if (&other == this)
        return *this;
    m_parent = other.m_parent;
    m_name = other.m_name;
    m_subNodes = other.m_subNodes;
    m_includeItems = other.m_includeItems;
    m_excludeItems = other.m_excludeItems;
    AdoptSubNodes();
    return *this;
}

// Must run after every change that copies the list of children as a whole. It sets the direct
// children only.
void CCensorNode::AdoptSubNodes()
{
    for (int i = 0; i < m_subNodes.Size(); i++)
        m_subNodes[i].m_parent = this;
}

void CCensorNode::AddItemSimple(bool include, CItem& item)
{
    if (include)
        m_includeItems.Add(item);
    else
        m_excludeItems.Add(item);
}

// Descends by literal names and creates the nodes it lacks: "src\lib\*.c" ends as the item "*.c"
// in node "lib" below "src". `item` is used up on the way, as its leading parts are removed.
void CCensorNode::AddItem(bool include, CItem& item)
{
    // A front part with a wildcard cannot name a node, so the item stays here with its remaining
    // parts. The size test also keeps Front() from being called on an empty list.
    if (item.m_pathParts.Size() <= 1 || DoesNameContainWildcard(item.m_pathParts.Front()))
    {
        AddItemSimple(include, item);
        return;
    }
    // A copy, because the part itself is deleted from the item below.
    const CStringBase<wchar_t> front = item.m_pathParts.Front();
    int index = FindSubNode(front);
    if (index < 0)
        index = m_subNodes.Add(CCensorNode(front, this));
    DeleteFirst(item.m_pathParts);
    m_subNodes[index].AddItem(include, item);
}

void CCensorNode::AddItem(bool include, const CStringBase<wchar_t>& path, bool recursive,
                          bool forFile, bool forDir)
{
    CItem item;
    SplitPathToParts(path, item.m_pathParts);
    item.m_recursive = recursive;
    item.m_forFile = forFile;
    item.m_forDir = forDir;
    AddItem(include, item);
}

void CCensorNode::AddItem2(bool include, const CStringBase<wchar_t>& path, bool recursive)
{
    if (path.IsEmpty())
        return;
    bool forFile = true;
    CStringBase<wchar_t> rest = path;
    // A trailing separator marks a directory-only mask and is cut off, or it would add an empty
    // last part that ordinary names do not match.
    if (IsPathSeparator(path[path.Length() - 1]))
    {
        rest.Delete(rest.Length() - 1);
        forFile = false;
    }
    AddItem(include, rest, recursive, forFile, true);
}

int CCensorNode::FindSubNode(const CStringBase<wchar_t>& name) const
{
    for (int i = 0; i < m_subNodes.Size(); i++)
        if (NamesEqualNoCase(m_subNodes[i].m_name, name))
            return i;
    return -1;
}

// Looks at this node's own include items, not at its children. An item of several parts needs
// subfolders even without recursion, as with "a*\b".
bool CCensorNode::NeedCheckSubDirs() const
{
    for (int i = 0; i < m_includeItems.Size(); i++)
    {
        const CItem& item = m_includeItems[i];
        if (item.m_recursive || item.m_pathParts.Size() > 1)
            return true;
    }
    return false;
}

bool CCensorNode::AreThereIncludeItems() const
{
    if (m_includeItems.Size() > 0)
        return true;
    for (int i = 0; i < m_subNodes.Size(); i++)
        if (m_subNodes[i].AreThereIncludeItems())
            return true;
    return false;
}

bool CCensorNode::CheckPathCurrent(bool include, const CPathParts& pathParts, bool isFile) const
{
    const CObjectVector<CItem>& items = include ? m_includeItems : m_excludeItems;
    for (int i = 0; i < items.Size(); i++)
        if (items[i].CheckPath(pathParts, isFile))
            return true;
    return false;
}

// The return value says whether a rule matched, `include` which kind. An exclude in this node
// settles the matter before deeper nodes are asked, so a deeper include cannot bring the path
// back.
bool CCensorNode::CheckPath(const CPathParts& pathParts, bool isFile, bool& include) const
{
    if (CheckPathCurrent(false, pathParts, isFile))
    {
        include = false;
        return true;
    }
    include = true;
    bool found = CheckPathCurrent(true, pathParts, isFile);
    if (pathParts.Size() <= 1)
        return found;
    // An include found here is not final yet: a node further down may still exclude the path.
    int index = FindSubNode(pathParts.Front());
    if (index >= 0)
    {
        CPathParts rest = pathParts;
        DeleteFirst(rest);
        if (m_subNodes[index].CheckPath(rest, isFile, include))
            return true;
        // Nothing below matched, so the answer falls back to this node's own include result.
        include = true;
    }
    return found;
}

bool CCensorNode::CheckPath(const CStringBase<wchar_t>& path, bool isFile, bool& include) const
{
    CPathParts parts;
    SplitPathToParts(path, parts);
    return CheckPath(parts, isFile, include);
}

bool CCensorNode::CheckPath(const CStringBase<wchar_t>& path, bool isFile) const
{
    bool include;
    if (CheckPath(path, isFile, include))
        return include;
    // A path that no rule matches is not selected.
    return false;
}

bool CCensorNode::CheckPathToRoot(bool include, CPathParts& pathParts, bool isFile) const
{
    if (CheckPathCurrent(include, pathParts, isFile))
        return true;
    if (!m_parent)
        return false;
    // The rules of the parent are relative to the parent, so this node's name is put back in front
    // before climbing. The caller's `pathParts` is changed by this.
    pathParts.Insert(0, m_name);
    return m_parent->CheckPathToRoot(include, pathParts, isFile);
}

// Merges the excludes of another tree into this one, pairing nodes by name and creating those it
// lacks. `fromNodes` must not be this node, or the first loop would run after its own additions
// without end.
void CCensorNode::ExtendExclude(const CCensorNode& fromNodes)
{
    for (int i = 0; i < fromNodes.m_excludeItems.Size(); i++)
        m_excludeItems.Add(fromNodes.m_excludeItems[i]);
    for (int i = 0; i < fromNodes.m_subNodes.Size(); i++)
    {
        const CCensorNode& node = fromNodes.m_subNodes[i];
        int index = FindSubNode(node.m_name);
        if (index < 0)
            index = m_subNodes.Add(CCensorNode(node.m_name, this));
        m_subNodes[index].ExtendExclude(node);
    }
}

// ---------------------------------------------------------------------------
// CCensor

int CCensor::FindPrefix(const CStringBase<wchar_t>& prefix) const
{
    for (int i = 0; i < m_pairs.Size(); i++)
        if (NamesEqualNoCase(m_pairs[i].m_prefix, prefix))
            return i;
    return -1;
}

void CCensor::AddItem(bool include, const CStringBase<wchar_t>& path, bool recursive)
{
    CItem item;
    SplitPathToParts(path, item.m_pathParts);
    if (item.m_pathParts.Size() == 0)
        return;
    bool forFile = true;
    // An empty last part means a trailing separator. Such a path has at least two parts, so
    // parts[0] still exists after the deletion.
    if (item.m_pathParts.Back().IsEmpty())
    {
        forFile = false;
        item.m_pathParts.DeleteBack();
    }

    const CPathParts& parts = item.m_pathParts;
    bool isAbsolute = false;
    // An empty first part comes from a leading separator; the other case is a drive such as "C:".
    if (parts[0].IsEmpty() || (parts[0].Length() == 2 && parts[0][1] == L':'))
        isAbsolute = true;
    // A "." or ".." part cannot be matched by name within the relative tree, so such a path is
    // given a prefix too.
    for (int i = 0; i < parts.Size() && !isAbsolute; i++)
        if (parts[i] == L".." || parts[i] == L".")
            isAbsolute = true;

    CStringBase<wchar_t> prefix;
    if (isAbsolute)
    {
        // The last part stays behind as the item, and the prefix stops at a wildcard: "C:\a\*.c"
        // gives the prefix "C:\a\" and the item "*.c". "C:\" has one part, which goes into the
        // prefix and leaves an item without parts that matches whatever lies below.
        int count = parts.Size() - 1;
        if (count < 1)
            count = 1;
        int taken = 0;
        for (; taken < count && taken < parts.Size(); taken++)
        {
            if (DoesNameContainWildcard(parts[taken]))
                break;
            prefix += parts[taken];
            prefix += L'\\';
        }
        // `parts` refers to this same list and shrinks with it.
        item.m_pathParts.Delete(0, taken);
    }

    int index = FindPrefix(prefix);
    if (index < 0)
        index = m_pairs.Add(CPair(prefix));
    item.m_recursive = recursive;
    item.m_forFile = forFile;
    item.m_forDir = true;
    m_pairs[index].m_head.AddItem(include, item);
}

bool CCensor::CheckPath(const CStringBase<wchar_t>& path, bool isFile) const
{
    CPathParts pathParts;
    SplitPathToParts(path, pathParts);
    bool finalIncluded = false;
    for (int i = 0; i < m_pairs.Size(); i++)
    {
        // A pair's rules are relative to its prefix: take the prefix's parts off
        // the path, or skip the pair when the path does not lie under it.
        CPathParts prefixParts;
        SplitPathToParts(m_pairs[i].m_prefix, prefixParts);
        if (prefixParts.Size() > 0)
            prefixParts.DeleteBack(); // the prefix ends with a separator
        // A path shorter than the prefix cannot lie under it; this also keeps pathParts[k] below
        // within range.
        if (prefixParts.Size() > pathParts.Size())
            continue;
        int k = 0;
        while (k < prefixParts.Size() && NamesEqualNoCase(prefixParts[k], pathParts[k]))
            k++;
        if (k < prefixParts.Size())
            continue;
        CPathParts rest = pathParts;
        rest.Delete(0, k);

        bool include;
        if (m_pairs[i].m_head.CheckPath(rest, isFile, include))
        {
            // One matching exclude decides against the path at once, while an include has to wait
            // until the remaining pairs have been asked.
            if (!include)
                return false;
            finalIncluded = true;
        }
    }
    return finalIncluded;
}

// Relative masks live in the pair with the empty prefix. Copying its excludes into the other pairs
// makes an exclude such as "*.bak" hold below "C:\a\" too. Excludes and pairs added later are not
// covered, and a second call adds the same excludes again.
void CCensor::ExtendExclude()
{
    int i;
    for (i = 0; i < m_pairs.Size(); i++)
        if (m_pairs[i].m_prefix.IsEmpty())
            break;
    if (i == m_pairs.Size())
        return;
    // The source pair itself is left out, as ExtendExclude on a node requires two different trees.
    for (int j = 0; j < m_pairs.Size(); j++)
        if (j != i)
            m_pairs[j].m_head.ExtendExclude(m_pairs[i].m_head);
}

} // namespace NWildcard
