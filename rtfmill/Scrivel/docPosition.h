// Places in a document: on the laid-out pages, in a paragraph's text, the tree
// a place lies in, and selections between two places.
#pragma once

#include <cstdint>

struct DocTreeItem;

// A place on the laid-out pages.
struct PagePosition
{
    int lpPageYTwips; // from the top of the page
    int lpPage; // from 0
    int lpColumn;
    int lpAtTopOfColumn;
};

void pagePositionInit(PagePosition* lp);

// A byte offset in a paragraph's text.
struct DocumentPosition
{
    DocTreeItem* dpBi;
    int dpStroff;
};

void docInitDocumentPosition(DocumentPosition* dp);

// A place in the text that edits of the tree leave valid: a paragraph number
// (from 1) and an offset in that paragraph; both -1 when empty.
struct ParaNumberPosition
{
    int pnpParaNr;
    int pnpStroff;
};

void paraNumberPositionInit(ParaNumberPosition* pnp);
// Moves a place in paragraph paraNr by shift when its offset lies after
// stroff (docShiftPositionAfter) or at or after it (docShiftPositionFrom);
// a place the shift would put before stroff goes to stroff.
void docShiftPositionAfter(ParaNumberPosition* pnp, int paraNr, int stroff, int shift);
void docShiftPositionFrom(ParaNumberPosition* pnp, int paraNr, int stroff, int shift);

// Which tree a place lies in: its kind (DOCin...; 0 none), the body section
// that owns a header or footer (else -1), the note index of a note (else -1).
struct TreeScope
{
    int ssInExternalItem;
    int ssSectNr;
    int ssNoteIndex;
};

void treeScopeInit(TreeScope* ss);
// 1 when both name the same tree, 0 when not, -1 for an unknown kind.
int treeScopeSame(const TreeScope* ssTo, const TreeScope* ssFrom);

struct DocSelection
{
    TreeScope dsScope;
    DocumentPosition dsBegin, dsEnd, dsAnchor;
    int dsCol0, dsCol1; // the columns of a column selection; -1
    int dsDirection; // below 0: the anchor is the end
};

void docSelectionInit(DocSelection* ds);
