// The HTML writer: one page of upper-case markup with a small style sheet, and
// the document's pictures as files under "imgs".
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/sioGeneral.h"

#include <string>
#include <vector>

struct DocEncoder;

struct HtmlWriter
{
    SioOutputStream* hwcSos;
    DocBuffer* hwcDocument;
    const char* hwcFilename;
    int hwcAsMimeAggregate; // one MIME multipart body: CR LF lines, pictures as parts
    std::string hwcMimeBoundary;
    int hwcBaselength;
    int hwcDirectoryLength;
    int hwcInHyperlink;
    int hwcInBookmark;
    int hwcInPageref;
    int hwcBytesInLink;
    int hwcHyperlinkHasAnchor;
    int hwcInTable; // a TABLE is open
    int hwcColumn;
    int hwcImageCount;
    int hwcNoteRefCount;
    int hwcNoteDefCount;
    int hwcInNote;
    int hwcCurrentClass;
    DocEncoder* hwcEncoder;
    std::string hwcPictureFolder; // where picture files go: "imgs" beside the output
    // The column edges of the table whose first row this is (nullptr: none).
    const DocTreeItem* hwcEdgesOfTable;
    std::vector<int> hwcTableEdges;
};

void docHtmlWriterInit(HtmlWriter* hw);
void docHtmlWriterClean(HtmlWriter* hw);

// Writes the whole page, then the picture files. 0, or -1 when the page or a
// picture could not be written completely (what was written stays).
int docHtmlWriteDocument(SioOutputStream* sos, DocBuffer* bd, const char* fileName);
// The page and its pictures as the parts of one MIME multipart body with the
// boundary given (letters, digits and "'()+_,-./:=?" only): the page first,
// then each picture in base64 under the content identifier its IMG tag
// names. 0, or -1.
int docHtmlWriteMimeDocument(SioOutputStream* sos, DocBuffer* bd, const char* boundary,
                             const char* fileName);

// Low-level pieces shared with the picture writer.
void docHtmlPutString(const char* s, HtmlWriter* hw);
void docHtmlNewline(HtmlWriter* hw);
void docHtmlWriteAttribute(HtmlWriter* hw, const char* name, const char* value);
void docHtmlEscapeText(const std::string& utf8, size_t from, size_t count, HtmlWriter* hw);

// Pictures: the IMG tag of an object (written set to 1 when one was written),
// and the files of every picture of a tree.
int docHtmlWritePicture(HtmlWriter* hw, InsertedObject* io, int* written);
int docHtmlWritePictureFiles(DocTreeItem* bi, HtmlWriter* hw);

// The file and the mark of a HYPERLINK field's instruction; 0 when it has a
// target, -1 when it has neither.
int docFieldGetHyperlink(std::string& file, std::string& mark, const std::string& inst);

// The horizontal extent of a paragraph's text inside its cell or page, in twips.
void docHtmlParaExtent(int* left, int* right, const DocTreeItem* para, const DocBuffer* bd);
