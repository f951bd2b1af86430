// The reader's context, shared by the modules of the RTF reader.
#pragma once

#include "Scrivel/docBuf.h"
#include "Scrivel/docShape.h"
#include "appUtil/sioGeneral.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

enum RtfDestination
{
    RTFdestBODY,
    RTFdestSKIP,
    RTFdestFONTTBL,
    RTFdestCOLORTBL,
    RTFdestINFO,
    RTFdestINFOTEXT,
    RTFdestFLDINST,
    RTFdestPICT,
    RTFdestBOOKMARKSTART,
    RTFdestBOOKMARKEND,
    RTFdestSTYLESHEET,
    RTFdestSTYLE,
    RTFdestLISTTABLE,
    RTFdestLIST,
    RTFdestLISTLEVEL,
    RTFdestLEVELTEXT,
    RTFdestLEVELNUMBERS,
    RTFdestLISTNAME,
    RTFdestOVERRIDETABLE,
    RTFdestOVERRIDE,
    RTFdestLFOLEVEL,
    RTFdestNESTPROPS, // the row and cell words of a table inside a cell
    RTFdestSHAPE, // the words of a shape; its text is dropped
    RTFdestSHAPEPROP, // a shape property: a name and a value
    RTFdestSHAPENAME,
    RTFdestSHAPEVALUE,
    RTFdestPN, // old-style numbering of the paragraph
    RTFdestPNSECLVL, // old-style numbering of an outline level
    RTFdestPNTEXTAFTER, // the text after or before the number
    RTFdestPNTEXTBEFORE,
    RTFdestINDEXENTRY, // the text of an index or contents entry
    RTFdestOBJCLASS, // the class name of an embedded object
    RTFdestOBJNAME, // the name of an embedded object
    RTFdestOBJDATA, // the hexadecimal data of an embedded object
    RTFdestDATE, // an information date: \yr \mo \dy \hr \min \sec
    RTFdestFALT, // a font's alternative name
    RTFdestPANOSE, // a font's PANOSE description
    RTFdestREVTBL, // the authors of tracked changes
};

// Which border the border words describe.
enum RtfBorderTarget
{
    RTFbtNONE,
    RTFbtPARA_TOP, RTFbtPARA_LEFT, RTFbtPARA_RIGHT, RTFbtPARA_BOTTOM, RTFbtPARA_BOX,
    RTFbtPARA_BETWEEN, RTFbtPARA_BAR,
    RTFbtCELL_TOP, RTFbtCELL_LEFT, RTFbtCELL_RIGHT, RTFbtCELL_BOTTOM,
    RTFbtROW_TOP, RTFbtROW_BOTTOM, RTFbtROW_LEFT, RTFbtROW_RIGHT, RTFbtROW_HORIZONTAL,
    RTFbtROW_VERTICAL,
    RTFbtPAGE_TOP, RTFbtPAGE_BOTTOM, RTFbtPAGE_LEFT, RTFbtPAGE_RIGHT, RTFbtPAGE_HEAD,
    RTFbtPAGE_FOOT,
};

// Which characters the run that \loch, \hich or \dbch starts holds: the
// associated words after it (\ab, \ai, \afs) set their properties. After
// \rtlch or \ltrch they set those of right-to-left text, which is not kept.
enum RtfRunKind
{
    RTFrunNONE,
    RTFrunLOCH,
    RTFrunHICH,
    RTFrunDBCH,
};

