// The converter's document: a tree of sections, rows, cells and paragraphs
// with the paragraphs' text and runs, the embedded pictures, fields, notes and
// the document-wide properties the HTML writer needs. Plain records with an
// init and a clean function each; sizes are twips.
#pragma once

#include "appUtil/utilDocFont.h"
#include "appUtil/utilGeometry.h"
#include "appUtil/utilTextAttribute.h"
#include "bitmap/bitmap.h"
#include "Scrivel/docExternalItem.h"
#include "Scrivel/docItemPart.h"
#include "Scrivel/docListNumberTree.h"
#include "Scrivel/docPosition.h"
#include "Scrivel/docTabStop.h"
#include "Scrivel/docTextLine.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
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
#define DOCinFIRST_HEADER 3
#define DOCinLEFT_HEADER 4
#define DOCinRIGHT_HEADER 5
#define DOCinSECT_FOOTER 6
#define DOCinFIRST_FOOTER 7
#define DOCinLEFT_FOOTER 8
#define DOCinRIGHT_FOOTER 9
#define DOCinFOOTNOTE 10
#define DOCinENDNOTE 11
#define DOCinFTNSEP 12
#define DOCinFTNSEPC 13
#define DOCinFTNCN 14
#define DOCinAFTNSEP 15
#define DOCinAFTNSEPC 16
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
// A table-of-contents or index entry (zero length; the object number indexes
// the document's fields, whose instruction holds the entry).
#define DOCkindTC 10
#define DOCkindXE 11
// The line of a note separator and of a continuation separator (one byte).
#define DOCkindNOTESEP 12
#define DOCkindNOTESEPC 13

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
// The bytes of one object's data, as read from a document or a picture file.
#define DOC_MAX_OBJECT_BYTES (256u * 1024 * 1024)
#define DOC_MAX_TEXT_ATTRIBUTES 65536
#define DOC_MAX_STYLES 32768
#define DOC_MAX_LISTS 32768
// Authors of tracked changes a document may name.
#define DOC_MAX_AUTHORS 32768
// Tables inside table cells: deeper nesting is read as this depth.
#define DOC_MAX_TABLE_DEPTH 16

// The largest object number a particule holds.
#define DOC_MAX_PARTICULE_OBJECT ((1 << 23) - 1)
static_assert(DOC_MAX_FIELDS <= DOC_MAX_PARTICULE_OBJECT &&
              DOC_MAX_OBJECTS <= DOC_MAX_PARTICULE_OBJECT);

struct ParaParticule
{
    int32_t tpStroff; // byte offset of the run in the paragraph's text (UTF-8)
    int32_t tpStrlen;
    // The kind and the object number share a word: once laid out, a
    // paragraph has a particule for each Chinese character, and particules
    // are a large share of a long document's memory.
    int32_t tpKind : 8;
    // Objects: index in the paragraph; fields: index in the field list;
    // notes: index in the notes; shapes: index in the paragraph's shapes.
    int32_t tpObjectNumber : 24;
    int32_t tpTextAttrNr; // store number plus textAttributeNumberOffset
    int32_t tpLayoutData; // kept by the layout; 0 when made
};

// The indents a paragraph sets itself; a list paragraph takes the others
// from its list level.
#define PPindentLEFT 1
#define PPindentFIRST 2

// Border styles, numbered as the RTF border words.
#define DOCbsNONE 0
#define DOCbsSINGLE 1
#define DOCbsTHICK 2
#define DOCbsSHADOWED 3
#define DOCbsDOUBLE 4
#define DOCbsHAIRLINE 5
#define DOCbsDOTTED 6
#define DOCbsDASHED 7
#define DOCbsDASH_DOT 8
#define DOCbsDASH_DOT_DOT 9
#define DOCbsTRIPLE 10
// 11 to 19: thin-thick, thick-thin and thin-thick-thin with a small, a
// medium and a large gap.
#define DOCbsTNTH_SMALL 11
#define DOCbsTNTHTN_LARGE 19
#define DOCbsWAVY 20
#define DOCbsWAVY_DOUBLE 21
#define DOCbsDASH_SMALL 22
#define DOCbsDASH_DOT_STROKED 23
#define DOCbsEMBOSS 24
#define DOCbsENGRAVE 25
#define DOCbsOUTSET 26
#define DOCbsTABLE_NONE 27
#define DOCbsNIL 28

struct BorderProperties
{
    int bpStyle; // DOCbs...; 0, 27 and 28 draw nothing
    int bpPenWideTwips;
    int bpColor;
    int bpSpacingTwips; // between the border and the text
    int bpArt = 0; // border art (\brdrart): 0 none; printed as a plain line
};

// Shading properties by number, for masked updates.
#define SPprop_BACK_COLOR 0
#define SPprop_FORE_COLOR 1
#define SPprop_LEVEL 2
#define SPprop_PATTERN 3

struct ShadingProperties
{
    int spPattern; // 0 solid; 1 to 12 the hatches of the RTF \\bg... words
    int spBackColor; // colour number, 0 none
    int spForeColor; // colour number of the pattern, 0 none
    int spLevel; // share of the foreground colour in hundredths of a percent
};

