#include "construction/holes/holes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"
#include "construction/holes/hole_ring.h"
#include "construction/holes/hole_sites.h"
#include "construction/holes/triangle_points.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

// Every grid point of the triangle's box tested on its own.
std::vector<Point> interior_by_brute_force(const Point& a, const Point& b, const Point& c) {
    std::vector<Point> inside;
    for (int32_t y = std::min({a.y, b.y, c.y}); y <= std::max({a.y, b.y, c.y}); ++y) {
        for (int32_t x = std::min({a.x, b.x, c.x}); x <= std::max({a.x, b.x, c.x}); ++x) {
            const Point q{x, y};
            if (orient(a, b, q) > 0 && orient(b, c, q) > 0 && orient(c, a, q) > 0) {
                inside.push_back(q);
            }
        }
    }
    return inside;
}

TEST(TrianglePoints, NumberingMatchesEveryInteriorPointInRowOrder) {
    rng_seed(11);
    int32_t empty = 0;
    int32_t lined = 0;
    for (int32_t trial = 0; trial < 2000; ++trial) {
        // Small triangles of every shape: slivers, level sides, steep ones.
        const int32_t side = trial < 1000 ? 6 : 40;
        Point a{rng_next() % side, rng_next() % side};
        Point b{rng_next() % side, rng_next() % side};
        Point c{rng_next() % side, rng_next() % side};
        if (orient(a, b, c) == 0) continue;
        if (orient(a, b, c) < 0) std::swap(b, c);
        const std::vector<Point> expected = interior_by_brute_force(a, b, c);
        EXPECT_EQ(interior_grid_points(a, b, c), expected.size());
        TriangleRows rows;
        lay_out_rows(a, b, c, rows);
        ASSERT_EQ(rows.start.back(), expected.size());
        for (uint64_t i = 0; i < expected.size(); ++i) {
            const Point p = interior_point(rows, i);
            ASSERT_TRUE(p == expected[i]) << trial << " " << i;
        }
        EXPECT_EQ(interior_on_one_line(rows),
                  expected.size() < 3 || testing::all_collinear(expected))
            << trial;
        lined += expected.size() >= 3 && testing::all_collinear(expected) ? 1 : 0;
        empty += expected.empty() ? 1 : 0;
    }
    EXPECT_GT(empty, 10);  // the empty triangles were reached too
    EXPECT_GT(lined, 3);   // and slivers whose points lie on one line
}

TEST(HoleRing, PointsOnOneLineGiveNoRingAndOthersAComplete) {
    std::vector<Point> line{{1, 1}, {2, 2}, {3, 3}, {5, 5}};
    std::vector<Point> ring, leftover;
    EXPECT_EQ(build_ring(line, ring, leftover), RingResult::ON_ONE_LINE);
    rng_seed(3);
    std::vector<Point> points{{0, 0}, {10, 0}, {5, 9}, {5, 3}, {4, 5}, {6, 4}};
    const std::vector<Point> drawn = points;
    ASSERT_EQ(build_ring(points, ring, leftover), RingResult::COMPLETE);
    EXPECT_EQ(testing::construction_fault(ring, drawn), "");
    EXPECT_TRUE(leftover.empty());
}

TEST(HoleSites, EarsOfNeighbouringCornersAreNeverBothTaken) {
    // A convex ring: every corner is an ear as long as no point blocks it.
    std::vector<Point> ring;
    for (int32_t i = 0; i < 40; ++i) {
        // Counter-clockwise round a large octagon-like shape.
        const int32_t k = i % 10;
        const int32_t q = i / 10;
        const Point corners[4][2] = {{{100 + 40 * k, 0}, {0, 0}},
                                     {{500, 100 + 40 * k}, {0, 0}},
                                     {{400 - 40 * k, 500}, {0, 0}},
                                     {{0, 400 - 40 * k}, {0, 0}}};
        ring.push_back(corners[q][0]);
    }
    for (uint32_t holes = 1; holes <= 20; ++holes) {
        rng_seed(holes);
        std::vector<HoleSite> sites(holes);
        const uint32_t found =
            choose_hole_sites(ring.data(), 40, nullptr, 0, holes, 3, sites.data());
        EXPECT_LE(found, holes);
        for (uint32_t s = 0; s < found; ++s) {
            for (uint32_t t = s + 1; t < found; ++t) {
                const uint32_t gap = (sites[t].corner + 40 - sites[s].corner) % 40;
                EXPECT_GE(gap, 2u);
                EXPECT_LE(gap, 38u);
            }
        }
    }
}

