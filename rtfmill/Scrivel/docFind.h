// Finding in a document: a find function looks at one paragraph at a time,
// and the search walks every tree of the document in a fixed order: the
// body, the headers and footers section by section, the notes, the note
// separators, and the body again up to where it started.
#pragma once

#include "Scrivel/docBuf.h"

struct DocFind
{
    DocumentPosition dfFoundBegin, dfFoundEnd; // set by a find function that found
    int dfPage;                                // the page of the tree searched; -1 for the body
};

void docFindInit(DocFind* df);

// 0 when it found (the state holds what), above 0 to go on, below 0 for an error.
typedef int (*DocFindFunction)(DocFind* df, DocTreeItem* paraBi, DocBuffer* bd,
                               const DocumentPosition* from, void* through);

// From a place to the end of its tree: 0 found, 1 not found, below 0 an error.
int docFindInTree(DocFind* df, DocBuffer* bd, const DocumentPosition* from, DocFindFunction find,
                  void* through);
// The whole document from a place (NULL: the start of the body) round to it
// again; the selection of what was found. 0, 1 not found, below 0 an error.
int docFindInDocument(DocSelection* ds, const DocumentPosition* from, DocBuffer* bd,
                      DocFindFunction find, void* through);
// The bookmark of that name whose start and end lie in one paragraph.
// 0 with its selection, 1 not found, below 0 an error.
int docFindBookmark(DocSelection* ds, DocBuffer* bd, const char* name, int nameLength);
