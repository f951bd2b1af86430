// The trees that hang off the body: headers, footers, notes, note separators.
#pragma once

struct DocTreeItem;

struct ExternalItem
{
    DocTreeItem* eiItem; // the tree's root section, owned; NULL: no tree
    int eiPageFormattedFor; // the page the tree is laid out for; -1
    int eiUsedY0, eiUsedY1; // the extent used on that page
    int eiReservedY0, eiReservedY1; // headers and footers: what the body keeps clear
    int eiPageSelectedUpon; // where the find machinery last found the tree; -1
    // A body section's header or footer without a tree: the number of the
    // section whose item of that kind shows in its place (its own when no
    // earlier one has a tree), once looked up; -1 before.
    int eiShownFromSect;
};

void externalItemInit(ExternalItem* ei);
// Frees the tree.
void externalItemClean(ExternalItem* ei);
