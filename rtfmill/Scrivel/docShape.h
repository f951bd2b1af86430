// Drawing shapes: a shape's rectangle and anchor, its drawing properties (one
// slot per shape property name, starting from the drawing defaults), its
// child shapes when it is a group, its vertices, the picture it shows and the
// text of a text box as a tree of its own.
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/utilGeometry.h"

#include <cstdint>
#include <vector>

// Shape types of our own beside the published drawing shape types (0 to 202).
#define SHPtyFREEFORM_OR_NON_AUTOSHAPE 0
#define SHPtyRECTANGLE 1
#define SHPtyPICTURE_FRAME 75
#define SHPtyTEXT_BOX 202
#define SHPtyUNKNOWN 203
#define SHPtyGROUP 204
#define SHPtyPICPROP 205

// Shapes and the elements of a shape's arrays taken from a document never
// exceed these; more fail the read.
#define DOC_MAX_SHAPES 10000
#define DOC_MAX_SHAPE_ARRAY 100000

// What a shape property row reads (the property's class), and how its value
// is kept.
enum ShapePropertyClass
{
    SHPpcNUMBERS, SHPpcSTRING, SHPpcPICTURE, SHPpcPOSITION, SHPpcOBJECT, SHPpcTEXT, SHPpcLINE,
    SHPpcCOLOR, SHPpcLOCK, SHPpcFILL, SHPpcGEOMETRY, SHPpcGROUP, SHPpcSHADOW, SHPpcCONNECTOR,
    SHPpcOTHER,
};

enum ShapeValueKind
{
    SHPvkINT, // a signed number (sizes, positions, angles, 16.16 fractions)
    SHPvkBYTE, // kinds, styles and arrow settings: the low 8 bits
    SHPvkFLAG, // 1 when the number is not 0
    SHPvkCOLOR, // a packed colour: red in the lowest byte, then green, then blue
    SHPvkARRAY, // "size;count;elements"
    SHPvkSTRING, // skipped
    SHPvkPICTURE, // a {\pict} group
    SHPvkDROPPED, // read and dropped
};

struct ShapePropertyWord
{
    char spwName[27]; // in the row: the table needs no relocating at start
    int spwClass;
    int spwKind;
    int32_t spwDefault;
};

#define SHP_PROPERTY_COUNT 468

// The rows in table order; a property's number is its row.
extern const ShapePropertyWord docRtfShapePropertyWords[SHP_PROPERTY_COUNT];

// The number of a shape property name (exact, case-sensitive), or -1.
int docRtfLookupShapeProperty(const char* name);
// 0 when the hash finds every row at its own place, else -1.
int docRtfCheckShapeHash();

struct ShapePoint
{
    int32_t x, y;
};

struct DocShape
{
    // The rectangle in twips, relative to the anchor.
    int32_t dsLeft, dsTop, dsRight, dsBottom;
    int32_t dsShapeId; // shplid
    int32_t dsZ; // stacking order
    int dsHorizontalRef; // 0 margin, 1 page, 2 column, 4 ignore
    int dsVerticalRef; // 0 margin, 1 page, 2 paragraph, 4 ignore
    int dsWrap, dsWrapSide;
    int dsBelowText, dsInHeader, dsLockAnchor;
    int dsIsChildShape;
    int dsInLine; // stands in its line like a character (the result of a SHAPE field)
    int dsShapeType;
    int32_t dsProperties[SHP_PROPERTY_COUNT]; // by property number
    std::vector<ShapePoint> dsVertices;
    std::vector<ShapePoint> dsWrapPolygon;
    std::vector<int32_t> dsSegmentInfo;
    std::vector<DocShape*> dsChildren; // owned
    DocTreeItem* dsText; // a SECT root of kind DOCinSHPTXT, owned, or NULL
    int dsHasPicture;
    InsertedObject dsPicture;
};

// A shape with every default and the type given; NULL when out of memory.
// With a parent it becomes the parent's last child.
DocShape* docShapeNewChild(DocShape* parent, int shapeType);
void docShapeFree(DocShape* ds);
// The root of every tree of a document: the body, each section's headers and
// footers, the notes, the note separators, then the texts of the shapes
// anchored anywhere in them. Throws std::bad_alloc.
void docCollectDocumentTrees(std::vector<DocTreeItem*>* roots, DocBuffer* bd);

// The value of a property by name; the default for a name found in no row is 0.
int32_t docShapeGetProperty(const DocShape* ds, const char* name);
// A colour property as red, green and blue.
RGBColor docShapeGetColor(const DocShape* ds, const char* name);
// Whether the shape is flipped; a child also through its group's flags.
int docShapeIsFlippedH(const DocShape* ds);
int docShapeIsFlippedV(const DocShape* ds);
// An arrow head at one end of a line: its kind (0 none, 1 triangle, 2 stealth,
// 3 diamond, 4 oval, 5 open), width and length (0 narrow or short, 1 medium,
// 2 wide or long).
struct ShapeArrow
{
    int saArrowHead, saArrowWidth, saArrowLength;
};

// The arrow at the start (0) or the end (1) of the shape's line.
ShapeArrow docShapeGetArrow(const DocShape* ds, int atEnd);
// The arrow head's size in twips.
void docShapeArrowSize(int* length, int* stealthLength, int* halfWidth, const ShapeArrow* sa);
// How the shape is placed: its rotation, then its flips.
void docShapeAffine(AffineTransform* at, const DocShape* ds);
// The name of a shape type, "SHPty%d" for numbers without one.
const char* docShapeTypeString(int shapeType, char* scratch, int size);
