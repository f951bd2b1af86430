// Floating shapes anchored in the lines of paragraphs.
#pragma once

#include "docLayout/docLayout.h"

struct DocShape;

// The top and bottom of a shape on the page of the line that anchors it; a
// shape is never placed above the top of its page.
void docShapeVerticalPosition(int* top, int* bottom, const DocShape* ds, const DocTreeItem* para,
                              const PagePosition* linePosition, const ParaGeometry* pg);
// The shape's rectangle in twips; x is where its anchoring character stands.
void docShapePosition(Rect* rect, const DocShape* ds, const DocTreeItem* para,
                      const PagePosition* linePosition, const ParaGeometry* pg, int x);
// The size of a shape's rectangle.
int docShapeWidth(const DocShape* ds);
int docShapeHeight(const DocShape* ds);
// Where a shape that stands in its line (dsInLine) is drawn: on the line's
// baseline from x.
void docShapeInLinePosition(Rect* rect, const DocShape* ds, const TextLine* tl, int x);
// The shape a particule anchors, or NULL.
const DocShape* docParticuleShape(const DocTreeItem* para, int part);
// The lowest bottom of the shapes that move with a line, or 0.
int docLayoutLineShapesBottom(const TextLine* tl, const DocTreeItem* para, const ParaGeometry* pg);
// The geometry of a line that starts at lp: narrowed beside the shapes of the
// paragraph that text wraps around (square or tight), on the side away from
// the shape. Returns 1 when it narrowed anything.
int docLayoutWrapAroundShapes(ParaGeometry* narrowed, const DocTreeItem* para,
                              const PagePosition* lp, const ParaGeometry* pg);
