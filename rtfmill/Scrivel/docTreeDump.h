// Names of levels and kinds, and dumps of a tree with the consistency checks
// of its items. Dumps go to the log (standard error) unless a file is given.
#pragma once

#include "Scrivel/docBuf.h"

#include <cstdio>

const char* docKindStr(int kind);
const char* docLevelStr(int level);
const char* docExternalKindStr(int kind);

void docDebugDumpItem(int indent, const DocTreeItem* bi);
void docDebugDumpParticule(int indent, const char* prefix, int index, const DocTreeItem* paraBi,
                           const ParaParticule* tp);
int docDebugCheckChild(int i, const DocTreeItem* parent, const DocTreeItem* child,
                       PagePosition* below);
int docDebugCheckLeftParagraphs(const DocTreeItem* bi);

// The same dump into a file, with the properties of each item when asked.
void docDebugDumpItemTo(FILE* f, int indent, const DocTreeItem* bi, int withProperties);
// The whole document: its properties, body, headers, footers, notes,
// separators and fields, with every item's properties.
void docDebugDumpDocument(FILE* f, const DocBuffer* bd);

// Sets biLeftParagraphs of every item of a tree from its paragraphs.
void docTreeCountParagraphs(DocTreeItem* bi);
