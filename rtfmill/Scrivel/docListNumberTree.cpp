// List number trees. The tree of a set of paragraphs is the one that entering
// them in document order gives: each paragraph goes under the last node one
// level up, and a missing level gets a placeholder first under its parent.
// Inserting or removing a paragraph anywhere keeps the tree in that form.
#include "Scrivel/docListNumberTree.h"

#include "appUtil/appLog.h"

#include <climits>
#include <new>

#define LNT_MAX_LEVELS 9

void docListNumberTreeNodeInit(ListNumberTreeNode* node)
{
    node->lntnParagraph = -1;
    node->lntnLeafCount = 0;
    node->lntnChildren.clear();
    node->lntnIsParagraph = 0;
}

int docListNumberTreeGrow(std::vector<ListNumberTreeNode>* nodes, int count)
{
    if (count <= static_cast<int>(nodes->size()))
    {
        APP_LOG(nodes->size(), count);
        return 0;
    }
    ListNumberTreeNode fresh;
    docListNumberTreeNodeInit(&fresh);
    try
    {
        nodes->resize(count, fresh);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(count);
        return -1;
    }
    return 0;
}

void docListNumberTreeFree(std::vector<ListNumberTreeNode>* nodes)
{
    std::vector<ListNumberTreeNode>().swap(*nodes);
}

// The smallest paragraph number in a subtree: a paragraph is below its
// children, a placeholder holds its first child's.
static int lntMinimum(const ListNumberTreeNode* node)
{
    while (!node->lntnIsParagraph)
    {
        if (node->lntnChildren.empty())
            return INT_MAX;
        node = &node->lntnChildren[0];
    }
    return node->lntnParagraph;
}

static int lntMaximum(const ListNumberTreeNode* node)
{
    while (!node->lntnChildren.empty())
        node = &node->lntnChildren.back();
    return node->lntnIsParagraph ? node->lntnParagraph : INT_MIN;
}