// What a group restores when it closes.
struct RtfGroupState
{
    int rgsDestination;
    TextAttribute rgsTextAttribute;
    // The bold, italic (-1: as the text), size (0: as the text) and font that
    // East Asian characters take, as the associated words of a \dbch run
    // give them.
    int rgsWideBold;
    int rgsWideItalic;
    int rgsWideSizeHalfPoints;
    int rgsWideFont; // \af of a \dbch run: the font of East Asian characters; -1 as the text
    int rgsRunKind; // RTFrun...
    int rgsDeleted; // \deleted: text a tracked change took out, not shown
    int rgsHidden;  // \v: hidden text, neither printed nor written as HTML
    ParaProperties rgsParaProperties;
    int rgsUnicodeSkip; // \ucN
    int rgsUnicodeHalf; // inside \ud: the Unicode half of an \upr pair
    int rgsBorderTarget;
    std::string* rgsInfoText; // the info text an INFOTEXT group collects
    struct tm* rgsDate; // the date a DATE group sets
    // Set on the group that opened them:
    int rgsFieldIndex; // a \field group: its field; -1
    int rgsFieldStarted; // the field's start mark is written
    int rgsListText; // a \listtext group: its field; -1
    int rgsIndexEntry; // an \xe or \tc group: its field; -1
    int rgsPicture; // a \pict group: 1
    int rgsObject; // an \object group: 1
    int rgsInResult; // inside the \result of an embedded object: 1
    int rgsNote; // a \footnote group: 1
    int rgsFontGroup; // a font entry group in the font table
    int rgsOpened; // the destination this group opened, -1 none
    int rgsExternal; // a header, footer or separator group: its tree kind; 0
    DocShape* rgsShape; // the shape under construction, NULL outside shapes
    int rgsShapeOpened; // a \shp or \shpgrp group: it made rgsShape
};

// Text that is read but neither kept nor shown: deleted by a tracked change, or hidden.
inline bool docRtfTextNotShown(const RtfGroupState* st)
{
    return st->rgsDeleted || st->rgsHidden;
}

// A table inside a cell of the table around it.
struct RtfNestedTable
{
    DocTreeItem* rntRow; // the row being read, in the tree
    DocTreeItem* rntCell; // its cell that takes the next paragraph
};

// Where paragraphs go: the body, a note's text, or a header or footer.
struct RtfTreeContext
{
    DocTreeItem* rtcSection;
    DocTreeItem* rtcParagraph; // the paragraph being read, not yet in the tree
    DocTreeItem* rtcRow; // the table row being read, in the tree
    DocTreeItem* rtcCell; // its cell that takes the next paragraph
    std::vector<RtfNestedTable> rtcNested; // depth 2 first
};

// A record as its init function makes it: the reader's records start so.
template <class T, void (*init)(T*)>
T docRtfMade()
{
    T t;
    init(&t);
    return t;
}

// The state of a group at the start of the document.
void docRtfGroupStateInit(RtfGroupState* rgs);

struct RtfReader
{
    SioInputStream* rrSis = nullptr;
    DocBuffer* rrDocument = nullptr;
    std::vector<RtfGroupState> rrStack;
    RtfGroupState rrState = docRtfMade<RtfGroupState, docRtfGroupStateInit>();
    int rrCodepage = 1252; // the document's code page
    int rrFailed = 0;
    int rrCurrentLine = 1; // input line, counted on line feeds

    // The control word just read.
    char rrWord[RTF_MAX_WORD + 2] = {};
    int rrHasParameter = 0;
    int rrParameter = 0;

    int rrSkipCount = 0; // characters still to skip after \uN
    int rrHighSurrogate = 0;
    int rrStarredDestination = 0; // the word after \* opens a destination

    std::string rrRawBytes; // code-page bytes not yet decoded
    int rrRawCodepage = 1252;
    std::string rrText; // decoded text not yet in the paragraph
    int rrTextAttrNr = 0;
    bool rrLastWide = false; // the body's last character took East Asian properties
    RtfWideTextHook rrWideText = {nullptr, nullptr}; // heard NULL once it has heard enough

    RtfTreeContext rrTree = {nullptr, nullptr, nullptr, nullptr, {}};
    std::vector<RtfTreeContext> rrSavedTrees;

