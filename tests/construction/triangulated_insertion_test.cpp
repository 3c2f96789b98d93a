#include "construction/triangulated_insertion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion_for_testing.h"
#include "support/draw_forms.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

// Everything the insertion phase reads and leaves behind.
struct PhaseState {
    std::vector<Point> points;
    std::vector<Point> polygon;
    std::vector<uint32_t> edge_pool;
    uint32_t remaining = 0;
    uint32_t vertex_count = 0;
    uint32_t edge_count = 0;
    uint32_t rng = 0;
    InsertionResult result = InsertionResult::COMPLETE;
};

// The state of a run after random_points and convex_hull; false when the
// points all lie on one line. The seed is the generator state the points are
// drawn from (no value is dropped first), as the sweep's cases have always
// been made.
bool prepare(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax, PhaseState& state) {
    rng_seed(seed);
    ConstructionRun run;
    if (set_up_construction_from_current_state(nedges, xmax, ymax, run) != SetupStatus::READY) {
        return false;
    }
    state.points = std::move(run.points);
    state.polygon = std::move(run.polygon);
    state.edge_pool = std::move(run.edge_pool);
    state.remaining = run.remaining;
    state.vertex_count = run.vertex_count;
    state.edge_count = run.edge_count;
    state.rng = rng_get_state();
    return true;
}

enum class Phase { REFERENCE, TRIANGULATED, MESH, ONE_BY_ONE, REUSED };

// The working memory of every REUSED run in this process, so that each one
// starts from whatever the runs before it left: other sizes, other grids,
// nonconvergent and cancelled runs.
InsertionScratch& shared_scratch() {
    static InsertionScratch scratch;
    return scratch;
}

// Runs the phase from state: the reference; the program's (which tests the
// drawn points directly on small polygons); the triangulation at any size,
// with complete searches or with every drawn point tested on its own before
// the search is completed; or the program's in the shared working memory.
PhaseState run_phase(PhaseState state, Phase phase, const std::atomic<bool>* cancel = nullptr) {
    rng_set_state(state.rng);
    switch (phase) {
        case Phase::REFERENCE:
            state.result =
                insert_all_points(state.edge_pool.data(), state.edge_count, state.remaining,
                                  state.points.data(), state.vertex_count, state.polygon.data());
            break;
        case Phase::TRIANGULATED:
            state.result = triangulated_insert_all_points(state.edge_pool.data(), state.edge_count,
                                                          state.remaining, state.points.data(),
                                                          state.vertex_count, state.polygon.data());
            break;
        case Phase::MESH:
            state.result = triangulated_insert_all_points_budgeted(
                state.edge_pool.data(), state.edge_count, state.remaining, state.points.data(),
                state.vertex_count, state.polygon.data(), SIZE_MAX);
            break;
        case Phase::ONE_BY_ONE:
            state.result = triangulated_insert_all_points_budgeted(
                state.edge_pool.data(), state.edge_count, state.remaining, state.points.data(),
                state.vertex_count, state.polygon.data(), 0);
            break;
        case Phase::REUSED:
            state.result = triangulated_insert_all_points(
                state.edge_pool.data(), state.edge_count, state.remaining, state.points.data(),
                state.vertex_count, state.polygon.data(), shared_scratch(), nullptr, cancel);
            break;
    }
    state.rng = rng_get_state();
    return state;
}

// Byte for byte: the counts, the generator, the polygon, the pending points
// in their order and the live edge pool entries.
void expect_same(const PhaseState& want, const PhaseState& got) {
    ASSERT_EQ(want.result, got.result);
    ASSERT_EQ(want.rng, got.rng);
    ASSERT_EQ(want.vertex_count, got.vertex_count);
    ASSERT_EQ(want.remaining, got.remaining);
    ASSERT_EQ(want.edge_count, got.edge_count);
    for (uint32_t i = 0; i < want.vertex_count; ++i) {
        ASSERT_EQ(want.polygon[i], got.polygon[i]) << "vertex " << i;
    }
    for (uint32_t k = 0; k < want.remaining; ++k) {
        ASSERT_EQ(want.points[k], got.points[k]) << "pending point " << k;
    }
    for (uint32_t e = 0; e < want.edge_count; ++e) {
        ASSERT_EQ(want.edge_pool[e], got.edge_pool[e]) << "edge pool entry " << e;
    }
}

