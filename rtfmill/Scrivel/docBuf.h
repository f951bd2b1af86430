// The converter's document: a tree of sections, rows, cells and paragraphs
// with the paragraphs' text and runs, the embedded pictures, fields, notes and
// the document-wide properties the HTML writer needs. Plain records with an
// init and a clean function each; sizes are twips.
#pragma once

#include "appUtil/utilDocFont.h"
#include "appUtil/utilTextAttribute.h"
#include "bitmap/bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

// Item levels.
#define DOClevANY 0
#define DOClevOUT 1
#define DOClevDOC 2
#define DOClevSECT 3
#define DOClevROW 4
#define DOClevCELL 5
#define DOClevPARA 6
#define DOClevTEXT 7

// Tree kinds: the body, the eight headers and footers of a section (2 to 9),
// notes, and the six note separators and notices (12 to 17).
#define DOCinBODY 1
#define DOCinSECT_HEADER 2
#define DOCinSECT_FOOTER 6
#define DOCinRIGHT_FOOTER 9
#define DOCinFOOTNOTE 10
#define DOCinENDNOTE 11
#define DOCinFTNSEP 12
#define DOCinAFTNCN 17
// The text of a text box or shape.
#define DOCinSHPTXT 18

// Particule kinds. Every kind but text and the zero-length field marks holds
// one byte of the paragraph's text.
#define DOCkindTEXT 0
#define DOCkindTAB 1
#define DOCkindOBJECT 2
#define DOCkindNOTE 3
#define DOCkindLINEBREAK 4
#define DOCkindPAGEBREAK 5
#define DOCkindCOLUMNBREAK 6
#define DOCkindFIELDSTART 7
#define DOCkindFIELDEND 8
// A drawing shape anchored here (one byte; the number indexes biParaShapes).
#define DOCkindSHAPE 9

// Paragraph alignment.
#define DOCiaLEFT 0
#define DOCiaRIGHT 1
#define DOCiaCENTERED 2
#define DOCiaJUSTIFIED 3

// Counts taken from a document never exceed these; larger ones fail or are clamped.
#define DOC_MAX_COLORS 4096
#define DOC_MAX_CELLS 1000
#define DOC_MAX_FIELDS 1000000
#define DOC_MAX_OBJECTS 100000
#define DOC_MAX_TEXT_ATTRIBUTES 65536
#define DOC_MAX_STYLES 32768
#define DOC_MAX_LISTS 32768
// Tables inside table cells: deeper nesting is read as this depth.
#define DOC_MAX_TABLE_DEPTH 16

// A place on the laid-out pages: y from the top of the page, page from 0.
struct PagePosition
{
    int lpPageYTwips;
    int lpPage;
    int lpColumn;
    int lpAtTopOfColumn;
};

void pagePositionInit(PagePosition* lp);

// A tab stop of a paragraph: alignment 0 left, 1 right, 2 centre, 3 decimal;
// leader 0 none, 1 dots, 2 hyphens, 3 underline, 4 thick line, 5 equal signs.
struct TabStop
{
    int tsTwips;
    int tsAlignment;
    int tsLeader;
};

#define PP_MAX_TAB_STOPS 32

// One laid-out line of a paragraph.
struct TextLine
{
    int tlStroff;
    int tlFirstParticule;
    int tlStrlen;
    int tlParticuleCount;
    int tlWordCount;
    PagePosition tlTopPosition;
    int tlLineAscentTwips;
    int tlLineHeightTwips;
    int tlLineStrideTwips;
    unsigned char tlHasPageBreak;
    unsigned char tlHasContent;
    // Left to the paragraph layout: two words for an interactive view, then
    // the width and left edge of the frame the line was laid out for.
    int tlLayoutHook[2];
    int tlFrameWidthTwips;
    int tlFrameX0Twips;
};

void textLineInit(TextLine* tl);

struct ParaParticule
{
    int32_t tpStroff; // byte offset of the run in the paragraph's text (UTF-8)
    int32_t tpStrlen;
    int32_t tpKind;
    int32_t tpTextAttrNr; // store number plus textAttributeNumberOffset
    int32_t tpObjectNumber; // objects: index in the paragraph; fields: index in the field list
};

// The indents a paragraph sets itself; a list paragraph takes the others
// from its list level.
#define PPindentLEFT 1
#define PPindentFIRST 2

struct BorderProperties
{
    int bpStyle; // 0 none; 27, 28 no border
    int bpPenWideTwips;
    int bpColor;
};

struct ShadingProperties
{
    int spPattern;
    int spBackColor; // colour number, 0 none
};

