// Recalculating the results of fields: page numbers, dates, document
// information, file names, references to bookmarks.
#pragma once

#include "Scrivel/docBuf.h"

#include <string>

// A note's mark by the document's numbering of its kind; 0 or -1.
int docFormatNoteNumber(std::string& out, const DocumentProperties* dp, int noteNumber, int kind);
// The page number shown on a page of a section, in the section's style; 0 or -1.
int docFormatPageNumber(std::string& out, const DocBuffer* bd, const DocTreeItem* sectBi, int page);
// The result of a field in a paragraph: 1 with the text, 0 when the field
// keeps the text it has, -1 on failure. page: the page being laid out or drawn.
int docFieldResultString(std::string& out, const DocBuffer* bd, const DocTreeItem* paraBi,
                         const DocField* df, int page);
// Replaces the particules between the field start at flsIndex and its end by
// one text particule with the text; the attribute of the first replaced run.
int docFieldReplaceContents(DocBuffer* bd, DocTreeItem* paraBi, int flsIndex,
                            const std::string& text);
// Recalculates the fields of a tree whose kinds the mask (FIELDdo... bits)
// selects; *pChanged tells whether a result changed. 0 or -1.
int docRecalculateTextLevelFields(int* pChanged, DocBuffer* bd, DocTreeItem* tree, int mask,
                                  int page);
// Sets the marks of the notes, where they are referred to and at their
// starts, to the notes' numbers; *pChanged tells whether one changed. 0 or -1.
int docRecalculateNoteMarks(int* pChanged, DocBuffer* bd);
