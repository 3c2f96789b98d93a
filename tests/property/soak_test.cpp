// Whole runs over many seeds, each checked against brute-force geometry:
// the construction must give a simple clockwise polygon through every drawn
// point, or report why not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "support/polygon_check.h"
#include "support/run_capture.h"

namespace gridpoly::testing {
namespace {

struct SoakGrid {
    int32_t xmax;
    int32_t ymax;
    int32_t most_nedges;  // nedges runs from 3 to this; 0: a plain "-a" run, all defaulted
    uint32_t seeds;
};

// The points the run drew, found again from its seed.
std::vector<Point> drawn_points(uint32_t seed, int32_t nedges, const SoakGrid& grid) {
    rng_seed(seed);
    (void)rng_next();  // the default nedges draw
    std::vector<Point> points(static_cast<size_t>(nedges));
    if (random_points(points.data(), nedges, grid.xmax, grid.ymax) != 0) points.clear();
    return points;
}

::testing::AssertionResult check_run(const SoakGrid& grid, uint32_t seed) {
    rng_seed(seed);
    int32_t nedges = rng_next() % 97 + 3;
    std::vector<std::string> args{"-a"};
    if (grid.most_nedges != 0) {
        nedges = 3 + static_cast<int32_t>(seed % static_cast<uint32_t>(grid.most_nedges - 2));
        args.insert(args.end(), {"-n", std::to_string(nedges), "-s", std::to_string(grid.xmax),
                                 std::to_string(grid.ymax)});
    }
    const RunResult run = run_in_process(args, seed);
    const std::vector<Point> points = drawn_points(seed, nedges, grid);
    auto fault = [&](const std::string& what) {
        return ::testing::AssertionFailure()
               << "seed " << seed << ", nedges " << nedges << ", " << grid.xmax << " x "
               << grid.ymax << ": " << what << "\nstderr: " << run.err;
    };

    if (run.status == 1 && run.out.empty() && run.err.rfind("gridpoly: all ", 0) == 0) {
        return all_collinear(points) ? ::testing::AssertionSuccess()
                                 : fault("one-line report for points not on one line");
    }
    const bool complete = run.status == 0 && run.err.empty();
    const bool partial = run.status == 1 && run.err == "Nonconvergence\n";
    if (!complete && !partial)
        return fault("unexpected outcome, status " + std::to_string(run.status));

    std::vector<Vertex> list;
    if (!parse_vertex_list(run.out, list)) return fault("malformed vertex list");
    // The list runs from the last vertex of the polygon to the first.
    std::vector<Point> polygon;
    for (auto v = list.rbegin(); v != list.rend(); ++v) polygon.push_back({v->x, v->y});

    if (complete && polygon.size() != points.size()) return fault("not every point is a vertex");
    if (partial && polygon.size() >= points.size()) return fault("nonconvergence with all points");
    const std::string wrong = construction_fault(polygon, points);
    if (!wrong.empty()) return fault(wrong);
    return ::testing::AssertionSuccess();
}

void PrintTo(const SoakGrid& grid, std::ostream* os) {
    *os << grid.xmax << " x " << grid.ymax << ", " << grid.seeds << " seeds";
}

struct SoakTest : ::testing::TestWithParam<SoakGrid> {};

TEST_P(SoakTest, EverySeedGivesASimplePolygonOrReportsWhyNot) {
    const SoakGrid grid = GetParam();
    for (uint32_t i = 0; i < grid.seeds; ++i) {
        // Spread the seeds over the whole clock range as well as neighbouring seconds.
        const uint32_t seed = i % 2 == 0 ? 1700000000u + i : i * 2654435761u;
        ASSERT_TRUE(check_run(grid, seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Grids, SoakTest,
                         ::testing::Values(SoakGrid{2, 2, 4, 4000}, SoakGrid{3, 3, 9, 6000},
                                           SoakGrid{2, 9, 18, 6000}, SoakGrid{9, 2, 18, 6000},
                                           SoakGrid{4, 4, 16, 6000}, SoakGrid{5, 5, 25, 6000},
                                           SoakGrid{7, 13, 91, 6000}, SoakGrid{16, 16, 99, 6000},
                                           SoakGrid{64, 64, 200, 1500},
                                           SoakGrid{256, 256, 0, 12000}),
                         [](const ::testing::TestParamInfo<SoakGrid>& param_info) {
                             return (param_info.param.most_nedges != 0 ? "Grid" : "Default") +
                                    std::to_string(param_info.param.xmax) + "x" +
                                    std::to_string(param_info.param.ymax);
                         });

}  // namespace
}  // namespace gridpoly::testing