struct ParaProperties
{
    int ppAlignment;
    int ppInTable;
    int ppTableDepth; // 1 for a table in the body, 2 for a table in its cells ...
    int ppLeftIndentTwips;
    int ppFirstIndentTwips;
    int ppSpaceBeforeTwips;
    int ppSpaceAfterTwips;
    int ppListOverride;
    int ppListLevel;
    int ppIndentsGiven; // PPindent... bits: indents the paragraph sets itself
    int ppStyle;
    int ppRightIndentTwips;
    int ppKeepOnPage;
    int ppKeepWithNext;
    int ppWidowControl;
    int ppBreakKind; // 2: a page break before the paragraph
    int ppLineSpacingTwips; // 0 single; < 0 exactly; > 0 at least
    int ppLineSpacingIsMultiple;
    int ppTabStopCount;
    TabStop ppTabStops[PP_MAX_TAB_STOPS]; // in increasing order
    BorderProperties ppTopBorder, ppLeftBorder, ppRightBorder, ppBottomBorder;
    ShadingProperties ppShading;
};

struct CellProperties
{
    int cpRightBoundaryTwips;
    int cpMergedWithLeft;  // horizontally merged into the cell before it
    int cpMergedWithAbove; // vertically merged into the cell above
    int cpFirstInMergedRow; // first of a horizontally merged stretch
    int cpFirstInMergedColumn; // first of a vertically merged stretch
    BorderProperties cpTopBorder, cpLeftBorder, cpRightBorder, cpBottomBorder;
    ShadingProperties cpShading;
};

struct RowProperties
{
    int rpHalfGapWidthTwips;
    int rpLeftIndentTwips;
    int rpIsTableRow;
    int rpHeightTwips; // > 0 at least, < 0 exactly, 0 free
    int rpIsTableHeader;
    int rpKeepOnOnePage;
    std::vector<CellProperties> rpCells;
};

// Object kinds.
#define DOCokWMF 1
#define DOCokPNG 2
#define DOCokJPEG 3
#define DOCokEMF 4
#define DOCokMACPICT 5
#define DOCokOLE 9
#define DOCokUNKNOWN 0

struct InsertedObject
{
    int ioKind;
    int ioResultKind; // OLE objects: the kind of their result picture
    int ioPicWide, ioPicHigh; // picw/pich: pixels, or metafile units
    int ioTwipsWide, ioTwipsHigh; // picwgoal/pichgoal
    int ioScaleX, ioScaleY; // percent
    int ioMapMode;
    std::vector<unsigned char> ioData; // the picture bytes as stored
    unsigned long ioPictureNumber; // names the picture file; 0 until given
    std::string ioFileName; // the picture's file name once given
    int ioPixelsWide, ioPixelsHigh; // the size in the page, once known
    BitmapLayout ioBitmap; // metafiles: the picture drawn, made on demand
    unsigned char* ioBitmapBuffer; // malloc'ed pixels, or NULL
};

void docObjectInit(InsertedObject* io);
void docObjectClean(InsertedObject* io);

// Field kinds.
#define DOCfkUNKNOWN 0
#define DOCfkHYPERLINK 1
#define DOCfkPAGEREF 2
#define DOCfkBOOKMARK 3
#define DOCfkCHFTN 4
#define DOCfkLISTTEXT 5

struct DocField
{
    int dfKind;
    std::string dfInstruction; // UTF-8
};

struct DocTreeItem;
struct DocShape;

struct DocNote
{
    int dnIsEndnote;
    DocTreeItem* dnRoot; // a SECT root of the note's text
    int dnReferenced;
    // Layout: the page and column of the line that refers to the note.
    int dnReferringPage = -1;
    int dnReferringColumn = 0;
};

// Old-style paragraph numbering of one level (RTF \pn, \pnseclvl).
#define PN_MAX_TEXT 31
#define PN_MAX_LEVELS 9

struct ParagraphNumber
{
    int pnLevel;
    int pnStartAt;
    int pnNumberStyle; // 0 decimal, 1 upper Roman, 2 lower Roman, 3 upper letters, 4 lower letters ...
    int pnJustification; // 0 left, 1 centred, 2 right
    int pnUsePrevText;
    int pnIndent, pnSpace;
    int pnHang;
    std::string pnTextBefore, pnTextAfter; // UTF-8, at most PN_MAX_TEXT bytes each
    TextAttribute pnTextAttribute;
};

void docParagraphNumberInit(ParagraphNumber* pn);

