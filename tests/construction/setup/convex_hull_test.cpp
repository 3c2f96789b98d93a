/*
 * Runs convex_hull on hand-worked sets and on seeded random ones, and compares angular_sort with a
 * heap sort written out here. hull_of gives each result as a polygon and the points left over,
 * which the fixed cases compare with literals and check_hull_guarantees tests for convexity,
 * containment and completeness. Random sets without ties must also equal bare_hull's result, order
 * included. The random cases share one generator, so rng_seed has to come before the draws of the
 * count and the points.
 */
#include "construction/setup/convex_hull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"
#include "construction/setup/convex_hull_for_testing.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

struct Hull {
    std::vector<Point> polygon;
    std::vector<Point> pending;
};

// Takes its own copy because convex_hull rearranges the array. remaining goes in as the number of
// points and comes back as the number left at the front of points; the polygon buffer has room for
// every point becoming a vertex.
Hull hull_of(std::vector<Point> points) {
    uint32_t remaining = static_cast<uint32_t>(points.size());
    std::vector<Point> polygon(points.size());
    const uint32_t h = convex_hull(points.data(), remaining, polygon.data());
    EXPECT_EQ(h + remaining, points.size());
    polygon.resize(h);
    points.resize(remaining);
    return {polygon, points};
}

TEST(ConvexHull, ThreePoints) {
    const Hull hull = hull_of({{10, 4}, {2, 9}, {6, 1}});
    EXPECT_EQ(hull.polygon, (std::vector<Point>{{6, 1}, {2, 9}, {10, 4}}));
    EXPECT_TRUE(hull.pending.empty());
}

TEST(ConvexHull, InnerPointIsDroppedAndGathered) {
    const Hull hull = hull_of({{4, 5}, {10, 5}, {5, 0}, {5, 10}, {0, 5}});
    EXPECT_EQ(hull.polygon, (std::vector<Point>{{5, 0}, {0, 5}, {5, 10}, {10, 5}}));
    EXPECT_EQ(hull.pending, (std::vector<Point>{{4, 5}}));
}

// (5,10) lies midway between (0,10) and (10,10), so the turn there is zero, and only a turn the
// wrong way removes a vertex.
TEST(ConvexHull, PointOnAnEdgeStaysAVertex) {
    const Hull hull = hull_of({{5, 0}, {0, 10}, {5, 10}, {10, 10}});
    EXPECT_EQ(hull.polygon, (std::vector<Point>{{5, 0}, {0, 10}, {5, 10}, {10, 10}}));
    EXPECT_TRUE(hull.pending.empty());
}

// (1,1) lies just outside the line x + y = 3 through (0,3) and (3,0), and (5,5) just outside x + y
// = 9, so neither is an inner point.
TEST(ConvexHull, ConvexPositionKeepsEveryPoint) {
    const Hull hull = hull_of({{0, 3}, {3, 0}, {6, 3}, {3, 6}, {1, 1}, {5, 5}});
    EXPECT_EQ(hull.polygon.size(), 6u);
    EXPECT_TRUE(hull.pending.empty());
}

