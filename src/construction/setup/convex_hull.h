#pragma once

#include <atomic>
#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// Exchanges the values of a and b; the same point given twice keeps its value.
void swap_points(Point& a, Point& b);

// destination takes the value of source.
void copy_point(const Point& source, Point& destination);

// Copies source[0..count-1] into destination[0..count-1] in increasing order.
void copy_points(uint32_t count, const Point* source, Point* destination);

// 1 when points[0..count-1] all lie on one line (so no hull with an inside
// exists), else 0.
int32_t all_on_one_line(const Point* points, uint32_t count);

// Reorders points[0..count-1] (count >= 3, pairwise distinct): the anchor, the
// first point in array order with the smallest y, into slot 0, the others by
// decreasing angle around it (y up: 180 degrees for a point on its row to its
// left, 0 for one to its right). Points at one angle come nearest first,
// except on the smallest angle present, where they come farthest first.
// Reads cancel (when not null) every few thousand steps and returns early
// once it is set, the order then of no account.
void angular_sort(Point* points, uint32_t count, const std::atomic<bool>* cancel = nullptr);

// Graham's scan in place. On entry points[0..remaining-1] are pairwise
// distinct, at least three, and not all on one line; polygon has room for all
// of them. On return polygon[0..h-1] is the convex hull, clockwise (y up),
// polygon[0] the anchor, every point of the set on the boundary a vertex;
// points[0..remaining-1] are the other points, all strictly inside, in the
// order the scan left them; remaining has dropped by h. Returns h >= 3.
// Consumes no random values. Returns 0 once cancel (when not null, read as
// angular_sort reads it) is set, the arrays and remaining then of no account.
uint32_t convex_hull(Point* points, uint32_t& remaining, Point* polygon,
                     const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