struct ParaProperties
{
    int ppAlignment;
    int ppInTable;
    int ppTableDepth; // 1 for a table in the body, 2 for a table in its cells ...
    int ppLeftIndentTwips;
    int ppFirstIndentTwips;
    int ppRightIndentTwips;
    int ppSpaceBeforeTwips;
    int ppSpaceAfterTwips;
    // Negative: exactly that line height; positive: at least that. With
    // ppLineSpacingIsMultiple, a multiple of single spacing in 240ths.
    int ppLineSpacingTwips;
    int ppLineSpacingIsMultiple;
    int ppKeepOnPage;
    int ppKeepWithNext;
    int ppWidowControl;
    // Set where the paragraph itself turns widow control on or off; where it
    // does not, the document's \widowctrl decides once the document is read.
    int ppWidowControlGiven;
    int ppBreakBefore; // starts on a new page
    int ppHyphenate;
    int ppOutlineLevel; // 9: body text
    int ppListOverride;
    int ppListLevel;
    int ppIndentsGiven; // PPindent... bits: indents the paragraph sets itself
    int ppStyle;
    BorderProperties ppTopBorder, ppLeftBorder, ppRightBorder, ppBottomBorder;
    BorderProperties ppBetweenBorder, ppBarBorder;
    ShadingProperties ppShading;
    TabStopList ppTabStopList;
};

// Vertical alignment of a cell's text.
#define DOCvaTOP 0
#define DOCvaCENTERED 1
#define DOCvaBOTTOM 2

// Units of widths and paddings: 0 none (automatic), 1 automatic, 2 fiftieths
// of a percent, 3 twips.
#define TRautoNONE 0
#define TRautoAUTO 1
#define TRautoPERCENT_50 2
#define TRautoTWIPS 3

// Row alignment (\\trql, \\trqr, \\trqc).
#define DOCraLEFT 0
#define DOCraRIGHT 1
#define DOCraCENTRED 2

struct CellProperties
{
    int cpRightBoundaryTwips;
    int cpMergedWithLeft;  // horizontally merged into the cell before it
    int cpMergedWithAbove; // vertically merged into the cell above
    int cpFirstInMergedRow; // first of a horizontally merged stretch
    int cpFirstInMergedColumn; // first of a vertically merged stretch
    BorderProperties cpTopBorder, cpLeftBorder, cpRightBorder, cpBottomBorder;
    ShadingProperties cpShading;
    int cpPreferredWidth, cpPreferredWidthUnit;
    int cpLeftPadding, cpRightPadding, cpTopPadding, cpBottomPadding; // twips
    int cpLeftPaddingUnit, cpRightPaddingUnit, cpTopPaddingUnit, cpBottomPaddingUnit;
    int cpValign; // DOCva...
    int cpTextFlow;
    int cpNoWrap;
    int cpNoShading; // \\clshdrawnil
};

struct RowProperties
{
    int rpHalfGapWidthTwips;
    int rpLeftIndentTwips;
    int rpIsTableRow;
    int rpHeightTwips; // negative: exactly; positive: at least; 0 automatic
    int rpIsTableHeader; // repeated at the top of each page the table runs onto
    int rpKeepOnPage; // the row is not split across pages
    int rpKeepWithNext;
    int rpAlignment; // DOCra...
    int rpAutofit;
    int rpLeftCellPadding, rpRightCellPadding, rpTopCellPadding, rpBottomCellPadding;
    int rpLeftCellPaddingUnit, rpRightCellPaddingUnit, rpTopCellPaddingUnit,
        rpBottomCellPaddingUnit;
    int rpPreferredWidth, rpPreferredWidthUnit;
    BorderProperties rpTopBorder, rpBottomBorder, rpLeftBorder, rpRightBorder;
    BorderProperties rpHorizontalBorder, rpVerticalBorder;
    ShadingProperties rpShading;
    // Room between the cells and around them (\\trspd...), with their units.
    int rpLeftCellSpacing, rpRightCellSpacing, rpTopCellSpacing, rpBottomCellSpacing;
    int rpLeftCellSpacingUnit, rpRightCellSpacingUnit, rpTopCellSpacingUnit,
        rpBottomCellSpacingUnit;
    // Room left empty before the first cell and after the last (\\trwWidthB, A).
    int rpWidthBefore, rpWidthBeforeUnit, rpWidthAfter, rpWidthAfterUnit;
    std::vector<CellProperties> rpCells;
};

// Cell properties by number (the numbers of the RTF cell words), for masked
// updates. The no-wrap and no-shading flags are not carried by an update.
enum CellProperty
{
    CLprop_RIGHT_BOUNDARY = 0,
    CLprop_TOP_BORDER, CLprop_BOTTOM_BORDER, CLprop_LEFT_BORDER, CLprop_RIGHT_BORDER,
    CLprop_SHADE_FORE_COLOR, CLprop_SHADE_BACK_COLOR, CLprop_SHADE_LEVEL, CLprop_SHADE_PATTERN,
    CLprop_PREFERRED_WIDTH, CLprop_PREFERRED_WIDTH_UNIT,
    CLprop_HOR_MERGE_FIRST, CLprop_HOR_MERGED, CLprop_VERT_MERGE_FIRST, CLprop_VERT_MERGED,
    CLprop_NO_WRAP, CLprop_VALIGN, CLprop_TEXT_FLOW,
    CLprop_LEFT_PADDING, CLprop_BOTTOM_PADDING, CLprop_TOP_PADDING, CLprop_RIGHT_PADDING,
    CLprop_LEFT_PADDING_UNIT, CLprop_BOTTOM_PADDING_UNIT, CLprop_TOP_PADDING_UNIT,
    CLprop_RIGHT_PADDING_UNIT,
    CLprop_NO_SHADING,
    CLprop_COUNT
};

