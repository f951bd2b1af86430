// The number tree of a list override: which paragraphs are in the list and at
// which level. A paragraph at level L is a node at depth L + 1 (the root is
// depth 0); its children are the deeper paragraphs that follow it, and its
// number at each level is its place among its siblings. A level without a
// paragraph of its own above a deeper one gets a placeholder node, which is
// then always the first child of its parent.
#pragma once

#include <vector>

struct ListNumberTreeNode
{
    int lntnParagraph; // the paragraph's number in its tree; -1 for a placeholder
    int lntnLeafCount; // paragraphs in the node's subtree, itself included
    std::vector<ListNumberTreeNode> lntnChildren;
    int lntnIsParagraph;
};

void docListNumberTreeNodeInit(ListNumberTreeNode* node);
// Grows an array of nodes to count placeholders; a count not above the
// current one is logged and changes nothing. 0 or -1.
int docListNumberTreeGrow(std::vector<ListNumberTreeNode>* nodes, int count);
void docListNumberTreeFree(std::vector<ListNumberTreeNode>* nodes);
// Enters a paragraph at a list level (0 to 8); a paragraph already in the
// tree is refused. 0 or -1.
int docListNumberTreeInsertParagraph(ListNumberTreeNode* root, int ilvl, int paraNr);
int docListNumberTreeRemoveParagraph(ListNumberTreeNode* root, int paraNr);
// The paragraph's place among its siblings at each level down to its own,
// counted from 0; deeper levels get 0. -1 when it is not in the tree.
int docListNumberTreeGetNumbers(int numbers[9], const ListNumberTreeNode* root, int ilvl,
                                int paraNr);
// For the levels down to ilvl that noRestart names (they count on under each
// new paragraph of a level above): the place of the paragraph's node at that
// level among all nodes of its depth in tree order, where a placeholder only
// counts when it stands first. The other numbers stay. 0, or -1 when the
// paragraph is not in the tree.
int docListNumberTreeRunningNumbers(int numbers[9], const ListNumberTreeNode* root, int ilvl,
                                    int paraNr, const int noRestart[9]);
// One log line per node, depth first.
void docListNumberTreeLog(int depth, const ListNumberTreeNode* node, int prevParaNr,
                          int nextParaNr);
