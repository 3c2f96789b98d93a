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

// The rows of a triangle that hold interior points, bottom to top: row r is
// y = row[r] and holds start[r + 1] - start[r] of them, from x = left[r] on.
// Only rows with points are kept, so that a tall sliver costs no more memory
// than its points.
struct TriangleRows {
    std::vector<int32_t> row;
    std::vector<int32_t> left;
    std::vector<uint64_t> start;  // one more entry than row; start.back() is the count
};

// Lays out the interior rows of the counter-clockwise triangle a, b, c, in
// time linear in the rows it spans. May throw std::bad_alloc.
void lay_out_rows(const Point& a, const Point& b, const Point& c, TriangleRows& rows);

// The interior point numbered index, index < rows.start.back().
[[nodiscard]] Point interior_point(const TriangleRows& rows, uint64_t index);

// Whether all the interior points lie on one line (also when there are
// fewer than three): then no ring can be drawn on them.
[[nodiscard]] bool interior_on_one_line(const TriangleRows& rows);

}  // namespace gridpoly
