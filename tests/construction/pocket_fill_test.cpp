#include "construction/pocket_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "construction/random_source.h"
#include "support/mesh_check.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

// Everything an insertion must keep: the links, a counter-clockwise
// triangulation of exactly the new polygon's area through every vertex and
// pending point, every inner edge locally Delaunay, and the polygon simple
// and clockwise with every pending point strictly inside.
void expect_valid(const PolygonMesh& shape) {
    ASSERT_EQ(mesh_fault(shape.mesh), "");
    ASSERT_EQ(testing::triangulation_fault(shape), "");
    ASSERT_EQ(testing::empty_circle_fault(shape, false), "");
    const std::vector<Point> polygon = testing::polygon_of(shape);
    ASSERT_EQ(testing::simplicity_fault(polygon), "");
    ASSERT_LT(testing::doubled_area(polygon), 0);
    for (const Point& q : testing::pending_of(shape)) {
        ASSERT_EQ(testing::point_location(polygon, q), 1);
    }
}

// The square of the insertion's examples with (5,5) and (2,5): only (2,5)
// fits into edge 0, and afterwards (5,5) fits into the new edge from (2,5).
TEST(PocketFill, SquareWithTwoPendingPoints) {
    const Point polygon[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Point points[] = {{5, 5}, {2, 5}};
    PolygonMesh shape;
    build_polygon_mesh(polygon, 4, points, 2, shape);
    PocketScratch scratch;
    insert_into_edge(shape, 0, 5, scratch);
    expect_valid(shape);
    EXPECT_EQ(testing::polygon_of(shape),
              (std::vector<Point>{{0, 0}, {2, 5}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(testing::pending_of(shape), (std::vector<Point>{{5, 5}}));
}

// Whole constructions, each accepted point (chosen at random among all
// edges) cut in and the pockets refilled, checked after every step.
TEST(PocketFill, EveryInsertionKeepsAConstrainedDelaunayTriangulation) {
    const testing::GridRow rows[] = {
        {"3x3", 3, 3, 9, 100},          {"4x4", 4, 4, 16, 100},    {"5x7", 5, 7, 35, 60},
        {"8x8", 8, 8, 64, 40},          {"300x3", 300, 3, 60, 20}, {"256x256", 256, 256, 80, 40},
        {"Tall", 300, 3000000, 60, 20},
    };
    for (const testing::GridRow& row : rows) {
        for (uint32_t k = 0; k < row.seeds; ++k) {
            const uint32_t seed = 9 + k * 2654435761u;
            const int64_t cells = int64_t{row.xmax} * row.ymax;
            const auto nedges = static_cast<int32_t>(
                std::min<int64_t>(cells, 3 + seed % static_cast<uint32_t>(row.most_nedges - 2)));
            SCOPED_TRACE(std::string(row.name) + " seed " + std::to_string(seed) + " nedges " +
                         std::to_string(nedges));
            PolygonMesh shape;
            if (!testing::polygon_mesh_for(seed, nedges, row.xmax, row.ymax, shape)) continue;
            PocketScratch scratch;
            uint32_t pick = seed;
            for (;;) {
                const std::vector<testing::EdgeAndPoint> pairs =
                    testing::accepted_by_can_insert(shape);
                if (pairs.empty()) break;
                const testing::EdgeAndPoint& chosen = pairs[rng_step(pick) % pairs.size()];
                insert_into_edge(shape, chosen.a, chosen.p, scratch);
                expect_valid(shape);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

}  // namespace
}  // namespace gridpoly
