/*
 * Computes with rectangles and affine transforms and sets the default page. Results are built in a
 * local value before they are stored, so the target may be one of the operands.
 */
#include "appUtil/utilGeometry.h"

#include <algorithm>
#include <cmath>

void rectZero(Rect* r)
{
    *r = Rect{0, 0, 0, 0};
}

void rectNormalize(Rect* to, const Rect* from)
{
    Rect r = {std::min(from->rectX0, from->rectX1), std::min(from->rectY0, from->rectY1),
              std::max(from->rectX0, from->rectX1), std::max(from->rectY0, from->rectY1)};
    *to = r;
}

// Both rectangles must be normalized, since only the 0 corners are compared for the minimum and
// the 1 corners for the maximum.
void rectUnion(Rect* to, const Rect* a, const Rect* b)
{
    Rect r = {std::min(a->rectX0, b->rectX0), std::min(a->rectY0, b->rectY0),
              std::max(a->rectX1, b->rectX1), std::max(a->rectY1, b->rectY1)};
    *to = r;
}

int rectIntersect(Rect* to, const Rect* a, const Rect* b)
{
    // Rectangles that merely touch do intersect: 0 to 10 and 10 to 20 share 10 to 10. Without
    // overlap the target stays untouched.
    if (b->rectX0 > a->rectX1 || a->rectX0 > b->rectX1 || b->rectY0 > a->rectY1 ||
        a->rectY0 > b->rectY1)
        return 0;
    if (to)
    {
        Rect r = {std::max(a->rectX0, b->rectX0), std::max(a->rectY0, b->rectY0),
                  std::min(a->rectX1, b->rectX1), std::min(a->rectY1, b->rectY1)};
        *to = r;
    }
    return 1;
}

void affineZero(AffineTransform* at)
{
    *at = AffineTransform{0, 0, 0, 0, 0, 0};
}

void affineIdentity(AffineTransform* at)
{
    *at = AffineTransform{1, 0, 0, 1, 0, 0};
}

void affineRotation(AffineTransform* at, double a)
{
    *at = AffineTransform{cos(a), sin(a), -sin(a), cos(a), 0, 0};
}

void affineTranslation(AffineTransform* at, double x, double y)
{
    *at = AffineTransform{1, 0, 0, 1, x, y};
}

void affineScale(AffineTransform* at, double sx, double sy)
{
    *at = AffineTransform{sx, 0, 0, sy, 0, 0};
}

void affineRotationTowards(AffineTransform* at, double y, double x)
{
    affineRotation(at, atan2(y, x));
}

// The result applies b first and then a. With a scaling by 2 and b moving x by 3, atX0 is 6 and x
// = 1 goes to 8.
void affineCompose(AffineTransform* result, const AffineTransform* a, const AffineTransform* b)
{
    AffineTransform r;
    r.atXX = a->atXX * b->atXX + a->atYX * b->atXY;
    r.atXY = a->atXY * b->atXX + a->atYY * b->atXY;
    r.atYX = a->atXX * b->atYX + a->atYX * b->atYY;
    r.atYY = a->atXY * b->atYX + a->atYY * b->atYY;
    r.atX0 = a->atXX * b->atX0 + a->atYX * b->atY0 + a->atX0;
    r.atY0 = a->atXY * b->atX0 + a->atYY * b->atY0 + a->atY0;
    *result = r;
}

void pageGeometryInit(PageGeometry* dg)
{
    *dg = PageGeometry{12240, 15840, 1800, 1440, 1800, 1440, 720, 720, 0};
}
