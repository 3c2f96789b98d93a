#include "construction/grid_lines.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "construction/predicates.h"
#include "construction/random_source.h"

namespace gridpoly {
namespace {

// Whether some grid point of the box lies in all the half-planes, point by
// point.
bool brute_force_holds(const GridLines& lines, const Point* from, const Point* to,
                       const int64_t* side, const bool* strict, size_t count) {
    for (int64_t v = lines.lo_v; v <= lines.hi_v; ++v) {
        for (int64_t u = lines.lo_u; u <= lines.hi_u; ++u) {
            const Point w = lines.transposed
                                ? Point{static_cast<int32_t>(v), static_cast<int32_t>(u)}
                                : Point{static_cast<int32_t>(u), static_cast<int32_t>(v)};
            bool inside = true;
            for (size_t k = 0; k < count && inside; ++k) {
                const int64_t s = side[k] * orient(from[k], to[k], w);
                inside = strict[k] ? s > 0 : s >= 0;
            }
            if (inside) return true;
        }
    }
    return false;
}

// Random half-planes through grid points of a small box and beyond it,
// strict and closed, on rows and on columns, against the point by point
// answer: slivers between lines, lines touched at a corner, parallel sides.
TEST(GridLines, NoGridPointWithinAgreesWithEveryPoint) {
    uint32_t state = 7;
    auto pick = [&state](int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng_step(state) % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int round = 0; round < 20000; ++round) {
        GridLines lines;
        lines.few = true;
        lines.transposed = round % 2 == 1;
        lines.lo_u = pick(-3, 0);
        lines.hi_u = lines.lo_u + pick(0, 12);
        lines.lo_v = pick(-2, 1);
        lines.hi_v = lines.lo_v + pick(0, 2);
        const auto count = static_cast<size_t>(pick(1, 6));
        Point from[6], to[6];
        int64_t side[6];
        bool strict[6];
        LineHalfPlane planes[6];
        for (size_t k = 0; k < count; ++k) {
            from[k] = Point{pick(-6, 14), pick(-6, 6)};
            to[k] = Point{pick(-6, 14), pick(-6, 6)};
            if (from[k].x == to[k].x && from[k].y == to[k].y) to[k].x += 1;
            side[k] = pick(0, 1) == 0 ? 1 : -1;
            strict[k] = pick(0, 3) != 0;
            planes[k] = line_half_plane(lines, from[k], to[k], side[k], strict[k]);
        }
        ASSERT_EQ(no_grid_point_within(lines, planes, count),
                  !brute_force_holds(lines, from, to, side, strict, count))
            << "round " << round;
    }
}

}  // namespace
}  // namespace gridpoly