    // Font table entry being read.
    DocFont rrFont = docRtfMade<DocFont, docFontInit>();
    int rrFontNumber = -1;
    int rrFontFamily = -1; // the family word's number; -1 none
    std::string rrFontName;
    std::string rrFontAltName; // its \falt
    std::string rrFontPanose;  // its \panose
    int rrFontsRefused = 0;    // table entries past the numbers a document may use
    // Colour being read.
    RGBColor rrColor = {0, 0, 0};
    int rrColorSet = 0;
    int rrColorInRun = 0; // the colour table's current run of text made its entry
    // The tab stop being described, and the section properties the words
    // since the last \sectd gave (rrSectSet 0: none; sections take the
    // document's page).
    TabStop rrTabStop = docRtfMade<TabStop, tabStopInit>();
    SectProperties rrSectProperties = docRtfMade<SectProperties, sectPropertiesInit>();
    int rrSectSet = 0;
    // Whether a page size, margin or gutter word of the document was read;
    // without one the document takes the first section's page.
    int rrDocGeometrySet = 0;
    // The embedded object being read: its class, size and data go with the
    // result picture that follows.
    int rrObjectOpen = 0;
    std::string rrObjectClass;
    std::string rrObjectName;
    int rrObjectWide = 0, rrObjectHigh = 0;
    int rrObjectType = 0, rrObjectResultType = 0; // \objemb ..., \rsltrtf ...
    int rrObjectScaleX = 100, rrObjectScaleY = 100; // \objscalex, \objscaley
    int rrObjectCrop[4] = {0, 0, 0, 0}; // \objcropt, \objcropb, \objcropl, \objcropr
    std::vector<unsigned char> rrObjectData;
    // The body paragraph and offset each note of bdNotes is referred from
    // (NULL for notes outside the body).
    std::vector<std::pair<DocTreeItem*, int>> rrNoteReferences;
    // The list numbering of the header, footer, note or shape text being
    // read, by override number: such a tree counts its list paragraphs apart
    // from the body's.
    std::map<int, std::array<int, DLmaxLEVELS>> rrTreeListPositions;
    // Row and cell being defined.
    RowProperties rrRowProperties = docRtfMade<RowProperties, docRowPropertiesInit>();
    CellProperties rrCellProperties = docRtfMade<CellProperties, docCellPropertiesInit>();
    // Picture being read.
    InsertedObject rrObject = docRtfMade<InsertedObject, docObjectInit>();
    int rrHexHalf = -1; // -1 or the high nibble read
    // Field instruction or bookmark name being read.
    std::string rrCollect;
    std::vector<int> rrOpenBookmarks; // field indexes
    // Style being read in the style sheet.
    DocumentStyle rrStyle = docRtfMade<DocumentStyle, docStyleInit>();
    // List, level, override and override level being read; level text.
    DocumentList rrList = docRtfMade<DocumentList, docListInit>();
    int rrListStyleName = 0; // the list's name group is \liststylename
    ListLevel rrLevel = docRtfMade<ListLevel, docListLevelInit>();
    ListOverride rrOverride = docRtfMade<ListOverride, docListOverrideInit>();
    int rrOverrideNumber = 0;
    ListOverrideLevel rrLfoLevel = {0, 0, docRtfMade<ListLevel, docListLevelInit>()};
    std::vector<uint32_t> rrLevelText;
    // Row and cell of a table inside a cell, as its properties describe them.
    RowProperties rrNestRowProperties = docRtfMade<RowProperties, docRowPropertiesInit>();
    CellProperties rrNestCellProperties = docRtfMade<CellProperties, docCellPropertiesInit>();
    // Old-style numbering being read, and the levels gathered for the
    // section whose paragraphs come next.
    ParagraphNumber rrParagraphNumber = docRtfMade<ParagraphNumber, docParagraphNumberInit>();
    int rrPnSectionLevel = -1; // the level a \pnseclvl group sets, -1 none
    std::vector<ParagraphNumber> rrSectParagraphNumbers;
    // Shape property being read: its name and value text.
    std::string rrShapeName;
    std::string rrShapeValue;
    int rrShapeNameSet = 0, rrShapeValueSet = 0;
    int rrShapePictureSet = 0; // the value held a picture
    InsertedObject rrShapeObject = docRtfMade<InsertedObject, docObjectInit>(); // that picture
    int rrShapeCount = 0; // shapes made so far
    // Shape property names found in no row, logged once each.
    std::set<std::string> rrStrangeShapeNames;
    // Control words found in no table, logged once each.
    std::set<std::string> rrStrangeWords;
    // Groups deeper than RTF_MAX_NESTING: their braces are read as part of
    // the group around them (rrFlatDepth of them open); a destination that
    // opens in one skips it (rrFlatSkip: its depth, 0 none).
    int rrFlatDepth = 0;
    int rrFlatSkip = 0;
    // What the document holds past the bounds of the model is left out; each
    // bound is logged once.
    int rrFieldsRefused = 0, rrNotesRefused = 0, rrCellsRefused = 0, rrObjectsRefused = 0;
};