// Row properties by number (the numbers of the RTF row words).
enum RowProperty
{
    RPprop_CELLS = 0,
    RPprop_HALF_GAP, RPprop_LEFT_INDENT, RPprop_HEIGHT,
    RPprop_TOP_BORDER, RPprop_BOTTOM_BORDER, RPprop_LEFT_BORDER, RPprop_RIGHT_BORDER,
    RPprop_HORIZONTAL_BORDER, RPprop_VERTICAL_BORDER,
    RPprop_SHADE_FORE_COLOR, RPprop_SHADE_BACK_COLOR, RPprop_SHADE_LEVEL, RPprop_SHADE_PATTERN,
    RPprop_ALIGNMENT, RPprop_IS_TABLE_HEADER, RPprop_KEEP_ON_PAGE, RPprop_KEEP_WITH_NEXT,
    RPprop_AUTOFIT, RPprop_PREFERRED_WIDTH, RPprop_PREFERRED_WIDTH_UNIT,
    RPprop_LEFT_CELL_SPACING, RPprop_RIGHT_CELL_SPACING, RPprop_TOP_CELL_SPACING,
    RPprop_BOTTOM_CELL_SPACING,
    RPprop_LEFT_CELL_PADDING, RPprop_RIGHT_CELL_PADDING, RPprop_TOP_CELL_PADDING,
    RPprop_BOTTOM_CELL_PADDING,
    RPprop_LEFT_CELL_SPACING_UNIT, RPprop_RIGHT_CELL_SPACING_UNIT, RPprop_TOP_CELL_SPACING_UNIT,
    RPprop_BOTTOM_CELL_SPACING_UNIT,
    RPprop_LEFT_CELL_PADDING_UNIT, RPprop_RIGHT_CELL_PADDING_UNIT, RPprop_TOP_CELL_PADDING_UNIT,
    RPprop_BOTTOM_CELL_PADDING_UNIT,
    RPprop_WIDTH_BEFORE, RPprop_WIDTH_AFTER, RPprop_WIDTH_BEFORE_UNIT, RPprop_WIDTH_AFTER_UNIT,
    // 41 to 53: the table look words and row numbers, which rows do not keep.
    RPprop_COUNT = 55
};

// Section breaks.
#define DOCsbkNONE 0
#define DOCsbkCOL 1
#define DOCsbkPAGE 2
#define DOCsbkEVEN 3
#define DOCsbkODD 4

// Number styles of page numbers.
#define DOCpgnDEC 0
#define DOCpgnUCRM 1
#define DOCpgnLCRM 2
#define DOCpgnUCLTR 3
#define DOCpgnLCLTR 4

// Note number styles and restarts.
#define DOCnsARABIC 0
#define DOCnsLCLTR 1
#define DOCnsUCLTR 2
#define DOCnsLCRM 3
#define DOCnsUCRM 4
#define DOCnsCHICAGO 5
#define DOCnrCONTINUOUS 0
#define DOCnrPER_SECTION 1
#define DOCnrPER_PAGE 2
// Where footnotes stand (\ftnbj): at the foot of the text area; any other
// value (\ftntj) puts them directly below the text.
#define DOCfpFOOT_OF_TEXT_AREA 3

struct ParagraphNumber;

// A column of its own width (\\colw) and the room right of it (\\colsr).
struct SectColumn
{
    int scWidthTwips;
    int scSpaceRightTwips;
};

// The page, columns, numbering and break of a section.
struct SectProperties
{
    PageGeometry spGeometry;
    int spStyle;
    int spColumnCount;
    int spColumnSpacingTwips;
    int spColumnWidthTwips;
    // The columns of their own widths; empty (or a width of 0) for equal
    // columns. spColumnNumber is the one \\colw and \\colsr describe.
    std::vector<SectColumn> spColumns;
    int spColumnNumber;
    int spHasTitlePage; // the first page has its own header and footer
    int spBreakKind; // DOCsbk...
    int spPageNumberStyle; // DOCpgn...
    int spRestartPageNumbers;
    int spStartPageNumber;
    int spFootnoteStart, spFootnotePosition, spFootnoteRestart, spFootnoteNumberStyle;
    int spEndnoteStart, spEndnotePosition, spEndnoteRestart, spEndnoteNumberStyle;
};

// Object kinds.
#define DOCokWMF 1
#define DOCokPNG 2
#define DOCokJPEG 3
#define DOCokEMF 4
#define DOCokMACPICT 5
#define DOCokPMMETAFILE 6
#define DOCokDIB 7 // a device-independent bitmap: header, colours and rows
#define DOCokWBITMAP 8
#define DOCokOLE 9
// A PostScript program (EPS) placed by an included picture; ioObjectName is
// its file's name.
#define DOCokEPS 10
#define DOCokUNKNOWN 0

// A picture as its RTF words describe it (\\pict and the words in it).
struct PictureProperties
{
    int pipType; // DOCok...
    int pipMapMode; // the metafile's mapping mode; 255 when not given
    int pipPicWide, pipPicHigh; // in the picture's own units
    int pipGoalWideTwips, pipGoalHighTwips;
    int pipScaleXSet, pipScaleYSet; // percent
    int pipScaleXUsed, pipScaleYUsed;
    // What is cut off each side, in twips of the unscaled picture.
    int pipCropTopTwips, pipCropBottomTwips, pipCropLeftTwips, pipCropRightTwips;
    int pipBlipTag;
    int pipBitsPerPixel;
    int pipBlipUnitsPerInch;
    int pipWbmBitsPerPixel, pipWbmPlanes, pipWbmBytesPerRow;
    int pipDefShape, pipIsBitmap, pipScaled;
};

void picturePropertiesInit(PictureProperties* pip);