// The page of a section: size, margins and header and footer distances in
// twips, how it starts (0 continuous, 1 column, 2 page, 3 even, 4 odd page)
// and whether its first page has a header of its own. A page width of 0
// means the document's page.
struct SectProperties
{
    int spPageWideTwips, spPageHighTwips;
    int spLeftMarginTwips, spRightMarginTwips, spTopMarginTwips, spBottomMarginTwips;
    int spHeaderDistanceTwips, spFooterDistanceTwips;
    int spBreakKind;
    int spHasTitlePage;
};

// What layout keeps on the root of a header, footer, note or separator tree:
// the page it is laid out for now (-1: none), the extent it uses there and the
// extent the body keeps clear for it.
struct ExternalItemLayout
{
    int eiPageFormattedFor;
    int eiY0UsedTwips, eiY1UsedTwips;
    int eiY0ReservedTwips, eiY1ReservedTwips;
};

struct DocTreeItem
{
    int biLevel;
    int biInExternalItem;
    DocTreeItem* biParent;
    std::vector<DocTreeItem*> biChildren; // owned
    int32_t biNumberInParent;
    // Rows
    RowProperties biRowProperties;
    // Sections: the header and footer trees by kind less 2 (NULL: none), owned
    std::vector<DocTreeItem*> biSectHeadersFooters;
    // Sections: the numbering of the outline levels (\pnseclvl), by level
    std::vector<ParagraphNumber> biSectParagraphNumbers;
    // Paragraphs
    std::string biParaString; // UTF-8
    std::vector<ParaParticule> biParaParticules;
    std::vector<InsertedObject> biParaObjects;
    std::vector<DocShape*> biParaShapes; // owned
    ParaProperties biParaProperties;

    // Layout: where the item starts and the first point after it; its top and
    // bottom insets; a paragraph's lines and metrics (ascent, descent <= 0,
    // leading, the top and bottom border drawn or NULL); a row's lowest cell
    // bottom, the place of a repeated header row above it and whether one
    // stands there; a section's page; an external tree's pages.
    PagePosition biTopPosition;
    PagePosition biBelowPosition;
    int biTopInsetTwips;
    int biBottomInsetTwips;
    std::vector<TextLine> biParaLines;
    int biParaAscentTwips, biParaDescentTwips, biParaLeadingTwips;
    const BorderProperties* biParaBorderAboveParagraph;
    const BorderProperties* biParaBorderBelowParagraph;
    PagePosition biRowBelowAllCellsPosition;
    PagePosition biRowAboveHeaderPosition;
    int biRowPrecededByHeader;
    int biRowTableHeaderRow; // number of the table's header row, -1 none
    int biRowTableFirst, biRowTablePast;
    SectProperties biSectProperties;
    ExternalItemLayout biExternalLayout;
};

struct RGBColor
{
    unsigned char r, g, b;
};

struct DocumentProperties
{
    int dpAnsiCodepage; // the code page of the page's bytes
    int dpDefaultFont;
    int dpLeftMarginTwips, dpRightMarginTwips, dpTopMarginTwips, dpBottomMarginTwips;
    int dpPageWideTwips, dpPageHighTwips;
    DocFontList dpFontList;
    std::vector<RGBColor> dpColors; // entry 0 is the automatic colour
    std::string dpTitle, dpSubject, dpKeywords, dpComment, dpAuthor, dpHlinkbase; // UTF-8
    std::string dpFileName;
};

// A style of the style sheet. A character style carries the text properties
// it sets in its mask; \cs applies those.
struct DocumentStyle
{
    int dsStyleNumber; // -1: the slot holds no style
    int dsLevel; // DOClevPARA, DOClevTEXT or DOClevSECT
    int dsBasedOn;
    int dsNext;
    std::string dsName; // UTF-8
    ParaProperties dsParaProperties;
    TextAttribute dsTextAttribute;
    PropertyMask dsTextMask;
};

void docStyleInit(DocumentStyle* ds);

// Lists: definitions of up to nine levels, and the overrides that paragraphs
// name by their list override number (\ls).
#define DLmaxLEVELS 9

struct ListLevel
{
    int dllStartAt;
    int dllNumberStyle; // \levelnfc
    int dllJustification;
    int dllFollow; // 0 a tab, 1 a blank, 2 nothing
    // The level text: a length, then characters (code points) and
    // placeholders (level indexes 0 to 8) for the numbers of the levels.
    std::vector<uint32_t> dllText;
    std::vector<unsigned char> dllNumbers; // positions of the placeholders in dllText
    int dllLeftIndent, dllFirstIndent;
};

struct DocumentList
{
    int dlListID;
    int dlListTemplateID;
    int dlListHybrid;
    std::string dlListName;
    std::vector<ListLevel> dlLevels;
};