// Ties that the bare angular order cannot decide.
TEST(ConvexHull, TiesOnTheAnchorsRowAndOnRays) {
    struct Row {
        const char* name;
        std::vector<Point> points;
        std::vector<Point> polygon;
        std::vector<Point> pending;
    };
    const Row rows[] = {
        {"row of the anchor on both sides",
         {{5, 0}, {2, 0}, {8, 0}, {5, 4}},
         {{5, 0}, {2, 0}, {5, 4}, {8, 0}},
         {}},
        {"anchor first of several on the lowest row",
         {{3, 0}, {0, 0}, {1, 2}},
         {{3, 0}, {0, 0}, {1, 2}},
         {}},
        {"largest angle ray walked outward",
         {{0, 0}, {0, 2}, {0, 1}, {3, 3}},
         {{0, 0}, {0, 1}, {0, 2}, {3, 3}},
         {}},
        {"smallest angle ray walked back inward",
         {{0, 0}, {2, 2}, {1, 1}, {0, 3}},
         {{0, 0}, {0, 3}, {2, 2}, {1, 1}},
         {}},
        {"inner ray: nearer point dropped",
         {{2, 0}, {0, 4}, {4, 4}, {2, 2}, {2, 1}},
         {{2, 0}, {0, 4}, {4, 4}},
         {{2, 1}, {2, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Hull hull = hull_of(row.points);
        EXPECT_EQ(hull.polygon, row.polygon);
        // The polygon's order is compared as it stands, but these rows fix only which points are
        // pending, so both lists are sorted first.
        std::vector<Point> pending = hull.pending;
        std::vector<Point> expected = row.pending;
        auto less = [](const Point& a, const Point& b) {
            return std::pair(a.x, a.y) < std::pair(b.x, b.y);
        };
        std::sort(pending.begin(), pending.end(), less);
        std::sort(expected.begin(), expected.end(), less);
        EXPECT_EQ(pending, expected);
    }
}

TEST(AllOnOneLine, DetectsCollinearSets) {
    const std::vector<Point> line{{0, 0}, {2, 1}, {4, 2}, {8, 4}};
    // Differs from line in the last point only, so a check that stopped early would miss the bend.
    const std::vector<Point> bent{{0, 0}, {2, 1}, {4, 2}, {8, 5}};
    EXPECT_EQ(all_on_one_line(line.data(), 4), 1);
    EXPECT_EQ(all_on_one_line(bent.data(), 4), 0);
}

// The sort with the heap built from a chosen first slot, and the bare
// orient order's sort, for comparison with angular_sort.
void heap_sort_from(Point* points, uint32_t count, uint32_t first_parent) {
    uint32_t m = 0;
    // The strict comparison keeps the first of several lowest points, here and in the other anchor
    // searches of these tests.
    for (uint32_t i = 1; i < count; ++i) {
        if (points[i].y < points[m].y) m = i;
    }
    swap_points(points[0], points[m]);
    Point smallest = points[1];
    for (uint32_t i = 2; i < count; ++i) {
        // A point left of the anchor on its row has angle 180 degrees and one to the right has
        // angle 0, yet orient gives 0 for the pair. With anchor (5,0), the flags let (8,0) replace
        // (2,0) as the smallest angle.
        const bool straight_i = points[i].y == points[0].y && points[i].x < points[0].x;
        const bool straight_s = smallest.y == points[0].y && smallest.x < points[0].x;
        if (straight_s && !straight_i) smallest = points[i];
        if (!straight_s && !straight_i && orient(points[0], points[i], smallest) > 0) {
            smallest = points[i];
        }
    }
    for (uint32_t k = first_parent; k >= 1; --k) sift_down(k, points, count - 1, smallest);
    // The heap occupies slots 1 to count - 1, with the anchor fixed in slot 0. Each pass moves the
    // root, the smallest angle left, to the end, so the angles finish in falling order, which is
    // clockwise.
    for (uint32_t i = count - 1; i >= 2; --i) {
        swap_points(points[1], points[i]);
        sift_down(1, points, i - 1, smallest);
    }
}

// Moves children up into the gap and writes t once at the end. last is inclusive: k <= last / 2
// means a first child exists, and j < last that a second one does.
void bare_sift_down(uint32_t k, Point* points, uint32_t last) {
    const Point anchor = points[0];
    const Point t = points[k];
    while (k <= last / 2) {
        uint32_t j = 2 * k;
        if (j < last && orient(anchor, points[j], points[j + 1]) <= 0) ++j;
        if (orient(anchor, t, points[j]) > 0) break;
        points[k] = points[j];
        k = j;
    }
    points[k] = t;
}

// Graham's scan over the bare orient order, exactly as the untied case runs.
Hull bare_hull(std::vector<Point> points) {
    const auto count = static_cast<uint32_t>(points.size());
    uint32_t m = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (points[i].y < points[m].y) m = i;
    }
    std::swap(points[0], points[m]);
    for (uint32_t k = count / 2; k >= 1; --k) bare_sift_down(k, points.data(), count - 1);
    for (uint32_t i = count - 1; i >= 2; --i) {
        std::swap(points[1], points[i]);
        bare_sift_down(1, points.data(), i - 1);
    }
    uint32_t top = 2;
    // The loop that lowers top needs no bound: every later point lies clockwise of points[1] as
    // seen from the anchor, so the test fails at top = 1 at the latest.
    for (uint32_t j = 3; j < count; ++j) {
        while (orient(points[top], points[top - 1], points[j]) < 0) --top;
        // Puts the accepted point next to the top and a dropped one, if there is any, in its
        // place, so dropped points gather behind the hull. In the sorted set (5,0), (0,5), (4,5),
        // (5,10), (10,5), (4,5) is dropped at j = 3, moves to slot 3, then to slot 4.
        std::swap(points[j], points[top + 1]);
        ++top;
    }
    const uint32_t h = top + 1;
    Hull hull;
    hull.polygon.assign(points.begin(), points.begin() + h);
    hull.pending.assign(points.begin() + h, points.end());
    return hull;
}

bool has_tie(const std::vector<Point>& points) {
    uint32_t m = 0;
    for (uint32_t i = 1; i < points.size(); ++i) {
        if (points[i].y < points[m].y) m = i;
    }
    for (uint32_t i = 0; i < points.size(); ++i) {
        for (uint32_t j = i + 1; j < points.size(); ++j) {
            // The anchor is left out because orient is 0 for any pair containing it, which would
            // report a tie in every set.
            if (i != m && j != m && orient(points[m], points[i], points[j]) == 0) return true;
        }
    }
    return false;
}

void check_hull_guarantees(const std::vector<Point>& points, const Hull& hull) {
    // polygon[0] is the first point in array order on the lowest row.
    const Point* anchor = &points[0];
    for (const Point& p : points) {
        if (p.y < anchor->y) anchor = &p;
    }
    ASSERT_GE(hull.polygon.size(), 3u);
    EXPECT_EQ(hull.polygon[0], *anchor);
    const size_t h = hull.polygon.size();
    EXPECT_LT(testing::doubled_area(hull.polygon), 0);
    EXPECT_EQ(testing::simplicity_fault(hull.polygon), "");
    for (size_t i = 0; i < h; ++i) {
        // Adding h before subtracting keeps the unsigned index from wrapping at i = 0.
        const Point& a = hull.polygon[(i + h - 1) % h];
        const Point& b = hull.polygon[i];
        const Point& c = hull.polygon[(i + 1) % h];
        ASSERT_LE(orient(a, b, c), 0) << "reflex or folded at vertex " << i;
        // Every point of the set lies on the inner side or on the edge b-c.
        for (const Point& q : points) ASSERT_LE(orient(b, c, q), 0);
    }
    for (const Point& q : hull.pending) {
        for (size_t i = 0; i < h; ++i) {
            // Strict, unlike the checks above: a point on an edge has to be a vertex, so a pending
            // one must lie inside every edge.
            ASSERT_LT(orient(hull.polygon[i], hull.polygon[(i + 1) % h], q), 0)
                << "pending point (" << q.x << "," << q.y << ") on the boundary";
        }
    }
    // Polygon and pending together must be the input again, with no point lost, repeated or
    // changed.
    std::vector<Point> all = hull.polygon;
    all.insert(all.end(), hull.pending.begin(), hull.pending.end());
    std::vector<Point> expected = points;
    auto less = [](const Point& a, const Point& b) {
        return std::pair(a.x, a.y) < std::pair(b.x, b.y);
    };
    std::sort(all.begin(), all.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    EXPECT_EQ(all, expected);
}

TEST(ConvexHull, GuaranteesOverSeedsAndGrids) {
    struct Grid {
        int32_t xmax, ymax, max_points;
    };
    const Grid grids[] = {{2, 2, 4},   {3, 3, 9},    {4, 3, 12},    {5, 5, 25},
                          {8, 8, 64},  {16, 16, 120}, {256, 256, 200}};
    int tied = 0;
    int untied = 0;
    for (const Grid& g : grids) {
        for (uint32_t seed = 0; seed < 600; ++seed) {
            rng_seed(seed * 7919u + static_cast<uint32_t>(g.xmax));
            // Gives 3 to max_points: for the 2x2 grid the remainder is 0 or 1, so n is 3 or 4.
            const int32_t n = 3 + rng_next() % (g.max_points - 2);
            std::vector<Point> points(static_cast<size_t>(n));
            ASSERT_EQ(random_points(points.data(), n, g.xmax, g.ymax), 0);
            if (all_on_one_line(points.data(), static_cast<uint32_t>(n))) continue;
            SCOPED_TRACE(::testing::Message() << g.xmax << "x" << g.ymax << " seed " << seed);
            const Hull hull = hull_of(points);
            check_hull_guarantees(points, hull);
            // A fatal assertion in the helper leaves only the helper, so the test has to stop
            // itself.
            if (HasFatalFailure()) return;
            if (has_tie(points)) {
                ++tied;
                continue;
            }
            ++untied;
            const Hull bare = bare_hull(points);
            ASSERT_EQ(hull.polygon, bare.polygon);
            ASSERT_EQ(hull.pending, bare.pending);
        }
    }
    // Both kinds of set must really have been seen.
    EXPECT_GT(tied, 1000);
    EXPECT_GT(untied, 300);
}

TEST(AngularSort, HeapFromEitherFloorGivesTheSameOrder) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        rng_seed(seed);
        const int32_t n = 3 + rng_next() % 60;
        // The 8x8 grid crowds up to 62 points into 64 cells and so makes many ties; the 256 grid
        // makes few.
        const int32_t side = seed % 2 == 0 ? 8 : 256;
        std::vector<Point> points(static_cast<size_t>(n));
        ASSERT_EQ(random_points(points.data(), n, side, side), 0);
        std::vector<Point> a = points;
        std::vector<Point> b = points;
        const auto count = static_cast<uint32_t>(n);
        angular_sort(a.data(), count);
        // (count - 1) / 2 is the last slot with a child. For an even count it is one below count /
        // 2: with 6 points, slot 2 rather than 3, whose child would be slot 6, past the end.
        heap_sort_from(b.data(), count, (count - 1) / 2 >= 1 ? (count - 1) / 2 : 1);
        ASSERT_EQ(a, b) << "seed " << seed << " count " << count;
    }
}

}  // namespace
}  // namespace gridpoly