struct InsertedObject
{
    int ioKind;
    int ioResultKind; // OLE objects: the kind of their result picture
    int ioPicWide, ioPicHigh; // picw/pich: pixels, or metafile units
    int ioTwipsWide, ioTwipsHigh; // picwgoal/pichgoal
    int ioScaleX, ioScaleY; // percent
    int ioScaleXUsed, ioScaleYUsed; // the scales layout and drawing use, percent
    int ioMapMode;
    std::vector<unsigned char> ioData; // the picture bytes as stored
    unsigned long ioPictureNumber; // names the picture file; 0 until given
    std::string ioFileName; // the picture's file name once given
    int ioPixelsWide, ioPixelsHigh; // the size in the page, once known
    // The page shows ioBitmap as a JPEG file instead of the bytes as stored
    // (a cropped picture: the file holds only what the crop leaves).
    int ioPageShowsBitmap;
    // An embedded object (\\object) whose result picture this is: its class,
    // its size in twips and its data as stored; empty for plain pictures.
    std::string ioObjectClass;
    int ioObjectWideTwips, ioObjectHighTwips;
    // \objemb 0, \objlink 1, \objautlink 2, \objsub 3, \objpub 4,
    // \objicemb 5, \objhtml 6, \objocx 7
    int ioObjectType;
    // \rsltrtf 1, \rslttxt 2, \rsltpict 3, \rsltbmp 4, \rslthtml 5; 0 none given
    int ioResultType;
    // \objcropt, \objcropb, \objcropl, \objcropr: twips
    int ioObjectCropTop, ioObjectCropBottom, ioObjectCropLeft, ioObjectCropRight;
    std::vector<unsigned char> ioObjectData;
    BitmapLayout ioBitmap; // metafiles: the picture drawn, made on demand
    unsigned char* ioBitmapBuffer; // malloc'ed pixels, or NULL
    std::string ioObjectName;      // an embedded object's name
    int ioScaleToFit;              // the line layout fits the object into its frame
    int ioIsBitmap;                // the data is a bitmap (a metafile that only holds one)
    int ioBitsPerPixel;            // of that bitmap
    // Where ioBitmap came from: 0 decoded from the data, 100 drawn from a metafile.
    int ioBitmapSource;
    // An EPS picture: the lower left corner of its bounding box, in points;
    // ioTwipsWide and ioTwipsHigh are the box's size.
    int ioEpsX0, ioEpsY0;
    PictureProperties ioPictureProperties; // as read; the crop is taken from here
};

void docObjectInit(InsertedObject* io);
void docObjectClean(InsertedObject* io);
// The picture's size in twips: the wanted size, or its own size when the
// document gives none.
void docObjectOwnTwips(int* pWide, int* pHigh, const InsertedObject* io);
// The size the picture shows at its own scale before any fitting, in twips:
// its size less what is cropped off, never below one twip.
void docObjectCroppedTwips(int* pWide, int* pHigh, const InsertedObject* io);

// Field kinds: the rows of fieldKindTable.
#define DOCfkUNKNOWN 0
#define DOCfkHYPERLINK 1
#define DOCfkXE 2
#define DOCfkTC 3
#define DOCfkTCN 4
#define DOCfkBOOKMARK 5
#define DOCfkSECTION 6
#define DOCfkSECTIONPAGES 7
#define DOCfkPAGE 8
#define DOCfkPAGEREF 9
#define DOCfkNUMPAGES 10
#define DOCfkREF 11
#define DOCfkCREATEDATE 12
#define DOCfkSAVEDATE 13
#define DOCfkPRINTDATE 14
#define DOCfkDATE 15
#define DOCfkTIME 16
#define DOCfkAUTHOR 17
#define DOCfkCOMMENTS 18
#define DOCfkDOCCOMM 19
#define DOCfkKEYWORDS 20
#define DOCfkSUBJECT 21
#define DOCfkTITLE 22
#define DOCfkFILENAME 23
#define DOCfkSYMBOL 24
#define DOCfkCHFTN 25
#define DOCfkLISTTEXT 26
#define DOCfkINCLUDEPICTURE 27
#define DOCfk_COUNT 28

struct DocField
{
    int dfKind;
    std::string dfInstruction; // UTF-8
    int dfPage; // page fields: the page of the result last computed; -1
};

struct DocTreeItem;
struct DocShape;

