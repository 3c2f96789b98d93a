#include "construction/search/grid_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// Whether point w lies in all the half-planes.
bool within_all(const Point& w, const Point* from, const Point* to, const int64_t* side,
                const bool* strict, size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const int64_t s = side[k] * orient(from[k], to[k], w);
        if (strict[k] ? s <= 0 : s < 0) return false;
    }
    return true;
}

// Up to six random half-planes, strict and closed, each through two grid
// points from x0..x1 by y0..y1 (the other way round when swapped).
struct RandomPlanes {
    size_t count = 0;
    Point from[6], to[6];
    int64_t side[6];
    bool strict[6];
    LineHalfPlane planes[6];
};

uint32_t pick_state = 0;

int32_t pick(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng_step(pick_state) % static_cast<uint32_t>(hi - lo + 1));
}

// Random distinct points on along x across cells of a few rows (or columns),
// after one hull vertex off them.
PolygonMesh random_line_points(bool columns, int32_t along, int32_t across) {
    PolygonMesh shape;
    shape.vertex.push_back(Point{-100, -100});
    shape.first_pending = 1;
    std::vector<uint8_t> taken(static_cast<size_t>(along * across), 0);
    for (int k = pick(1, along * across); k > 0; --k) {
        const auto cell = static_cast<size_t>(pick(0, along * across - 1));
        if (taken[cell] != 0) continue;
        taken[cell] = 1;
        const int32_t u = static_cast<int32_t>(cell) % along;
        const int32_t v = static_cast<int32_t>(cell) / along;
        shape.vertex.push_back(columns ? Point{v, u} : Point{u, v});
    }
    return shape;
}

RandomPlanes random_planes(const GridLines& lines, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                           bool swapped) {
    RandomPlanes h;
    h.count = static_cast<size_t>(pick(1, 6));
    for (size_t k = 0; k < h.count; ++k) {
        h.from[k] = Point{pick(x0, x1), pick(y0, y1)};
        h.to[k] = Point{pick(x0, x1), pick(y0, y1)};
        if (swapped) std::swap(h.from[k].x, h.from[k].y), std::swap(h.to[k].x, h.to[k].y);
        if (h.from[k].x == h.to[k].x && h.from[k].y == h.to[k].y) h.to[k].x += 1;
        h.side[k] = pick(0, 1) == 0 ? 1 : -1;
        h.strict[k] = pick(0, 3) != 0;
        h.planes[k] = line_half_plane(lines, h.from[k], h.to[k], h.side[k], h.strict[k]);
    }
    return h;
}

// Random half-planes through grid points of a small box filled with pending
// points and beyond it, strict and closed, on rows and on columns, against
// the point by point answer: slivers between lines, lines touched at a
// corner, parallel sides.
TEST(GridLines, NoPendingPointWithinAgreesWithEveryPoint) {
    pick_state = 7;
    for (int round = 0; round < 20000; ++round) {
        const bool columns = round % 2 == 1;
        const int32_t lo_u = pick(-3, 0), hi_u = lo_u + pick(3, 12);
        const int32_t lo_v = pick(-2, 1), hi_v = lo_v + pick(0, 2);
        PolygonMesh shape;
        shape.vertex.push_back(Point{-100, -100});
        shape.first_pending = 1;
        for (int32_t v = lo_v; v <= hi_v; ++v) {
            for (int32_t u = lo_u; u <= hi_u; ++u) {
                shape.vertex.push_back(columns ? Point{v, u} : Point{u, v});
            }
        }
        GridLines lines = grid_lines_of(shape);
        ASSERT_TRUE(lines.few);
        ASSERT_EQ(lines.transposed, columns);
        const RandomPlanes h = random_planes(lines, -6, 14, -6, 6, columns);
        bool holds = false;
        for (size_t k = 1; k < shape.vertex.size(); ++k)
            holds = holds || within_all(shape.vertex[k], h.from, h.to, h.side, h.strict, h.count);
        ASSERT_EQ(no_pending_point_within(lines, h.planes, h.count), !holds) << "round " << round;
    }
}