TEST(HoleSites, AnObstacleInsideAnEarRulesItOut) {
    // A triangle ring: each corner's ear is the whole triangle.
    const std::vector<Point> ring{{0, 0}, {30, 0}, {0, 30}};
    const Point obstacle{5, 5};
    std::vector<HoleSite> sites(1);
    rng_seed(1);
    EXPECT_EQ(choose_hole_sites(ring.data(), 3, &obstacle, 1, 1, 3, sites.data()), 0u);
    rng_seed(1);
    EXPECT_EQ(choose_hole_sites(ring.data(), 3, nullptr, 0, 1, 3, sites.data()), 1u);
    EXPECT_EQ(sites[0].room, interior_grid_points(ring[0], ring[1], ring[2]));
    // More room asked for than the triangle has: no site.
    rng_seed(1);
    EXPECT_EQ(choose_hole_sites(ring.data(), 3, nullptr, 0, 1, 1000, sites.data()), 0u);
}

TEST(HoleSites, EarsWhosePointsLieOnOneLineAreNoSites) {
    // Room 3, all on the row y = 1: no ring can be drawn there.
    const std::vector<Point> thin{{0, 0}, {8, 2}, {0, 2}};
    std::vector<HoleSite> sites(1);
    rng_seed(2);
    EXPECT_EQ(choose_hole_sites(thin.data(), 3, nullptr, 0, 1, 3, sites.data()), 0u);
}

TEST(HoleSites, AllHolesFindEarsOnACombWhoseEarsAreFew) {
    // A comb: a wide base and narrow teeth. The ears with room are the
    // spikes between the notches, so some arcs hold none.
    std::vector<Point> ring{{0, 0}, {200, 0}};
    for (int32_t k = 9; k >= 0; --k) {
        ring.push_back({20 * k + 15, 100});
        ring.push_back({20 * k + 10, 5});
        ring.push_back({20 * k + 5, 100});
    }
    ring.pop_back();
    ring.push_back({0, 100});
    const auto n = static_cast<uint32_t>(ring.size());
    ASSERT_GT(testing::doubled_area(ring), 0);
    ASSERT_EQ(testing::simplicity_fault(ring), "");
    for (uint32_t seed = 0; seed < 10; ++seed) {
        rng_seed(seed);
        std::vector<HoleSite> sites(6);
        const uint32_t found = choose_hole_sites(ring.data(), n, nullptr, 0, 6, 3, sites.data());
        EXPECT_EQ(found, 6u);
    }
}

TEST(Holes, FixedSizesAreKeptAndTheRoomCapsThem) {
    const std::vector<Point> ring{{0, 0}, {60, 0}, {0, 60}};
    for (uint32_t seed = 0; seed < 20; ++seed) {
        rng_seed(seed);
        std::vector<std::vector<Point>> rings;
        std::vector<Point> leftover;
        const HolesBuilt built =
            build_holes(ring.data(), 3, nullptr, 0, 1, HoleSizes{7, 7}, rings, leftover);
        ASSERT_EQ(built.made, 1u);
        EXPECT_EQ(rings[0].size() + leftover.size(), 7u);
        EXPECT_LT(testing::doubled_area(rings[0]), 0);  // clockwise with y up
        for (const Point& p : rings[0]) EXPECT_EQ(testing::point_location(ring, p), 1);
    }
    // A triangle with 3 points inside, all on one line: no hole, at every draw.
    const std::vector<Point> sliver{{0, 0}, {4, 1}, {0, 1}};
    const std::vector<Point> thin{{0, 0}, {8, 2}, {0, 2}};
    rng_seed(5);
    std::vector<std::vector<Point>> rings;
    std::vector<Point> leftover;
    const HolesBuilt built =
        build_holes(thin.data(), 3, nullptr, 0, 1, HoleSizes{3, 3}, rings, leftover);
    EXPECT_EQ(interior_grid_points(thin[0], thin[1], thin[2]), 3u);
    EXPECT_EQ(built.made, 0u);
    EXPECT_TRUE(rings.empty());
    EXPECT_EQ(interior_grid_points(sliver[0], sliver[1], sliver[2]), 0u);
}

}  // namespace
}  // namespace gridpoly