struct DocNote
{
    int dnIsEndnote;
    int dnReferenced;
    ExternalItem dnExternalItem;
    int dnNoteNumber; // automatically numbered notes: counted from 0
    int dnReferringPage; // set by the layout; -1
    int dnReferringColumn;
    int dnSectNr; // the body section that refers to the note
    int dnParaNr; // the body paragraph that refers to it (from 1); -1 unused
    int dnStroff; // the reference's offset in that paragraph
    int dnExternalItemKind; // DOCinFOOTNOTE or DOCinENDNOTE
    int dnAutoNumber;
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

void docRowPropertiesInit(RowProperties* rp);
void sectPropertiesInit(SectProperties* sp);
// The headers and footers of a section, by kind less DOCinSECT_HEADER.
using SectExternalItems = std::array<ExternalItem, DOCinRIGHT_FOOTER - DOCinSECT_HEADER + 1>;
void docSectExternalItemsInit(SectExternalItems* items);

struct DocTreeItem
{
    int biLevel;
    int biInExternalItem;
    DocTreeItem* biParent;
    std::vector<DocTreeItem*> biChildren; // owned
    int32_t biNumberInParent;
    // Paragraphs under this item and its earlier siblings; a paragraph's is
    // its place in its cell, from 1. Kept by every insertion.
    int32_t biLeftParagraphs;
    PagePosition biTopPosition; // where the item begins on the pages
    PagePosition biBelowPosition; // where it ends
    int32_t biLayoutValues[2]; // kept by the layout; 0 when made
    // Rows
    DocItemPart<RowProperties, docRowPropertiesInit> biRowProperties;
    int biRowTableHeaderRow; // the header row repeated above this row; -1
    int biRowTableFirst; // the first row of this row's table; -1 outside tables
    int biRowTablePast; // the row after the table; -1 outside tables
    PagePosition biRowHeaderPositions[2]; // kept by the layout
    int biRowPrecededByHeader;
    // Sections
    DocItemPart<SectProperties, sectPropertiesInit> biSectProperties;
    DocItemPart<SectExternalItems, docSectExternalItemsInit> biSectExternalItems;
    TreeScope biSectTreeScope; // roots of other trees: the tree they start
    DocTreeItem* biSectHeaderFooterUseForSectBi;
    int biSectHeaderFooterUseForPage;
    // Sections: the numbering of the outline levels (\pnseclvl), by level
    std::vector<ParagraphNumber> biSectParagraphNumbers;
    // Paragraphs
    std::string biParaString; // UTF-8
    std::vector<ParaParticule> biParaParticules;
    std::vector<InsertedObject> biParaObjects;
    std::vector<DocShape*> biParaShapes; // owned
    ParaProperties biParaProperties;
    std::vector<TextLine> biParaLines; // laid-out lines
    int32_t biParaLayoutValues[5]; // kept by the layout; 0 when made
};

struct RGBColor
{
    unsigned char r, g, b;
};

struct DocumentProperties
{
    int dpTabIntervalTwips; // the default tab stop interval
    int dpAnsiCodepage; // the code page of the page's bytes
    int dpDefaultFont;
    int dpDefaultFontDbch; // the default font of East Asian text; -1
    // The style sheet's default fonts of low and high ANSI and of
    // right-to-left text (\stshfloch, \stshfhich, \stshfbi); -1.
    int dpDefaultFontLoch, dpDefaultFontHich, dpDefaultFontBi;
    int dpIsTemplate; // \doctemp
    int dpNotesType; // \fet: 0 footnotes only, 1 endnotes only, 2 both
    // The document's page; sections start from it.
    PageGeometry dpGeometry;
    int dpStartPageNumber;
    int dpHasFacingPages;
    int dpMirrorMargins; // even pages swap the left and right margins
    int dpGutterAtTop;   // the gutter lies above the top margin, not beside the text
    int dpWidowControl;
    int dpTwoOnOne;
    int dpFootnoteStart, dpFootnotePosition, dpFootnoteRestart, dpFootnoteNumberStyle;
    int dpEndnoteStart, dpEndnotePosition, dpEndnoteRestart, dpEndnoteNumberStyle;
    int dpEndnotesAlternate; // \ftnalt: notes without a kind of their own are endnotes
    DocFontList dpFontList;
    std::vector<RGBColor> dpColors; // entry 0 is the automatic colour
    std::string dpTitle, dpSubject, dpKeywords, dpComment, dpAuthor, dpHlinkbase; // UTF-8
    std::string dpCompany, dpGenerator;
    struct tm dpCreateTime, dpRevisionTime, dpPrintTime; // tm_mday 0: no date
    BorderProperties dpTopBorder, dpBottomBorder, dpLeftBorder, dpRightBorder; // page borders
    BorderProperties dpHeadBorder, dpFootBorder; // around the header and the footer
    std::vector<std::string> dpRevisionAuthors;  // of tracked changes, as \revtbl names them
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
    int dsLink; // \slink: the linked style; -1 none
    // Flags: \additive, \sautoupd, \shidden, \slocked, \ssemihidden, \spersonal.
    int dsAdditive, dsAutoUpdate, dsHidden, dsLocked, dsSemiHidden, dsPersonal;
    ParaProperties dsParaProperties;
    TextAttribute dsTextAttribute;
    PropertyMask dsTextMask;
    PropertyMask dsParaMask; // PPprop... bits: the paragraph properties the style sets
};

void docStyleInit(DocumentStyle* ds);

// Paragraph properties by number, for masked updates.
enum ParaProperty
{
    PPprop_ALIGNMENT = 0,
    PPprop_IN_TABLE,
    PPprop_TABLE_DEPTH,
    PPprop_LEFT_INDENT,
    PPprop_FIRST_INDENT,
    PPprop_RIGHT_INDENT,
    PPprop_SPACE_BEFORE,
    PPprop_SPACE_AFTER,
    PPprop_LINE_SPACING,
    PPprop_LINE_SPACING_MULTIPLE,
    PPprop_KEEP_ON_PAGE,
    PPprop_KEEP_WITH_NEXT,
    PPprop_WIDOW_CONTROL,
    PPprop_BREAK_BEFORE,
    PPprop_HYPHENATE,
    PPprop_OUTLINE_LEVEL,
    PPprop_LIST_OVERRIDE,
    PPprop_LIST_LEVEL,
    PPprop_INDENTS_GIVEN,
    PPprop_STYLE,
    PPprop_TOP_BORDER,
    PPprop_LEFT_BORDER,
    PPprop_RIGHT_BORDER,
    PPprop_BOTTOM_BORDER,
    PPprop_BETWEEN_BORDER,
    PPprop_BAR_BORDER,
    PPprop_SHADING,
    PPprop_TAB_STOPS,
    PPprop_COUNT
};

// Copies the properties the update mask selects; *pChanged (when given)
// gets those that differed. A colour map and a list override map (NULL:
// none) renumber the source's colours and list overrides. A border that
// draws nothing gets no colour; the shading takes its level and pattern
// before the colours they leave in sight. 0 or -1.
int docUpdParaProperties(PropertyMask* pChanged, ParaProperties* to, const ParaProperties* from,
                         const PropertyMask* update, const int* colorMap,
                         const int* listOverrideMap);
// The properties in which two paragraphs' properties differ.
void docParaPropertyDifference(PropertyMask* pDiff, const ParaProperties* a,
                               const ParaProperties* b);
// A copy of a style whose paragraph properties are the defaults but for
// those its paragraph mask selects; the target is left as it was on failure.
int documentStyleCopy(DocumentStyle* to, const DocumentStyle* from);
// The slot of style `number` (-1: the next after the last), made empty and
// numbered; the sheet grows with empty slots as needed. NULL on failure.
DocumentStyle* styleSheetInsert(std::vector<DocumentStyle>* styles, int number);

// Lists: definitions of up to nine levels, and the overrides that paragraphs
// name by their list override number (\ls).
#define DLmaxLEVELS 9

struct ListLevel
{
    int dllStartAt;
    int dllNumberStyle; // \levelnfc
    int dllJustification;
    int dllFollow; // 0 a tab, 1 a blank, 2 nothing
    // \levellegal: the numbers of the levels above show in Arabic figures.
    int dllIsLegal;
    // \levelnorestart: the level counts on under each new paragraph of a
    // level above it instead of starting again.
    int dllNoRestart;
    int dllPictureNumber; // \levelpicture; 255 none
    int dllFBias; // \fbias
    int dllTemplateID; // \leveltemplateid; -1 none
    int dllOld, dllPrev, dllPrevSpace; // \levelold, \levelprev, \levelprevspace
    int dllIndent, dllSpace; // \levelindent, \levelspace
    // The level text: a length, then characters (code points) and
    // placeholders (level indexes 0 to 8) for the numbers of the levels.
    std::vector<uint32_t> dllText;
    std::vector<unsigned char> dllNumbers; // positions of the placeholders in dllText
    int dllLeftIndent, dllFirstIndent;
    TabStopList dllTabStops; // the tab stops the level gives its paragraphs
    // The look of the number: the text properties the level sets.
    TextAttribute dllTextAttribute;
    PropertyMask dllTextAttributeMask;
};

struct DocumentList
{
    int dlListID;
    int dlListTemplateID;
    int dlListHybrid;
    int dlRestartPerSection; // \listrestarthdn
    std::string dlListName;
    int dlListStyleID; // \liststyleid; -1 none
    std::string dlListStyleName; // \liststylename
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
    int loOverrideCount; // \listoverridecount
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
    // The number tree of each override, by override number: the body's list
    // paragraphs by their paragraph numbers.
    std::vector<ListNumberTreeNode> bdListNumberTrees;
    // The note separators and notices, by kind less DOCinFTNSEP.
    ExternalItem bdSeparators[DOCinAFTNCN - DOCinFTNSEP + 1];
    // While the labels of a tree other than the body are recalculated: that
    // tree's root, the number trees of its own list paragraphs (by override
    // number) and their numbers in the tree. Headers, footers, notes and
    // shape texts number their lists apart from the body and each other.
    const DocTreeItem* bdLabelTreeRoot;
    std::vector<ListNumberTreeNode> bdLabelNumberTrees;
    std::unordered_map<const DocTreeItem*, int> bdLabelParagraphNumbers;
    // The bytes of the picture files the document's fields tried to include.
    unsigned long long bdIncludedPictureBytes;
};

void docParaPropertiesInit(ParaProperties* pp);
void docCellPropertiesInit(CellProperties* cp);
void docDocumentPropertiesInit(DocumentProperties* dp);
// The document's file name becomes a copy of the name (NULL: none); 0, or
// -1 with the old name kept.
int docSetDocumentFilename(DocumentProperties* dp, const char* fileName);
void docDocumentPropertiesClean(DocumentProperties* dp);

DocBuffer* docNewDocument();
void docDocumentInit(DocBuffer* bd);
void docDocumentFree(DocBuffer* bd);

void docItemInit(DocTreeItem* bi, DocTreeItem* parent, int numberInParent, int level, int treeKind);
void docItemClean(DocTreeItem* bi);
void docItemFree(DocTreeItem* bi);
// The new child at index (-1: the end), or NULL.
DocTreeItem* docItemInsertChild(DocTreeItem* parent, int index, int level);
// Gives an item just placed as its parent's child at biNumberInParent its
// paragraph count (biLeftParagraphs: the paragraphs under it and its earlier
// siblings); a paragraph also counts for all that follows it up to the root.
// The item must hold no paragraph unless it is one.
void docItemCountPlaced(DocTreeItem* bi);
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
// Which levels of a list, as an override makes it, count on under each new
// paragraph of a level above them (\levelnorestart): 1 for those.
void docListNoRestartLevels(int noRestart[DLmaxLEVELS], const DocumentList* dl,
                            const ListOverride* lo);
// Counts a paragraph of an override at a level (paragraphs come in document
// order) and gives the numbers of its levels; the levels noRestart (NULL:
// none) names count on where the others start again. 0 or -1.
int docListNumberParagraph(int numbers[DLmaxLEVELS], ListOverride* lo, const int startAt[DLmaxLEVELS],
                           int ilvl, const int noRestart[DLmaxLEVELS]);
// Every list the overrides do not name gets an override of its own.
int docCompleteListOverrides(DocBuffer* bd);
// The override, its number tree and its list; 0 or -1.
int docListOverrideLookup(ListOverride** plo, ListNumberTreeNode** pTree, DocumentList** pdl,
                          DocBuffer* bd, int ls);
// Makes the number trees of every override anew from the list paragraphs of
// the body, which must have its paragraph counts; 0 or -1.
int docListNumberTreesFromBody(DocBuffer* bd);
// The number trees of the list paragraphs of another tree, made for its root
// when they are not made yet, and the paragraph's number in them; 0 or -1.
int docListNumberTreesOfTree(std::vector<ListNumberTreeNode>** pTrees, int* pParaNr,
                             DocBuffer* bd, const DocTreeItem* paraBi);
// Forgets the number trees of the tree whose labels were recalculated.
void docListForgetTreeNumbers(DocBuffer* bd);
// The indents of a list level as a paragraph's; *pChanged tells whether one differed.
int docListLevelToParaProperties(const ListLevel* dll, ParaProperties* pp, int* pChanged);
// Adds the level's tab stops to the paragraph's (a level's stop replaces one
// of the paragraph's at the same place); 1 when that changed them, else 0.
int docListLevelAddTabStops(const ListLevel* dll, ParaProperties* pp);
// Gives a list paragraph the indents of its level; 0.
int docParaApplyListLevel(DocTreeItem* paraBi, DocBuffer* bd);
// Takes a body paragraph out of its list's number tree; its list level and
// override become 0 in any case. 0 or -1.
int docRemoveParagraphFromList(DocTreeItem* paraBi, DocBuffer* bd);
// The label of a list paragraph as a list-text field holds it: the level's
// text, then a blank when a tab or a blank follows it; 0 or -1.
int docListtextString(std::string& out, const int style[DLmaxLEVELS],
                      const int numbers[DLmaxLEVELS], const ListLevel* level, int ilvl);

// The number of a colour in the document's colour table, added when it is
// not there (entry 0, the automatic colour, is never answered); -1 when the
// table is full.
int docAllocateDocumentColor(DocumentProperties* dp, const RGBColor* rgb);
// Changes the attributes of particules from..upto-1 by the mask; the changes
// are added to *pChanged when given. 0 or -1.
int docChangeParticuleAttributes(PropertyMask* pChanged, DocBuffer* bd, DocTreeItem* paraBi,
                                 int from, int upto, const TextAttribute* ta,
                                 const PropertyMask* mask);

// A border draws unless its style is none.
int docBorderIsVisible(const BorderProperties* bp);
// The colour a shading without a pattern fills with: the background mixed
// with the foreground by the level. 1 with the colour, 0 when it fills
// nothing (or with white); -1 for a hatched shading, which has none.
int docShadingSolidColor(RGBColor* rgb, const ShadingProperties* sp, const DocBuffer* bd);

// Masked updates: each property the mask selects is copied, and its bit is
// set in *pChanged (when given) when the value differed. A colour map
// (NULL: none) renumbers the colours of the source.
int docBorderPropertiesDiffer(const BorderProperties* to, const BorderProperties* from,
                              const int* colorMap);
void docBorderPropertiesCopy(BorderProperties* to, const BorderProperties* from,
                             const int* colorMap);
void docShadingUpdate(PropertyMask* pChanged, ShadingProperties* to, const PropertyMask* mask,
                      const ShadingProperties* from, const int* colorMap);
void docCellPropertiesUpdate(PropertyMask* pChanged, CellProperties* to, const PropertyMask* mask,
                             const CellProperties* from, const int* colorMap);
void docCellPropertiesCopy(CellProperties* to, const CellProperties* from, const int* colorMap);
// Inserts a copy of a cell at index (-1: after the last); 0 or -1.
int docRowPropertiesInsertCell(RowProperties* rp, int index, const CellProperties* cp,
                               const int* colorMap);
int docRowPropertiesUpdate(PropertyMask* pChanged, RowProperties* to, const PropertyMask* mask,
                           const RowProperties* from, const int* colorMap);
int docRowPropertiesCopy(RowProperties* to, const RowProperties* from, const int* colorMap);

// Sections.
// The section's page and settings from the document's defaults.
void docSectPropertiesFromDocument(SectProperties* sp, const DocumentProperties* dp);
// Everything of a section's properties; 0.
int sectPropertiesCopy(SectProperties* to, const SectProperties* from);
void docShadingInit(ShadingProperties* sp);
void docBorderPropertiesInit(BorderProperties* bp);

// Tree walking and order.
DocTreeItem* docItemAfter(DocTreeItem* bi, int level);
DocTreeItem* docItemBefore(DocTreeItem* bi, int level);
DocTreeItem* docParagraphBefore(DocTreeItem* bi);
// The first (last) place under an item; -1 when no paragraph is reached.
int docItemStartPosition(DocumentPosition* dp, DocTreeItem* bi);
int docItemEndPosition(DocumentPosition* dp, DocTreeItem* bi);
// -1, 0 or 1.
int docItemOrder(const DocTreeItem* bi1, const DocTreeItem* bi2);
int docPositionOrder(const DocumentPosition* dp1, const DocumentPosition* dp2);
// The nearest section at or above the item, or NULL.
DocTreeItem* docItemSection(DocTreeItem* bi);
// The nearest row above the item, or NULL.
DocTreeItem* docItemRow(DocTreeItem* bi);
// Splits the item at child n (and its ancestors up to the given level): the
// first n children move into a new item before it. 0 or -1.
int docItemSplit(DocTreeItem** pNewBi, DocTreeItem** pOldBi, DocTreeItem* bi, int n, int level);
void docItemSetTreeKind(DocTreeItem* bi, int kind);
// The lines of an item on a page and column: 0 with the position, the line
// and the particule; 1 when nothing of the item is there; -1 on failure.
int docFirstLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocTreeItem* bi, int page,
                       int column);
int docLastLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocTreeItem* bi, int page,
                      int column);
// docFirstLineOnPage over the body of a document.
int docBodyFirstLineOnPage(DocumentPosition* dp, int* pLine, int* pPart, DocBuffer* bd, int page,
                           int column);

// Scopes and selections.
int docItemTreeScope(TreeScope* ss, const DocTreeItem* bi);
int treeScopeSameAsItem(const TreeScope* ss, const DocTreeItem* bi);
void docSetIBarSelection(DocSelection* ds, const DocumentPosition* dp);
void docSetRangeSelection(DocSelection* ds, const DocumentPosition* begin,
                          const DocumentPosition* end, int direction, int col0, int col1);

// External items reached through the tree.
ExternalItem* docSectExternalItem(DocTreeItem* sectBi, int which);
ExternalItem* docNoteSeparatorItem(DocBuffer* bd, int which);
int docScopeExternalItem(ExternalItem** pEi, DocTreeItem** pRoot, DocTreeItem** pBodySect,
                         DocBuffer* bd, const TreeScope* ss);
int docItemExternalItem(ExternalItem** pEi, DocTreeItem** pBodySect, DocBuffer* bd,
                        DocTreeItem* bi);
// The header (footer) a section shows on a page: its kind, and the item.
int docHeaderForPage(ExternalItem** pEi, int* pIsBlank, DocTreeItem* sectBi, int page,
                     const DocumentProperties* dp);
