// Floating shapes anchored in the lines of paragraphs.
#pragma once

#include "docLayout/docLayout.h"

#include <vector>

struct DocShape;

// The top and bottom of a shape on the page of the line that anchors it; a
// shape is never placed above the top of its page.
void docShapeVerticalPosition(int* top, int* bottom, const DocShape* ds, const DocTreeItem* para,
                              const PagePosition* linePosition, const ParaGeometry* pg);
// The shape's rectangle in twips; x is where its anchoring character stands.
void docShapePosition(Rect* rect, const DocShape* ds, const DocTreeItem* para,
                      const PagePosition* linePosition, const ParaGeometry* pg, int x);
// A shape's edge in twips, kept within a quarter of the integer range so
// that sums of edges and sizes cannot overflow: shapes may give any 32-bit
// place, and what lies that far out is off the sheet anyway.
int docShapeFarOut(double twips);
// The size of a shape's rectangle.
int docShapeWidth(const DocShape* ds);
int docShapeHeight(const DocShape* ds);
// Where a shape that stands in its line (dsInLine) is drawn: on the line's
// baseline from x.
void docShapeInLinePosition(Rect* rect, const DocShape* ds, const TextLine* tl, int x);
// Where the text of a text box stands in its (normalised) rectangle: inside
// its inner margins (EMU in its properties, their defaults when it gives
// none), never less than nothing wide or high.
void docShapeTextRect(Rect* inner, const DocShape* ds, const Rect* box);
// The shape a particule anchors, or NULL.
const DocShape* docParticuleShape(const DocTreeItem* para, int part);
// The lowest bottom of the shapes that move with a line, or 0.
int docLayoutLineShapesBottom(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg);
// The geometry of a line that starts with particule part at *lp beside the shapes that text
// keeps clear of (those of the paragraph and those anchored earlier in the
// column): narrowed on the side away from a shape, or with a hole where
// the text takes both sides; *lp moves below a shape that leaves the line
// no side (top and bottom wrapping). Returns 1 when it changed anything.
int docLayoutWrapAroundShapes(ParaGeometry* narrowed, const DocTreeItem* para, int part,
                              PagePosition* lp, const ParaGeometry* pg);
// When a shape placed from the page, anchored in child i of a body section
// and not in seen yet, stands beside lines of the paragraphs before child i
// in its column: the first child to lay out again, so that those lines keep
// clear of it (the shape goes into seen: each shape sends the layout back
// once at most). Else -1.
int docLayoutPageShapeRestart(DocTreeItem* sectBi, int i, DocBuffer* bd,
                              std::vector<const DocShape*>* seen);