// A spread of seeds from one row number, fixed so that failures reproduce.
uint32_t seed_of(uint32_t first, uint32_t k) { return first + k * 2654435761u; }

struct SweepRow {
    const char* name;
    int32_t xmax;
    int32_t ymax;
    int32_t nedges_min;
    int32_t nedges_max;
    uint32_t seeds;
    uint32_t first_seed;
    bool expect_nonconvergence;
};

void PrintTo(const SweepRow& row, std::ostream* os) { *os << row.name; }

class TriangulatedInsertionSweep : public ::testing::TestWithParam<SweepRow> {};

// The triangulated phase against the reference on many seeds, both as it runs and
// with every drawn point tested on its own: small grids where points on one
// line and nonconvergence are common, the default grid, and larger grids
// with a few hundred vertices.
TEST_P(TriangulatedInsertionSweep, MatchesReferenceByteForByte) {
    const SweepRow& row = GetParam();
    const int64_t cells = int64_t{row.xmax} * row.ymax;
    uint32_t compared = 0;
    uint32_t nonconvergent = 0;
    for (uint32_t k = 0; k < row.seeds; ++k) {
        const uint32_t seed = seed_of(row.first_seed, k);
        const auto span = static_cast<uint32_t>(row.nedges_max - row.nedges_min + 1);
        int64_t nedges = row.nedges_min + static_cast<int32_t>((seed >> 7) % span);
        if (nedges > cells) nedges = cells;
        PhaseState start;
        if (!prepare(seed, static_cast<int32_t>(nedges), row.xmax, row.ymax, start)) continue;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", nedges " + std::to_string(nedges));
        const PhaseState want = run_phase(start, Phase::REFERENCE);
        expect_same(want, run_phase(start, Phase::TRIANGULATED));
        if (::testing::Test::HasFatalFailure()) return;
        expect_same(want, run_phase(start, Phase::MESH));
        if (::testing::Test::HasFatalFailure()) return;
        expect_same(want, run_phase(start, Phase::ONE_BY_ONE));
        if (::testing::Test::HasFatalFailure()) return;
        expect_same(want, run_phase(start, Phase::REUSED));
        if (::testing::Test::HasFatalFailure()) return;
        ++compared;
        if (want.result == InsertionResult::NONCONVERGENCE) ++nonconvergent;
    }
    EXPECT_GE(compared, row.seeds * 3 / 4);
    if (row.expect_nonconvergence) {
        EXPECT_GT(nonconvergent, 0u);
        EXPECT_LT(nonconvergent, compared);
    }
}