int docFooterForPage(ExternalItem** pEi, int* pIsBlank, DocTreeItem* sectBi, int page,
                     const DocumentProperties* dp);
void docHeaderFooterIsBlank(int* pIsBlank, const ExternalItem* ei);
int docSectHeaderFooterFirstPage(int* pReached, DocTreeItem* sectBi, int which,
                                 const DocumentProperties* dp);

// Notes.
void noteInit(DocNote* dn, int autoNumber, int sectNr, int paraNr, int stroff);
int docFindNoteIndex(const DocBuffer* bd, int stroff, int paraNr, int* pFound);
// The notes that a body section refers to lie in [*pFrom, *pPast) of the
// note array, among records not in use; sectNr -1: the whole array.
void docSectionNotes(int* pFrom, int* pPast, const DocBuffer* bd, int sectNr);
int docParagraphNote(DocNote** pDn, DocBuffer* bd, DocTreeItem* paraBi, int stroff);
int docPageFirstNote(DocNote** pDn, DocBuffer* bd, int page, int kind);
int docSectFirstNote(DocNote** pDn, DocBuffer* bd, int sectNr, int kind);
int docDocumentFirstNote(DocNote** pDn, DocBuffer* bd, int kind);
int docRenumberNotes(int* pChanged, DocBuffer* bd);
int docMakeNoteSeparator(DocBuffer* bd, int kind);
// A note record for a reference at (paragraph, offset) of the body, in its
// place in the note array: the note's index, or -1.
int docInsertNote(DocNote** pDn, DocBuffer* bd, DocTreeItem* paraBi, int stroff, int autoNumber);
// Forgets the note that a particule of a body paragraph refers to; 0 or -1.
int docDeleteNote(DocBuffer* bd, DocTreeItem* paraBi, const ParaParticule* tp);
// A new root section for a tree beside the body, of the scope's kind; NULL on failure.
DocTreeItem* externalItemMake(DocBuffer* bd, const TreeScope* ss, const SectProperties* sp);
// Gives an external item a new tree of one empty paragraph: that paragraph,
// or NULL. Headers and footers name the body section at or above bi; notes
// and separators the note index.
DocTreeItem* docExternalItemMakeParagraph(DocBuffer* bd, ExternalItem* ei, DocTreeItem* bi,
                                          int textAttrNr, int noteIndex, int kind);

