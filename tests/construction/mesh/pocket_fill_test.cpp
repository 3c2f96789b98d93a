#include "construction/mesh/pocket_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion.h"
#include "support/mesh_check.h"
#include "support/polygon_check.h"
#include "support/seeded_meshes.h"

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

// The longest pocket outline an insertion left, and whether one ran out to a
// point and back (the strip touched itself), over a test's insertions.
struct PocketsSeen {
    size_t longest = 0;
    bool tip = false;
};

void note_pockets(const PocketScratch& scratch, PocketsSeen& seen) {
    for (const std::vector<uint32_t>* chain : {&scratch.chain_a, &scratch.chain_b}) {
        seen.longest = std::max(seen.longest, chain->size());
        for (size_t k = 0; k + 2 < chain->size(); ++k) {
            seen.tip = seen.tip || (*chain)[k] == (*chain)[k + 2];
        }
    }
}

// A whole construction from shape (the first triangulation of seed), each
// accepted point (chosen at random among all edges) cut in and the pockets
// refilled, checked after every step.
void insert_all_checked(PolygonMesh& shape, uint32_t seed, PocketsSeen& seen) {
    PocketScratch scratch;
    uint32_t pick = seed;
    for (;;) {
        const std::vector<testing::EdgeAndPoint> pairs = testing::accepted_by_can_insert(shape);
        if (pairs.empty()) break;
        const testing::EdgeAndPoint& chosen = pairs[rng_step(pick) % pairs.size()];
        insert_into_edge(shape, chosen.a, chosen.p, scratch);
        note_pockets(scratch, seen);
        expect_valid(shape);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(PocketFill, EveryInsertionKeepsAConstrainedDelaunayTriangulation) {
    const testing::GridRow rows[] = {
        {"3x3", 3, 3, 9, 100},          {"4x4", 4, 4, 16, 100},    {"5x7", 5, 7, 35, 60},
        {"8x8", 8, 8, 64, 40},          {"300x3", 300, 3, 60, 20}, {"256x256", 256, 256, 80, 40},
        {"Tall", 300, 3000000, 60, 20},
    };
    PocketsSeen seen;
    testing::for_each_seeded_mesh(rows, 9, [&seen](PolygonMesh& shape, uint32_t seed, int32_t) {
        insert_all_checked(shape, seed, seen);
    });
}

// Thin grids give long pockets (fans over collinear rows, cocircular points)
// and strips that touch themselves, the cases of the flips that refill long
// pockets; each run is checked after every insertion.
TEST(PocketFill, LongPocketsOnThinGridsStayConstrainedDelaunay) {
    struct Run {
        uint32_t seed;
        int32_t nedges, xmax, ymax;
    };
    const Run runs[] = {
        {1, 200, 200, 3},
        {2, 200, 3, 200},
        {3, 200, 400, 4},
        {4, 200, 40, 3000000},
    };
    PocketsSeen seen;
    for (const Run& run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.seed) + " on " + std::to_string(run.xmax) +
                     " x " + std::to_string(run.ymax));
        PolygonMesh shape;
        ASSERT_TRUE(testing::polygon_mesh_for(run.seed, run.nedges, run.xmax, run.ymax, shape));
        insert_all_checked(shape, run.seed, seen);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(seen.longest, 40u);
    EXPECT_TRUE(seen.tip);
}

// Whole runs on a thin grid, where long pockets are refilled at nearly every
// step, against the direct insertion: the same polygon, the same points
// left, the generator in the same state.
TEST(PocketFill, ThinGridRunsMatchTheReferenceInsertion) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ConstructionRun reference;
        ASSERT_EQ(set_up_construction(seed, 400, 400, 3, reference), SetupStatus::READY);
        const uint32_t state = rng_get_state();
        ConstructionRun fast = reference;
        const InsertionResult expected = insert_all_points(
            reference.edge_pool.data(), reference.edge_count, reference.remaining,
            reference.points.data(), reference.vertex_count, reference.polygon.data());
        const uint32_t reference_end = rng_get_state();
        rng_set_state(state);
        const InsertionResult result = triangulated_insert_all_points(
            fast.edge_pool.data(), fast.edge_count, fast.remaining, fast.points.data(),
            fast.vertex_count, fast.polygon.data());
        EXPECT_EQ(result, expected);
        EXPECT_EQ(fast.polygon, reference.polygon);
        EXPECT_EQ(fast.remaining, reference.remaining);
        EXPECT_EQ(rng_get_state(), reference_end);
    }
}

}  // namespace
}  // namespace gridpoly
