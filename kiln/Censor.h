// Include and exclude rules over file paths. A rule is a path whose parts may
// hold the wildcards `*` and `?`; rules are filed in a tree by their leading
// folder names, under absolute prefixes ("C:\data\", "\a\", "..\").
//
// Paths split into parts at every `\` and `/`. Names compare without regard to
// letter case.
//
// Thread rules: no locking; a censor being changed must not be read elsewhere.
#pragma once

#include "kiln/MyVector.h"
#include "kiln/StringBase.h"

namespace NWildcard
{

using CPathParts = CObjectVector<CStringBase<wchar_t>>;

// Every separator ends a part: "\a\" gives "", "a", ""; an empty path gives none.
void SplitPathToParts(const CStringBase<wchar_t>& path, CPathParts& parts);
// Whether `name` matches `mask` (`*` any run, `?` one character).
bool CompareWildcardWithName(const CStringBase<wchar_t>& mask, const CStringBase<wchar_t>& name);
bool DoesNameContainWildcard(const CStringBase<wchar_t>& name);

class CItem
{
public:
    bool CheckPath(const CPathParts& pathParts, bool isFile) const;

    CPathParts m_pathParts;
    bool m_recursive = false;
    bool m_forFile = false;
    bool m_forDir = false;
};

class CCensorNode
{
public:
    CCensorNode() = default;
    CCensorNode(const CStringBase<wchar_t>& name, CCensorNode* parent)
        : m_parent(parent), m_name(name)
    {
    }
    // Copies point their sub-nodes at the copy's own nodes.
    CCensorNode(const CCensorNode& other);
    CCensorNode& operator=(const CCensorNode& other);

    // Files the rule into the tree; the leading parts of `item` that become
    // sub-nodes are taken off the caller's item.
    void AddItem(bool include, CItem& item);
    void AddItem(bool include, const CStringBase<wchar_t>& path, bool recursive, bool forFile,
                 bool forDir);
    // A path ending with a separator adds a rule for folders only.
    void AddItem2(bool include, const CStringBase<wchar_t>& path, bool recursive);

    int FindSubNode(const CStringBase<wchar_t>& name) const;
    bool NeedCheckSubDirs() const;
    bool AreThereIncludeItems() const;

    // True when a rule decides about the path; `include` then tells how.
    bool CheckPath(const CStringBase<wchar_t>& path, bool isFile, bool& include) const;
    // True only when a rule decides and includes the path.
    bool CheckPath(const CStringBase<wchar_t>& path, bool isFile) const;
    // Asks this node, then each node above it with its name put in front of
    // `pathParts` (the caller's vector grows on the way up).
    bool CheckPathToRoot(bool include, CPathParts& pathParts, bool isFile) const;
    // Copies the exclude rules of `fromNodes` and of every node below it into
    // the same places of this tree.
    void ExtendExclude(const CCensorNode& fromNodes);

    CCensorNode* m_parent = nullptr;
    CStringBase<wchar_t> m_name;
    CObjectVector<CCensorNode> m_subNodes;
    CObjectVector<CItem> m_includeItems;
    CObjectVector<CItem> m_excludeItems;

private:
    friend class CCensor;
    void AddItemSimple(bool include, CItem& item);
    bool CheckPathCurrent(bool include, const CPathParts& pathParts, bool isFile) const;
    bool CheckPath(const CPathParts& pathParts, bool isFile, bool& include) const;
    void AdoptSubNodes();
};

class CPair
{
public:
    explicit CPair(const CStringBase<wchar_t>& prefix) : m_prefix(prefix) {}

    // Empty, or folder names each followed by a backslash.
    CStringBase<wchar_t> m_prefix;
    CCensorNode m_head;
};

class CCensor
{
public:
    void AddItem(bool include, const CStringBase<wchar_t>& path, bool recursive);
    // Each pair whose prefix begins the path checks the rest of the path (the
    // pair with the empty prefix the whole path). An exclusion by any pair wins;
    // otherwise the path is included when some pair includes it.
    bool CheckPath(const CStringBase<wchar_t>& path, bool isFile) const;
    bool AllAreRelative() const { return m_pairs.Size() == 1 && m_pairs[0].m_prefix.IsEmpty(); }
    // Spreads the exclude rules of the pair with the empty prefix to every other
    // pair.
    void ExtendExclude();

    CObjectVector<CPair> m_pairs;

private:
    int FindPrefix(const CStringBase<wchar_t>& prefix) const;
};

} // namespace NWildcard