// Lines of a paragraph.
TextLine* docParaInsertLine(DocTreeItem* paraBi, int index);
// Particules.
int docFindParticuleOfPosition(int* pPart, const DocTreeItem* paraBi, int stroff, int preferNext);
// The particule made is zeroed but for what the call gives; NULL on failure.
ParaParticule* docInsertParticule(DocTreeItem* paraBi, int index, int stroff, int strlen,
                                  int kind, int textAttrNr);
void docDeleteParticules(DocTreeItem* paraBi, int first, int count);
void docShiftParticuleOffsets(DocBuffer* bd, DocTreeItem* paraBi, int from, int upto, int shift);
// Cuts the bytes into word particules, overwriting `reuse` particules from
// `index`; the number of particules written, or -1.
int docRedivideStringInParticules(DocTreeItem* paraBi, int stroff, int len, int index, int reuse,
                                  int textAttrNr);
int docParaStringReplace(int* pShift, DocTreeItem* paraBi, int from, int upto, const char* bytes,
                         int n);
// Room for n more bytes of text; 0 or -1 (the text stays as it was).
int docParaStringReserve(DocTreeItem* paraBi, int n);
// n empty text particules at index (-1: the end): the first, or NULL.
ParaParticule* docParaMakeParticules(DocTreeItem* paraBi, int index, int n);
// Appends text as one particule per word (a word with the spaces after it),
// each byte through the byte map when one is given; 0 or -1.
int docSaveParticules(DocBuffer* bd, DocTreeItem* paraBi, const TextAttribute* ta,
                      const unsigned char* byteMap, const char* bytes, int n);
// A one-byte particule of a kind (a tab, a break, a note ...) at the end of
// the paragraph, or at its start, moving all that follows on; 0 or -1.
int docSaveSpecialParticule(DocBuffer* bd, DocTreeItem* paraBi, int atStart,
                            const TextAttribute* ta, int kind);

// Tables.
int rowPropertiesAlike(const RowProperties* rp1, const RowProperties* rp2);
// Sets the first, past and header rows of every row of a section.
void docSectMarkTableRows(DocTreeItem* sectBi);
void docCellRowColumnSpan(int* pRowSpan, int* pColSpan, const DocTreeItem* rowBi, int col);
// The border between a cell and the cell above: the bottom border of the cell
// above when that draws (*pFromAbove 1), else the cell's own top border; the
// row's own top border for a row after its table's first when asked (the row
// starts a page).
void docCellUpperBorder(const BorderProperties** pBp, int* pFromAbove, const DocTreeItem* rowBi,
                        int col, int useRowBorder);
// The border between a cell and the cell below: the cell's own bottom border
// (*pBelowDraws 1 when it draws nothing and the top border of the cell below
// does); the row's own bottom border for a row before its table's last when
// asked (the table goes on on the next page).
void docCellLowerBorder(const BorderProperties** pBp, int* pBelowDraws, const DocTreeItem* rowBi,
                        int col, int useRowBorder);
// A paragraph's number in its tree from the counts docTreeCountParagraphs set.
int docParagraphNumberFromCounts(const DocTreeItem* paraBi);
