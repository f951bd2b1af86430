// Recalculating the results of fields: page numbers, dates, document
// information, file names, references to bookmarks.
#pragma once

#include "Scrivel/docBuf.h"

#include <string>

// A note's mark by the document's numbering of its kind; 0 or -1.
int docFormatNoteNumber(std::string& out, const DocumentProperties* dp, int noteNumber, int kind);
// The page number shown on a page of a section, in the section's style; 0 or -1.
int docFormatPageNumber(std::string& out, const DocBuffer* bd, const DocTreeItem* sectBi, int page);
// The mark of the note that a note-mark field starting at an offset of a
// paragraph stands for, numbered and formatted as the document numbers notes
// of its kind: 1 with the text, 0 when there is none.
int docNoteMarkText(std::string& out, DocBuffer* bd, DocTreeItem* paraBi, int flsStroff);
// The result of a field in a paragraph: 1 with the text, 0 when the field
// keeps the text it has, -1 on failure. page: the page being laid out or drawn.
int docFieldResultString(std::string& out, DocBuffer* bd, const DocTreeItem* paraBi,
                         const DocField* df, int page);
// Replaces the particules between the field start at flsIndex and its end by
// one text particule with the text; the attribute of the first replaced run.
int docFieldReplaceContents(DocBuffer* bd, DocTreeItem* paraBi, int flsIndex,
                            const std::string& text);
// Recalculates the fields of a tree whose kinds the mask (FIELDdo... bits)
// selects; *pChanged tells whether a result changed. 0 or -1.
int docRecalculateTextLevelFields(int* pChanged, DocBuffer* bd, DocTreeItem* tree, int mask,
                                  int page);
// The fields of the tree of a header, footer, note or text box, computed
// for the body section and the page it is laid out for (page -1: for none);
// the root records both while the tree is walked, for the page fields to
// read. 0 or -1.
int docRecalculateTreeFieldsFor(int* pChanged, DocBuffer* bd, DocTreeItem* root,
                                DocTreeItem* sectBi, int mask, int page);
// The fields of the whole document: the body, each body section's headers
// and footers and the notes it refers to, then the note separators. A
// header, footer or note whose fields changed must be laid out again. 0 or -1.
int docRecalculateDocumentFields(int* pChanged, DocBuffer* bd, int mask);

// The field kinds' refresh functions (the rows of fieldKindTable): the text
// of most kinds, the appearance of hyperlinks, and included pictures.
int docFieldCalculateTextParticules(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                    DocField* df, int page);
// Only when SCRIVEL_HYPERLINKS_BLUE is set: the field turns blue and underlined.
int docHyperlinkFieldAttributes(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                DocField* df, int page);
// The field's result becomes the picture its instruction names: a regular
// file beside the document (or at an absolute path), never anything fetched.
int docIncludePictureFieldParticules(int* pChanged, DocBuffer* bd, DocTreeItem* paraBi, int fls,
                                     DocField* df, int page);

// One piece of an instruction: a word, a quoted text without its quotes, or a
// two-byte switch.
struct FieldComponent
{
    int ficOffset;
    int ficSize;
};

#define FIELD_MAX_COMPONENTS 15

// Splits an instruction; the number of pieces, 0 when there are more than
// maxComponent or a quote is not closed.
int docFieldInstructionComponents(FieldComponent* fic, int maxComponent,
                                  const std::string& instruction);

struct SymbolFieldParameters
{
    std::string sfpCharacter; // the character as a C number
    std::string sfpFontName;  // \f
    std::string sfpSize;      // \s, in points
};

// The parts of a SYMBOL instruction; 0, or -1 without a character.
int docSymbolFieldParameters(SymbolFieldParameters* sfp, const DocField* df);
// The one character a SYMBOL field shows (1 to 255); 1 with it, 0 for none.
int docSymbolFieldString(std::string& out, const DocBuffer* bd, const DocField* df);
// The file name of an INCLUDEPICTURE instruction; 0 or -1.
int docIncludePictureFieldFile(std::string* fileName, const DocField* df);

// The kind of field a paragraph starts with: the label of a list paragraph
// (DOCfkLISTTEXT), the mark at the start of a note (DOCfkCHFTN), or -1.
int docParaLeadingFieldKind(DocTreeItem* paraBi, DocBuffer* bd);
// That field's number, its start and end particules and their offsets: 0,
// 1 when the paragraph has none, -1 for a start without an end.
int docFindParaLeadingField(int* pFieldNr, int* pPartBegin, int* pPartEnd, int* pStroffBegin,
                            int* pStroffEnd, DocTreeItem* paraBi, DocBuffer* bd);