// Control words.
int docRtfApplyControlWord(RtfReader* rr);
// 0 when the lookup of the words the reader acts on finds each row of its
// tables (the build makes the lookup from the table's text); else -1.
int docRtfCheckControlWords();
// Helpers of the reader core used by the control words.
int docRtfFlushText(RtfReader* rr);
int docRtfAddText(RtfReader* rr, const char* utf8, int count);
int docRtfAddCodePoint(RtfReader* rr, unsigned int codePoint);
int docRtfAddSpecial(RtfReader* rr, int kind, int object);
int docRtfParagraphEnd(RtfReader* rr, int kind);
DocTreeItem* docRtfCurrentParagraph(RtfReader* rr);
// 1 when the document holds as many notes as it may: the note is left out.
int docRtfStartNote(RtfReader* rr, int isEndnote);
// The new field's number; -1 when the document holds as many fields as it
// may: what would be the field is read as plain text.
int docRtfStartField(RtfReader* rr, int kind, const std::string& instruction);
int docRtfFontCodepage(const RtfReader* rr, int fontNumber);
int docRtfFinishFont(RtfReader* rr);
// The font number text in font `n` gets: n when the font table defines it,
// else -1 (the default font).
short docRtfDefinedFont(const RtfReader* rr, int n);
int docRtfFieldKind(const std::string& instruction);
// A bookmark name cut to its first DOCmaxBOOKMARK characters (UTF-8).
#define DOCmaxBOOKMARK 40
std::string docBookmarkNameBound(const std::string& name);
int docRtfNestedRowEnd(RtfReader* rr);
// The properties the current section gets.
void docRtfSectProperties(SectProperties* sp, const RtfReader* rr);
int docRtfStartExternalItem(RtfReader* rr, int kind);
// Shapes (docRtfReadShape.cpp).
int docRtfStartShape(RtfReader* rr, int shapeType);
int docRtfStartShapeText(RtfReader* rr);
int docRtfShapeWord(RtfReader* rr, int which, int value);
int docRtfFinishShapeProperty(RtfReader* rr);
int docRtfFinishShape(RtfReader* rr);
int docRtfShapePicture(RtfReader* rr);
// Embedded objects (docRtfControlWords.cpp). The object being read goes
// into the picture of its result; 0 or -1.
int docRtfObjectTakesPicture(RtfReader* rr, InsertedObject* io);
// An object whose group ends without a result picture stands in the text
// as an object of its own; 0 or -1.
int docRtfFinishObject(RtfReader* rr);
// An object in the current paragraph, where the text has come to; 0 or -1.
int docRtfPlaceObject(RtfReader* rr, InsertedObject* io);
// Text attribute and paragraph properties that a style, a list level or a
// header start from.
void docRtfResetTextAttribute(RtfReader* rr, TextAttribute* ta);
// The properties of East Asian characters, the run kind and the deletion mark
// as plain text has them (\plain).
void docRtfResetWideAttribute(RtfGroupState* rgs);
// A character style's text properties applied to an attribute.
void docRtfApplyCharacterStyle(RtfReader* rr, TextAttribute* ta, int styleNumber);
