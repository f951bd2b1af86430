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

// Tree kinds.
#define DOCinBODY 1
#define DOCinFOOTNOTE 10
#define DOCinENDNOTE 11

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

struct ParaParticule
{
    int32_t tpStroff; // byte offset of the run in the paragraph's text (UTF-8)
    int32_t tpStrlen;
    int32_t tpKind;
    int32_t tpTextAttrNr; // store number plus textAttributeNumberOffset
    int32_t tpObjectNumber; // objects: index in the paragraph; fields: index in the field list
};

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
    int ppLeftIndentTwips;
    int ppFirstIndentTwips;
    int ppSpaceBeforeTwips;
    int ppSpaceAfterTwips;
    int ppListOverride;
    int ppListLevel;
    int ppStyle;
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

struct DocNote
{
    int dnIsEndnote;
    DocTreeItem* dnRoot; // a SECT root of the note's text
    int dnReferenced;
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
    // Paragraphs
    std::string biParaString; // UTF-8
    std::vector<ParaParticule> biParaParticules;
    std::vector<InsertedObject> biParaObjects;
    ParaProperties biParaProperties;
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

struct DocBuffer
{
    TextAttributeStore bdTextAttributeList;
    DocTreeItem bdItem;
    DocumentProperties bdProperties;
    std::vector<DocField> bdFields;
    std::vector<DocNote> bdNotes;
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

// A border draws unless its style is none.
int docBorderIsVisible(const BorderProperties* bp);
// The solid background colour of a shading: 1 with the colour, 0 when none.
int docShadingSolidColor(RGBColor* rgb, const ShadingProperties* sp, const DocBuffer* bd);
