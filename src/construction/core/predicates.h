#pragma once

#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// Twice the signed area of triangle a, b, c: positive when a, b, c turn
// counter-clockwise (y up), that is c lies left of the directed line a->b;
// negative when clockwise; 0 when collinear, including repeated points.
// Exact for every grid of fewer than 2^30 cells: the products of the
// difference form stay below (xmax - 1) * (ymax - 1) < 2^30 in magnitude.
// Defined here so that it inlines into the insertion's inner loops.
inline int32_t orient(const Point& a, const Point& b, const Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The side of d against the circle through a, b and c, which must turn
// counter-clockwise (y up): 1 when d lies strictly inside, -1 strictly
// outside, 0 on the circle. Exact on every grid of fewer than 2^30 cells: the
// squared distances stay below 2^59 and the doubled areas below 2^31, so their
// products and their sum are formed in 128 bits. Inline for the triangulation's
// flip loops.
inline int32_t in_circle(const Point& a, const Point& b, const Point& c, const Point& d) {
    __extension__ typedef __int128 Wide;
    const int64_t adx = int64_t{a.x} - d.x, ady = int64_t{a.y} - d.y;
    const int64_t bdx = int64_t{b.x} - d.x, bdy = int64_t{b.y} - d.y;
    const int64_t cdx = int64_t{c.x} - d.x, cdy = int64_t{c.y} - d.y;
    const Wide lift_a = adx * adx + ady * ady;
    const Wide lift_b = bdx * bdx + bdy * bdy;
    const Wide lift_c = cdx * cdx + cdy * cdy;
    const Wide det = lift_a * (bdx * cdy - bdy * cdx) + lift_b * (cdx * ady - cdy * adx) +
                     lift_c * (adx * bdy - ady * bdx);
    return det > 0 ? 1 : det < 0 ? -1 : 0;
}

// 1 when segments a-b and c-d cross at a point inside both, else 0. Touching,
// a shared end, an end on the other segment and collinear segments give 0.
int32_t segments_cross(const Point& a, const Point& b, const Point& c, const Point& d);

// 1 when c lies on the closed segment a-b (a != b), both ends included, else 0.
int32_t on_segment(const Point& a, const Point& b, const Point& c);

// 1 when the closed segments a-b and c-d have at least one point in common:
// a proper crossing, an end on the other segment, a shared end or a collinear
// overlap. Parallel and collinear-but-apart segments give 0.
int32_t segments_meet(const Point& a, const Point& b, const Point& c, const Point& d);

}  // namespace gridpoly
