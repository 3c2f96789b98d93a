#pragma once

#include <cstdint>
#include <vector>

#include "construction/core/point.h"

namespace gridpoly {

// The grid points strictly inside a triangle, numbered row by row (rows
// upward, x increasing within a row), so that a point can be drawn by its
// number. Exact: every bound is a floor of an integer quotient.

// The grid points strictly inside triangle a, b, c (any orientation; 0 when
// the corners lie on one line), by Pick's theorem: twice the area less the
// lattice points on the sides, plus 2, halved.
[[nodiscard]] uint64_t interior_grid_points(const Point& a, const Point& b, const Point& c);

// The rows of a triangle that hold interior points: row first_row + r holds
// start[r + 1] - start[r] of them, from x = left[r] on.
struct TriangleRows {
    Point a, b, c;  // counter-clockwise (y up)
    int32_t first_row = 0;
    std::vector<int32_t> left;
    std::vector<uint64_t> start;  // one more entry than left; start.back() is the count
};

// Lays out the interior rows of the counter-clockwise triangle a, b, c. May
// throw std::bad_alloc (one entry per row the triangle spans).
void lay_out_rows(const Point& a, const Point& b, const Point& c, TriangleRows& rows);

// The interior point numbered index, index < rows.start.back().
[[nodiscard]] Point interior_point(const TriangleRows& rows, uint64_t index);

}  // namespace gridpoly
