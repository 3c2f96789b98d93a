#include "construction/holes/triangle_points.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "construction/core/predicates.h"

namespace gridpoly {

namespace {

int64_t floor_divide(int64_t numerator, int64_t denominator) {
    int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

uint64_t lattice_steps(const Point& p, const Point& q) {
    return std::gcd(static_cast<uint64_t>(std::abs(int64_t{q.x} - p.x)),
                    static_cast<uint64_t>(std::abs(int64_t{q.y} - p.y)));
}

// The x range of row y strictly left of the directed side p -> q (the inside
// of a counter-clockwise triangle): narrows [low, high].
void narrow_by_side(const Point& p, const Point& q, int64_t y, int64_t& low, int64_t& high) {
    const int64_t dx = int64_t{q.x} - p.x;
    const int64_t dy = int64_t{q.y} - p.y;
    // Inside: dy * (x - p.x) < dx * (y - p.y).
    const int64_t rhs = dx * (y - p.y);
    if (dy > 0) {
        high = std::min(high, p.x + floor_divide(rhs - 1, dy));
    } else if (dy < 0) {
        low = std::max(low, p.x + floor_divide(rhs, dy) + 1);
    } else if (rhs <= 0) {
        high = low - 1;  // the row lies on or beyond a level side
    }
}

}  // namespace

uint64_t interior_grid_points(const Point& a, const Point& b, const Point& c) {
    const int64_t twice_area = std::abs(int64_t{orient(a, b, c)});
    if (twice_area == 0) return 0;
    const auto boundary =
        static_cast<int64_t>(lattice_steps(a, b) + lattice_steps(b, c) + lattice_steps(c, a));
    return static_cast<uint64_t>((twice_area - boundary + 2) / 2);
}

void lay_out_rows(const Point& a, const Point& b, const Point& c, TriangleRows& rows) {
    const int32_t bottom = std::min({a.y, b.y, c.y});
    const int32_t top = std::max({a.y, b.y, c.y});
    const int64_t x_low = std::min({a.x, b.x, c.x});
    const int64_t x_high = std::max({a.x, b.x, c.x});
    rows.row.clear();
    rows.left.clear();
    rows.start.assign(1, 0);
    for (int64_t y = int64_t{bottom} + 1; y < top; ++y) {
        int64_t low = x_low;
        int64_t high = x_high;
        narrow_by_side(a, b, y, low, high);
        narrow_by_side(b, c, y, low, high);
        narrow_by_side(c, a, y, low, high);
        if (high < low) continue;
        rows.row.push_back(static_cast<int32_t>(y));
        rows.left.push_back(static_cast<int32_t>(low));
        rows.start.push_back(rows.start.back() + static_cast<uint64_t>(high - low + 1));
    }
}

Point interior_point(const TriangleRows& rows, uint64_t index) {
    // The last row whose start is at most index.
    const auto after = std::upper_bound(rows.start.begin(), rows.start.end(), index);
    const auto r = static_cast<size_t>(after - rows.start.begin()) - 1;
    return Point{rows.left[r] + static_cast<int32_t>(index - rows.start[r]), rows.row[r]};
}

bool interior_on_one_line(const TriangleRows& rows) {
    const size_t count = rows.row.size();
    if (rows.start.back() < 3 || count == 1) return true;
    // Several rows: on one line only when each holds a single point and
    // those points line up.
    for (size_t r = 0; r < count; ++r) {
        if (rows.start[r + 1] - rows.start[r] > 1) return false;
    }
    const Point first{rows.left[0], rows.row[0]};
    const Point second{rows.left[1], rows.row[1]};
    for (size_t r = 2; r < count; ++r) {
        if (orient(first, second, Point{rows.left[r], rows.row[r]}) != 0) return false;
    }
    return true;
}

}  // namespace gridpoly