const SweepRow SWEEP_ROWS[] = {
    // Tiny grids: many points on one line through the anchor, on edges' lines.
    {"Grid3x3", 3, 3, 3, 9, 400, 11, false},
    {"Grid4x4", 4, 4, 3, 16, 400, 12, false},
    {"Grid5x7", 5, 7, 3, 35, 400, 13, true},
    {"Grid8x8", 8, 8, 3, 64, 400, 14, true},
    {"Grid2x30", 2, 30, 3, 40, 200, 15, false},
    {"Grid12x9", 12, 9, 10, 108, 300, 16, true},
    {"Grid16x16", 16, 16, 10, 256, 300, 17, true},
    {"Grid40x6", 40, 6, 10, 200, 200, 18, true},
    // Three rows: a hull of two long straight sides, the pending points all on
    // the row between them.
    {"Grid300x3", 300, 3, 20, 400, 40, 27, false},
    // Long grids a few rows thick, and one transposed: a row of polygon
    // vertices facing a long edge makes a long fan, whose walks are
    // remembered and must be forgotten as insertions change it.
    {"Grid700x10", 700, 10, 300, 600, 30, 29, false},
    {"Grid5x2000", 5, 2000, 300, 600, 30, 30, false},
    // The default grid with the default vertex counts, and more.
    {"Default", 256, 256, 3, 99, 1200, 19, true},
    {"DefaultLarger", 256, 256, 100, 300, 120, 20, true},
    {"Grid64x64", 64, 64, 50, 300, 120, 21, true},
    // Larger grids.
    {"Grid1000x30", 1000, 30, 50, 250, 80, 22, true},
    {"Grid4096", 4096, 4096, 100, 300, 60, 23, true},
    {"Grid32768", 32768, 32767, 100, 300, 60, 24, true},
    // Long thin grids near 2^30 cells: long thin triangles, and the circle
    // test's largest values.
    {"Wide", 1048576, 1000, 3, 60, 200, 25, false},
    {"Tall", 300, 3000000, 3, 200, 100, 26, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, TriangulatedInsertionSweep, ::testing::ValuesIn(SWEEP_ROWS),
                         [](const ::testing::TestParamInfo<SweepRow>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A cancelled run leaves the working memory half set up (the mesh of the
// hull, the pending points not in it); the runs after it, smaller and
// larger, on other grids, still give the reference's results.
TEST(TriangulatedInsertion, RunsAfterACancelledOneInTheSameMemoryMatchReference) {
    const std::atomic<bool> cancel{true};
    struct Case {
        int32_t nedges, xmax, ymax;
    };
    const Case cases[] = {{250, 256, 256}, {3, 4, 4},  {60, 8, 8},
                          {200, 64, 64},   {20, 5, 7}, {120, 32768, 32767}};
    for (uint32_t k = 0; k < 60; ++k) {
        const Case& cancelled = cases[k % 6];
        const Case& next = cases[(k * 5 + 1) % 6];
        PhaseState start;
        if (!prepare(seed_of(41, k), cancelled.nedges, cancelled.xmax, cancelled.ymax, start)) {
            continue;
        }
        if (start.remaining != 0) {
            ASSERT_EQ(run_phase(start, Phase::REUSED, &cancel).result, InsertionResult::CANCELLED);
        }
        if (!prepare(seed_of(43, k), next.nedges, next.xmax, next.ymax, start)) continue;
        SCOPED_TRACE("case " + std::to_string(k));
        expect_same(run_phase(start, Phase::REFERENCE), run_phase(start, Phase::REUSED));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Whole runs with the point draws in each form, of which the program selects
// only the widest this processor has; forced, so that these small runs play
// their every call in it.
TEST(TriangulatedInsertion, EveryDrawFormMatchesReference) {
    const DrawForm before = selected_draw_form();
    for (uint32_t k = 0; k < 300; ++k) {
        select_draw_form(testing::DRAW_FORMS[k % 4].form, true);
        const uint32_t seed = seed_of(31, k);
        PhaseState start;
        if (!prepare(seed, static_cast<int32_t>(3 + seed % 200), 64, 64, start)) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_same(run_phase(start, Phase::REFERENCE), run_phase(start, Phase::MESH));
        if (::testing::Test::HasFatalFailure()) break;
    }
    select_draw_form(before);
}

// A square with two pending points, of which only (2,5) fits into edge 0.
TEST(TriangulatedInsertion, SquareWithTwoPendingPointsMatchesReference) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        PhaseState start;
        start.polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 0}};
        start.points = {{5, 5}, {2, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
        start.edge_pool = {0, 1, 2, 3, 0, 0};
        start.remaining = 2;
        start.vertex_count = 4;
        start.edge_count = 4;
        start.rng = seed;
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_same(run_phase(start, Phase::REFERENCE), run_phase(start, Phase::MESH));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// With nothing pending the phase does nothing and draws nothing.
TEST(TriangulatedInsertion, NothingPendingLeavesEverything) {
    PhaseState start;
    start.polygon = {{0, 0}, {0, 10}, {10, 0}};
    start.points = {{0, 0}, {0, 0}, {0, 0}};
    start.edge_pool = {0, 1, 2};
    start.vertex_count = 3;
    start.edge_count = 3;
    start.rng = 12345;
    const PhaseState got = run_phase(start, Phase::TRIANGULATED);
    EXPECT_EQ(got.result, InsertionResult::COMPLETE);
    EXPECT_EQ(got.rng, 12345u);
    expect_same(run_phase(start, Phase::REFERENCE), got);
}

// Three pending points close together in a small triangle, with many
// candidates on the lines of edges, from many generator states.
TEST(TriangulatedInsertion, CrowdedTriangleMatchesReference) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        PhaseState start;
        // The triangle (0,0), (0,4), (4,0) with (1,1), (2,1) and (1,2) inside.
        start.polygon = {{0, 0}, {0, 4}, {4, 0}, {0, 0}, {0, 0}, {0, 0}};
        start.points = {{1, 1}, {2, 1}, {1, 2}, {0, 0}, {0, 0}, {0, 0}};
        start.edge_pool = {0, 1, 2, 0, 0, 0};
        start.remaining = 3;
        start.vertex_count = 3;
        start.edge_count = 3;
        start.rng = seed * 7919u;
        SCOPED_TRACE("seed " + std::to_string(seed));
        expect_same(run_phase(start, Phase::REFERENCE), run_phase(start, Phase::MESH));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// Larger runs than the reference can afford in a test: the result is a
// simple clockwise polygon, and every point left over lies strictly inside.
TEST(TriangulatedInsertion, LargeRunsGiveSimplePolygons) {
    struct Row {
        int32_t nedges, xmax, ymax;
        uint32_t seed;
    };
    const Row rows[] = {{1500, 4096, 4096, 5}, {2000, 300, 200, 6}, {2500, 32768, 32767, 7}};
    for (const Row& row : rows) {
        PhaseState start;
        ASSERT_TRUE(prepare(row.seed, row.nedges, row.xmax, row.ymax, start));
        const PhaseState got = run_phase(start, Phase::TRIANGULATED);
        ASSERT_NE(got.result, InsertionResult::OUT_OF_MEMORY);
        EXPECT_EQ(got.vertex_count + got.remaining, static_cast<uint32_t>(row.nedges));
        const std::vector<Point> polygon(got.polygon.begin(),
                                         got.polygon.begin() + got.vertex_count);
        EXPECT_EQ(testing::simplicity_fault(polygon), "");
        EXPECT_LT(testing::doubled_area(polygon), 0);
        for (uint32_t k = 0; k < got.remaining; ++k) {
            EXPECT_EQ(testing::point_location(polygon, got.points[k]), 1);
        }
    }
}

// A traced run and the replay of its draws leave the same generator state.
TEST(TriangulatedInsertion, ReplayOfTheDrawsEndsInTheSameGeneratorState) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        PhaseState start;
        ASSERT_TRUE(prepare(seed, 400, 4096, 4096, start));
        std::vector<uint32_t> trace;
        PhaseState run = start;
        rng_set_state(start.rng);
        const InsertionResult result = triangulated_insert_all_points_traced(
            run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
            run.vertex_count, run.polygon.data(), &trace);
        const uint32_t after = rng_get_state();
        expect_same(run_phase(start, Phase::REFERENCE), [&] {
            PhaseState s = run;
            s.result = result;
            s.rng = after;
            return s;
        }());
        rng_set_state(start.rng);
        replay_draws(trace);
        EXPECT_EQ(rng_get_state(), after);
    }
}

}  // namespace
}  // namespace gridpoly