// The pending points' own test: random points on a few rows or columns
// (one hull vertex before them), some of them taken out, and random
// half-planes, against the points still in.
TEST(GridLines, NoPendingPointWithinAgreesWithThePointsLeft) {
    pick_state = 11;
    for (int round = 0; round < 3000; ++round) {
        const bool columns = round % 2 == 1;
        const int32_t along = pick(1, 30), across = pick(1, 4);
        PolygonMesh shape = random_line_points(columns, along, across);
        GridLines lines = grid_lines_of(shape);
        ASSERT_TRUE(lines.few);
        std::vector<Point> left;
        for (size_t k = 1; k < shape.vertex.size(); ++k) {
            if (pick(0, 2) == 0) {
                remove_pending_point(lines, shape.vertex[k]);
            } else {
                left.push_back(shape.vertex[k]);
            }
        }
        for (int query = 0; query < 8; ++query) {
            const RandomPlanes h = random_planes(lines, -4, 34, -4, 6, columns);
            bool holds = false;
            for (const Point& w : left)
                holds = holds || within_all(w, h.from, h.to, h.side, h.strict, h.count);
            ASSERT_EQ(no_pending_point_within(lines, h.planes, h.count), !holds)
                << "round " << round << " query " << query;
        }
    }
}

// The record of changes: random vertices on a few rows or columns (and one
// off them) noted as changed in random insertions, against the last change
// of each vertex; the ends of the span count, and points on two lines, or
// off the lines, never pass.
TEST(GridLines, UnchangedSinceAgreesWithTheLastChangeOfEachVertex) {
    pick_state = 13;
    for (int round = 0; round < 2000; ++round) {
        const bool columns = round % 2 == 1;
        const int32_t along = pick(1, 30), across = pick(1, 4);
        PolygonMesh shape = random_line_points(columns, along, across);
        GridLines lines = grid_lines_of(shape);
        ASSERT_TRUE(lines.few);
        // Points that run farther across than along make columns of rows.
        if (lines.transposed != columns) continue;
        std::vector<uint32_t> last_change(shape.vertex.size(), 0);
        for (uint32_t insertion = 1; insertion <= 6; ++insertion) {
            std::vector<uint32_t> one, other;
            for (uint32_t v = 0; v < shape.vertex.size(); ++v) {
                if (pick(0, 5) != 0) continue;
                (pick(0, 1) == 0 ? one : other).push_back(v);
                last_change[v] = insertion;
            }
            note_changed_vertices(lines, one, other);
            for (int query = 0; query < 6; ++query) {
                const uint32_t since =
                    static_cast<uint32_t>(pick(0, static_cast<int32_t>(insertion)));
                const Point from{pick(-1, columns ? 4 : 31), pick(-1, columns ? 31 : 4)};
                Point to{pick(-1, columns ? 4 : 31), pick(-1, columns ? 31 : 4)};
                if (pick(0, 1) == 0) (columns ? to.x : to.y) = columns ? from.x : from.y;
                const int32_t line = columns ? from.x : from.y;
                bool want =
                    line == (columns ? to.x : to.y) && line >= lines.lo_v && line <= lines.hi_v;
                const int32_t lo = columns ? std::min(from.y, to.y) : std::min(from.x, to.x);
                const int32_t hi = columns ? std::max(from.y, to.y) : std::max(from.x, to.x);
                for (uint32_t v = 0; want && v < shape.vertex.size(); ++v) {
                    const Point& w = shape.vertex[v];
                    const int32_t w_line = columns ? w.x : w.y, w_u = columns ? w.y : w.x;
                    if (w_line == line && w_u >= lo && w_u <= hi && last_change[v] > since) {
                        want = false;
                    }
                }
                ASSERT_EQ(unchanged_since(lines, from, to, since), want)
                    << "round " << round << " insertion " << insertion << " query " << query;
            }
        }
    }
}

}  // namespace
}  // namespace gridpoly
