// Fields that read the laid-out document: PAGEREF, SECTION, SECTIONPAGES and REF.
// The string functions answer 1 with the result, 0 when the field keeps the
// text it has, -1 on failure.
#pragma once

#include "Scrivel/docBuf.h"

#include <string>
#include <vector>

// The longest bookmark name looked for (forty characters of UTF-8, as the
// reader keeps them), and the longest result a field takes.
#define DOC_BOOKMARK_MAX_BYTES 160
#define DOC_FIELD_RESULT_MAX 499

// The bookmark a PAGEREF or REF instruction names; 0 or -1.
int docPagerefFieldBookmark(std::string* name, const DocField* df);
int docRefFieldBookmark(std::string* name, const DocField* df);
// The first bookmark of the field list with that name (1 to 160 bytes): its
// field number, or -1.
int docFindBookmarkField(const DocField** pField, const char* name, int nameLength,
                         const std::vector<DocField>& fields);

// The page of the bookmark's start, numbered as its section numbers pages.
int docPagerefFieldString(std::string& out, const DocBuffer* bd, const DocField* df);
// The number of the paragraph's section and its pages (in a header, footer
// or text box: of the body section it is laid out for).
int docSectionFieldString(std::string& out, const DocTreeItem* paraBi);
int docSectionPagesFieldString(std::string& out, const DocTreeItem* paraBi);
// The bookmark's text, found in whichever tree of the document holds it;
// "<<?!?>>" when there is no such bookmark.
int docRefFieldString(std::string& out, DocBuffer* bd, const DocField* df);
