// Rectangles in twips, two-dimensional affine transforms and the page's size
// and margins.
#pragma once

// Union and intersection take corner 0 as the lower one on both axes; rectNormalize brings the
// corners into that order.
struct Rect
{
    int rectX0, rectY0, rectX1, rectY1;
};

struct AffineTransform
{
    // The first letter names the input coordinate and the second the output: atXY is what the old
    // x adds to the new y.
    double atXX, atXY, atYX, atYY, atX0, atY0;
};

// pageGeometryInit fills the fields by position, so their order must match its list.
struct PageGeometry
{
    int dgPageWideTwips;
    int dgPageHighTwips;
    int dgLeftMarginTwips;
    int dgTopMarginTwips;
    int dgRightMarginTwips;
    int dgBottomMarginTwips;
    int dgHeaderPositionTwips;
    int dgFooterPositionTwips;
    int dgGutterTwips;
};

void rectZero(Rect* r);
void rectNormalize(Rect* to, const Rect* from);
void rectUnion(Rect* to, const Rect* a, const Rect* b);
int rectIntersect(Rect* to, const Rect* a, const Rect* b);

void affineZero(AffineTransform* at);
void affineIdentity(AffineTransform* at);
void affineRotation(AffineTransform* at, double angle);
void affineTranslation(AffineTransform* at, double x, double y);
void affineScale(AffineTransform* at, double sx, double sy);
void affineRotationTowards(AffineTransform* at, double y, double x);
void affineCompose(AffineTransform* result, const AffineTransform* a, const AffineTransform* b);
// Needs the old x and y, as affineY does, so compute both before overwriting either.
inline double affineX(const AffineTransform* at, double x, double y)
{
    return x * at->atXX + y * at->atYX + at->atX0;
}
inline double affineY(const AffineTransform* at, double x, double y)
{
    return x * at->atXY + y * at->atYY + at->atY0;
}

void pageGeometryInit(PageGeometry* dg);