struct ListOverrideLevel
{
    int lolOverrideStartAt;
    int lolOverrideFormat;
    ListLevel lolLevel;
};

struct ListOverride
{
    int loListID; // -1: the slot holds no override
    int loListIndex; // the list in the list table, -1 until resolved
    std::vector<ListOverrideLevel> loLevels;
    // The position of the last paragraph numbered at each level among its
    // siblings; -1 when the level has none under the current parent.
    int loPositions[DLmaxLEVELS];
};

void docListLevelInit(ListLevel* dll);
void docListInit(DocumentList* dl);
void docListOverrideInit(ListOverride* lo);

struct DocBuffer
{
    TextAttributeStore bdTextAttributeList;
    DocTreeItem bdItem;
    DocumentProperties bdProperties;
    std::vector<DocField> bdFields;
    std::vector<DocNote> bdNotes;
    std::vector<DocumentStyle> bdStyles; // indexed by style number
    std::vector<DocumentList> bdLists;
    std::vector<ListOverride> bdListOverrides; // indexed by override number; 0 unused
    DocTreeItem* bdSeparators[DOCinAFTNCN - DOCinFTNSEP + 1]; // owned, or NULL
};

void docParaPropertiesInit(ParaProperties* pp);
void docCellPropertiesInit(CellProperties* cp);
void docRowPropertiesInit(RowProperties* rp);
void docDocumentPropertiesInit(DocumentProperties* dp);
void docDocumentPropertiesClean(DocumentProperties* dp);

DocBuffer* docNewDocument();
void docDocumentInit(DocBuffer* bd);
void docDocumentFree(DocBuffer* bd);

void docItemInit(DocTreeItem* bi, DocTreeItem* parent, int numberInParent, int level, int treeKind);
void docItemClean(DocTreeItem* bi);
void docItemFree(DocTreeItem* bi);
// The new child at index (-1: the end), or NULL.
DocTreeItem* docItemInsertChild(DocTreeItem* parent, int index, int level);
// A new paragraph under a section (in a new row and cell), a row (in a new
// cell), a cell, or after a paragraph in its cell; NULL on failure.
DocTreeItem* docAppendParagraph(DocTreeItem* bi, int textAttrNr);
// The paragraph's number in its tree, from 1; -1 for an item that is no paragraph.
int docNumberOfParagraph(const DocTreeItem* bi);
DocTreeItem* docParagraphAfter(DocTreeItem* bi);

// Paragraph text: appends the bytes as a run of the attribute, joining it to a
// text run of the same attribute before it; 0 or -1.
int docParaAppendText(DocTreeItem* para, const char* bytes, int count, int textAttrNr);
// Appends a particule of a special kind (one placeholder byte, or none for field marks).
int docParaAppendSpecial(DocTreeItem* para, int kind, int textAttrNr, int objectNumber);

// The text attribute of a run number.
void docGetTextAttribute(TextAttribute* ta, const DocBuffer* bd, int textAttrNr);
int docTextAttributeNumber(DocBuffer* bd, const TextAttribute* ta);

// Lists: the list and override of an override number, or -1.
int docListOverrideLookup(ListOverride** plo, DocumentList** pdl, DocBuffer* bd, int ls);
// The level of a list as an override makes it, with the start numbers and
// number styles of every level; 0 or -1.
int docListEffectiveLevel(int startAt[DLmaxLEVELS], int style[DLmaxLEVELS], const ListLevel** level,
                          int ilvl, const DocumentList* dl, const ListOverride* lo);
// One number in a number style, as UTF-8; 0 or -1.
int docListLevelFormatNumber(std::string& out, int value, int style);
// The label of a paragraph at level ilvl whose levels stand at the numbers
// given, from the level's text; 0 or -1.
int docListLevelFormatText(std::string& out, int ilvl, const int numbers[DLmaxLEVELS],
                           const int style[DLmaxLEVELS], const ListLevel* level);
// Counts a paragraph of an override at a level (paragraphs come in document
// order) and gives the numbers of its levels; 0 or -1.
int docListNumberParagraph(int numbers[DLmaxLEVELS], ListOverride* lo, const int startAt[DLmaxLEVELS],
                           int ilvl);
// Every list the overrides do not name gets an override of its own.
int docCompleteListOverrides(DocBuffer* bd);

// A border draws unless its style is none.
int docBorderIsVisible(const BorderProperties* bp);
// The solid background colour of a shading: 1 with the colour, 0 when none.
int docShadingSolidColor(RGBColor* rgb, const ShadingProperties* sp, const DocBuffer* bd);