// The first child whose subtree starts after the paragraph.
static int lntUpperPosition(const ListNumberTreeNode* node, int paraNr)
{
    int lo = 0, hi = static_cast<int>(node->lntnChildren.size());
    while (lo < hi)
    {
        int mid = (lo + hi) / 2;
        if (lntMinimum(&node->lntnChildren[mid]) > paraNr)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The nodes from the root to the paragraph and its place under each; the
// depth reached, or -1 when it is not in the tree.
static int lntFindPath(ListNumberTreeNode* path[LNT_MAX_LEVELS + 1], int positions[LNT_MAX_LEVELS],
                       ListNumberTreeNode* root, int paraNr)
{
    ListNumberTreeNode* node = root;
    path[0] = root;
    for (int depth = 0; depth < LNT_MAX_LEVELS; depth++)
    {
        int i = lntUpperPosition(node, paraNr);
        if (i == 0)
            return -1;
        ListNumberTreeNode* child = &node->lntnChildren[i - 1];
        positions[depth] = i - 1;
        path[depth + 1] = child;
        if (child->lntnIsParagraph && child->lntnParagraph == paraNr)
            return depth + 1;
        node = child;
    }
    return -1;
}

// Moves the deeper paragraphs of `from` that come after the paragraph into
// `to`, which has no children yet; the number of paragraphs moved.
static int lntSplit(ListNumberTreeNode* from, ListNumberTreeNode* to, int paraNr)
{
    std::vector<ListNumberTreeNode>& kids = from->lntnChildren;
    int j = lntUpperPosition(from, paraNr);
    int moved = 0;
    if (j > 0 && lntMaximum(&kids[j - 1]) > paraNr)
    {
        // The last earlier child has later paragraphs below it: they go
        // under a placeholder of the same depth.
        ListNumberTreeNode ph;
        docListNumberTreeNodeInit(&ph);
        to->lntnChildren.push_back(ph);
        int n = lntSplit(&kids[j - 1], &to->lntnChildren[0], paraNr);
        to->lntnChildren[0].lntnLeafCount = n;
        moved += n;
    }
    for (size_t k = j; k < kids.size(); k++)
    {
        moved += kids[k].lntnLeafCount;
        to->lntnChildren.push_back(std::move(kids[k]));
    }
    kids.erase(kids.begin() + j, kids.end());
    from->lntnLeafCount -= moved;
    return moved;
}

int docListNumberTreeInsertParagraph(ListNumberTreeNode* root, int ilvl, int paraNr)
{
    if (ilvl < 0 || ilvl >= LNT_MAX_LEVELS)
    {
        APP_LOG(ilvl, LNT_MAX_LEVELS);
        return -1;
    }
    ListNumberTreeNode* path[LNT_MAX_LEVELS + 1];
    int positions[LNT_MAX_LEVELS];
    if (paraNr < 0 || lntFindPath(path, positions, root, paraNr) >= 0)
    {
        APP_LOG(paraNr);
        return -1;
    }
    try
    {
        ListNumberTreeNode* node = root;
        std::vector<ListNumberTreeNode*> above;
        for (int depth = 0; depth < ilvl; depth++)
        {
            above.push_back(node);
            std::vector<ListNumberTreeNode>& kids = node->lntnChildren;
            int i = lntUpperPosition(node, paraNr);
            if (i > 0)
                node = &kids[i - 1];
            else if (!kids.empty() && !kids[0].lntnIsParagraph)
                node = &kids[0]; // the placeholder the later paragraphs made
            else
            {
                ListNumberTreeNode ph;
                docListNumberTreeNodeInit(&ph);
                kids.insert(kids.begin(), ph);
                node = &kids[0];
            }
        }
        above.push_back(node);
        std::vector<ListNumberTreeNode>& kids = node->lntnChildren;
        int i = lntUpperPosition(node, paraNr);
        if (i == 0 && !kids.empty() && !kids[0].lntnIsParagraph)
        {
            // The deeper paragraphs after it were waiting for a parent.
            kids[0].lntnParagraph = paraNr;
            kids[0].lntnIsParagraph = 1;
            kids[0].lntnLeafCount++;
        }
        else
        {
            ListNumberTreeNode fresh;
            docListNumberTreeNodeInit(&fresh);
            fresh.lntnParagraph = paraNr;
            fresh.lntnIsParagraph = 1;
            fresh.lntnLeafCount = 1;
            kids.insert(kids.begin() + i, fresh);
            if (i > 0)
                kids[i].lntnLeafCount += lntSplit(&kids[i - 1], &kids[i], paraNr);
        }
        for (ListNumberTreeNode* a : above)
            a->lntnLeafCount++;
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(paraNr);
        return -1;
    }
    return 0;
}

// Appends the nodes of `from` to `to` level by level: a placeholder first in
// `from` joins the last node of `to`.
static void lntMerge(std::vector<ListNumberTreeNode>* to, std::vector<ListNumberTreeNode>* from)
{
    size_t k = 0;
    if (!from->empty() && !to->empty() && !(*from)[0].lntnIsParagraph)
    {
        to->back().lntnLeafCount += (*from)[0].lntnLeafCount;
        lntMerge(&to->back().lntnChildren, &(*from)[0].lntnChildren);
        k = 1;
    }
    for (; k < from->size(); k++)
        to->push_back(std::move((*from)[k]));
    from->clear();
}

int docListNumberTreeRemoveParagraph(ListNumberTreeNode* root, int paraNr)
{
    ListNumberTreeNode* path[LNT_MAX_LEVELS + 1];
    int positions[LNT_MAX_LEVELS];
    int depth = lntFindPath(path, positions, root, paraNr);
    if (depth < 0)
        return -1;
    try
    {
        for (int d = 0; d < depth; d++)
            path[d]->lntnLeafCount--;
        ListNumberTreeNode* parent = path[depth - 1];
        std::vector<ListNumberTreeNode>& kids = parent->lntnChildren;
        int pos = positions[depth - 1];
        ListNumberTreeNode* node = &kids[pos];
        if (pos > 0)
        {
            ListNumberTreeNode* before = &kids[pos - 1];
            before->lntnLeafCount += node->lntnLeafCount - 1;
            lntMerge(&before->lntnChildren, &node->lntnChildren);
            kids.erase(kids.begin() + pos);
            return 0;
        }
        if (!node->lntnChildren.empty())
        {
            node->lntnParagraph = -1;
            node->lntnIsParagraph = 0;
            node->lntnLeafCount--;
            return 0;
        }
        kids.erase(kids.begin());
        // Placeholders left without children go as well.
        for (int d = depth - 1; d > 0; d--)
        {
            ListNumberTreeNode* ph = path[d];
            if (ph->lntnIsParagraph || !ph->lntnChildren.empty())
                break;
            std::vector<ListNumberTreeNode>& up = path[d - 1]->lntnChildren;
            up.erase(up.begin() + positions[d - 1]);
        }
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(paraNr);
        return -1;
    }
    return 0;
}

// The path from the root to paragraph paraNr of a list at level ilvl; its
// depth, or -1 (logged) for a level out of range or a paragraph not there.
static int lntPathOfParagraph(ListNumberTreeNode* path[LNT_MAX_LEVELS + 1],
                              int positions[LNT_MAX_LEVELS], const ListNumberTreeNode* root,
                              int ilvl, int paraNr)
{
    if (ilvl < 0 || ilvl >= LNT_MAX_LEVELS)
    {
        APP_LOG(ilvl, LNT_MAX_LEVELS);
        return -1;
    }
    int depth = lntFindPath(path, positions, const_cast<ListNumberTreeNode*>(root), paraNr);
    if (depth < 0)
        APP_LOG(paraNr);
    return depth;
}

int docListNumberTreeGetNumbers(int numbers[9], const ListNumberTreeNode* root, int ilvl,
                                int paraNr)
{
    ListNumberTreeNode* path[LNT_MAX_LEVELS + 1];
    int positions[LNT_MAX_LEVELS];
    int depth = lntPathOfParagraph(path, positions, root, ilvl, paraNr);
    if (depth < 0)
    {
        if (ilvl >= 0 && ilvl < LNT_MAX_LEVELS)
            docListNumberTreeLog(0, root, -1, INT_MAX);
        return -1;
    }
    if (depth - 1 != ilvl)
        APP_LOG(depth - 1, ilvl);
    for (int i = 0; i < LNT_MAX_LEVELS; i++)
        numbers[i] = i < depth ? positions[i] : 0;
    return 0;
}

// Counts the nodes at a depth below node that come before target in tree
// order; 1 once the target is met.
static int lntCountBefore(int* count, const ListNumberTreeNode* node, int depth,
                          const ListNumberTreeNode* target)
{
    for (const ListNumberTreeNode& child : node->lntnChildren)
    {
        if (depth == 1)
        {
            if (&child == target)
                return 1;
            if (child.lntnIsParagraph || *count == 0)
                ++*count;
        }
        else if (lntCountBefore(count, &child, depth - 1, target))
            return 1;
    }
    return 0;
}

int docListNumberTreeRunningNumbers(int numbers[9], const ListNumberTreeNode* root, int ilvl,
                                    int paraNr, const int noRestart[9])
{
    ListNumberTreeNode* path[LNT_MAX_LEVELS + 1];
    int positions[LNT_MAX_LEVELS];
    int depth = lntPathOfParagraph(path, positions, root, ilvl, paraNr);
    if (depth < 0)
        return -1;
    for (int i = 0; i <= ilvl && i < depth; i++)
    {
        if (!noRestart[i])
            continue;
        int count = 0;
        lntCountBefore(&count, root, i + 1, path[i + 1]);
        numbers[i] = count;
    }
    return 0;
}

void docListNumberTreeLog(int depth, const ListNumberTreeNode* node, int prevParaNr, int nextParaNr)
{
    appLog("%*sLEAVES= %d PARA= %d%s%s%s\n", 4 * depth, "", node->lntnLeafCount,
           node->lntnParagraph,
           node->lntnIsParagraph && node->lntnParagraph <= prevParaNr ? "#+#" : "",
           node->lntnIsParagraph && node->lntnParagraph >= nextParaNr ? "#-#" : "",
           node->lntnIsParagraph ? "*" : "");
    for (size_t i = 0; i < node->lntnChildren.size(); i++)
    {
        int next =
            i + 1 < node->lntnChildren.size() ? lntMinimum(&node->lntnChildren[i + 1]) : nextParaNr;
        docListNumberTreeLog(depth + 1, &node->lntnChildren[i],
                             node->lntnIsParagraph ? node->lntnParagraph : prevParaNr, next);
        prevParaNr = lntMaximum(&node->lntnChildren[i]);
    }
}
