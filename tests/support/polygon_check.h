#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "construction/core/point.h"

namespace gridpoly::testing {

// Brute-force checks written independently of the construction: 64-bit
// arithmetic, every pair of edges.

// Twice the signed area (shoelace sum); negative for clockwise with y up.
int64_t doubled_area(const std::vector<Point>& polygon);

// Empty when the closed polygon is simple: no two non-adjacent edges meet and
// adjacent edges meet only at their shared vertex. Otherwise a description of
// the first fault found.
std::string simplicity_fault(const std::vector<Point>& polygon);

// 1 when q lies strictly inside the simple polygon, 0 on the boundary, -1
// outside.
int point_location(const std::vector<Point>& polygon, const Point& q);

// 1 when all points lie on one line (at least two points, the first two
// distinct), else 0.
bool all_collinear(const std::vector<Point>& points);

// Empty when polygon, a run's output in array order, is what a run drawing
// `drawn` may give: simple, clockwise with y up, polygon[0] on the lowest
// row, every vertex a drawn point, and every drawn point that is not a vertex
// strictly inside. Otherwise a description of the first fault found.
std::string construction_fault(const std::vector<Point>& polygon, const std::vector<Point>& drawn);

}  // namespace gridpoly::testing
