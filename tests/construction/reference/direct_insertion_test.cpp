#include "construction/reference/direct_insertion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/reference/direct_insertion_for_testing.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"

namespace gridpoly {
namespace {

// What an insertion phase leaves: the result, the generator state, the
// counts and the live parts of the arrays.
struct Left {
    InsertionResult result;
    uint32_t rng;
    std::vector<Point> polygon, pending;
    std::vector<uint32_t> edges;

    bool operator==(const Left&) const = default;
};

// The state after the hull for one seed, or false when the points all lie on
// one line.
bool hull_of(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax, ConstructionRun& run) {
    rng_seed(seed);
    return set_up_construction_from_current_state(nedges, xmax, ymax, run) == SetupStatus::READY;
}

// The reference or the direct phase from run (a copy), in scratch.
Left insert(ConstructionRun run, uint32_t rng, bool direct, DirectScratch& scratch) {
    rng_set_state(rng);
    const InsertionResult result =
        direct ? direct_insert_all_points(run.edge_pool.data(), run.edge_count, run.remaining,
                                          run.points.data(), run.vertex_count, run.polygon.data(),
                                          scratch)
               : insert_all_points(run.edge_pool.data(), run.edge_count, run.remaining,
                                   run.points.data(), run.vertex_count, run.polygon.data());
    return Left{result,
                rng_get_state(),
                {run.polygon.begin(), run.polygon.begin() + run.vertex_count},
                {run.points.begin(), run.points.begin() + run.remaining},
                {run.edge_pool.begin(), run.edge_pool.begin() + run.edge_count}};
}

// Each form of the tests that the processor runs: the plain one, eight and
// sixteen at a time.
class DirectInsertion : public ::testing::TestWithParam<DirectForm> {
  protected:
    void SetUp() override {
        if (!direct_form_available(GetParam())) GTEST_SKIP() << "the processor lacks this form";
        use_direct_form(GetParam());
    }
    void TearDown() override { use_direct_form(DirectForm::AVX512); }
};

// Whole runs against the reference, one working memory for all of them:
// tiny grids (points on the lines of edges, on the triangles' sides, many
// nonconvergent runs), the default grid, wide ones, and sizes up to 250,
// beyond those the program gives this phase.
TEST_P(DirectInsertion, MatchesReferenceOnEveryRun) {
    struct Row {
        int32_t xmax, ymax, nedges_max;
        uint32_t seeds;
    };
    const Row rows[] = {{3, 3, 9, 300},       {5, 7, 35, 300},          {8, 8, 64, 300},
                        {2, 30, 40, 200},     {40, 6, 200, 100},        {16, 16, 250, 100},
                        {256, 256, 250, 100}, {1048576, 1000, 120, 100}};
    DirectScratch scratch;
    uint32_t compared = 0, nonconvergent = 0;
    for (const Row& row : rows) {
        const int64_t cells = int64_t{row.xmax} * row.ymax;
        for (uint32_t k = 0; k < row.seeds; ++k) {
            const uint32_t seed = 977u + k * 2654435761u;
            const auto nedges = static_cast<int32_t>(std::min<int64_t>(
                cells, 3 + (seed >> 9) % static_cast<uint32_t>(row.nedges_max - 2)));
            ConstructionRun run;
            if (!hull_of(seed, nedges, row.xmax, row.ymax, run)) continue;
            const uint32_t rng = rng_get_state();
            const Left want = insert(run, rng, false, scratch);
            ASSERT_TRUE(want == insert(run, rng, true, scratch))
                << "seed " << seed << ", " << nedges << " points on " << row.xmax << " x "
                << row.ymax;
            ++compared;
            if (want.result == InsertionResult::NONCONVERGENCE) ++nonconvergent;
        }
    }
    EXPECT_GT(compared, 1200u);
    EXPECT_GT(nonconvergent, 20u);
}

// Candidates that other pending points touch: on the sides of their
// triangles, on the lines of edges, in the corner of the edge, from many
// generator states.
TEST_P(DirectInsertion, MatchesReferenceOnCrowdedFixtures) {
    struct Fixture {
        std::vector<Point> hull, pending;
    };
    const Fixture fixtures[] = {
        // (2,5) fits into edge 0, (5,5) does not: (2,5) lies in its triangle.
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{5, 5}, {2, 5}}},
        // Three points close together in a small triangle.
        {{{0, 0}, {0, 4}, {4, 0}}, {{1, 1}, {2, 1}, {1, 2}}},
        // A row of points on one line with the corner (0,0), and on the
        // lines through the edges' ends.
        {{{0, 0}, {0, 12}, {12, 12}, {12, 0}}, {{1, 1}, {2, 2}, {3, 3}, {6, 1}, {1, 6}, {9, 9}}},
    };
    DirectScratch scratch;
    for (const Fixture& fixture : fixtures) {
        const auto h = static_cast<uint32_t>(fixture.hull.size());
        const auto r = static_cast<uint32_t>(fixture.pending.size());
        ConstructionRun run;
        run.polygon = fixture.hull;
        run.polygon.resize(h + r);
        run.points = fixture.pending;
        run.points.resize(h + r);
        run.edge_pool.assign(h + r, 0);
        for (uint32_t e = 0; e < h; ++e) run.edge_pool[e] = e;
        run.vertex_count = run.edge_count = h;
        run.remaining = r;
        for (uint32_t rng = 0; rng < 300; ++rng) {
            const Left want = insert(run, rng * 7919u, false, scratch);
            ASSERT_TRUE(want == insert(run, rng * 7919u, true, scratch))
                << "fixture of " << h << " + " << r << " points, state " << rng * 7919u;
        }
    }
}

std::string form_name(const ::testing::TestParamInfo<DirectForm>& info) {
    switch (info.param) {
        case DirectForm::PLAIN:
            return "Plain";
        case DirectForm::AVX2:
            return "Avx2";
        case DirectForm::AVX512:
            return "Avx512";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Forms, DirectInsertion,
                         ::testing::Values(DirectForm::PLAIN, DirectForm::AVX2, DirectForm::AVX512),
                         form_name);

}  // namespace
}  // namespace gridpoly
