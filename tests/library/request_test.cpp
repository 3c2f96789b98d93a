#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::RunResult;

TEST(BuildRequest, GivesTheBuildOfTheFourArgumentForm) {
    const BuildRequest requests[] = {
        {17, 500, {4096, 500}},  // grid sizes apart from the vertex count
        {0, 99, {256, 256}},     // a nonconvergence
        {5, 3, {1000, 2}},
        {5, 2, {256, 256}},  // out of range
    };
    for (const BuildRequest& request : requests) {
        SCOPED_TRACE(request.nedges);
        const Polygon a = build_polygon(request);
        const Polygon b =
            build_polygon(request.seed, request.nedges, request.grid.xmax, request.grid.ymax);
        EXPECT_EQ(a.outcome, b.outcome);
        EXPECT_EQ(a.vertices, b.vertices);
        EXPECT_EQ(a.leftover, b.leftover);
        // Every polygon records the request, also one that was never built.
        EXPECT_EQ(a.seed, request.seed);
        EXPECT_EQ(a.nedges, request.nedges);
        EXPECT_EQ(a.xmax, request.grid.xmax);
        EXPECT_EQ(a.ymax, request.grid.ymax);
    }
    // The defaults: the command's grid.
    EXPECT_EQ(BuildRequest{}.grid.xmax, 256);
    EXPECT_EQ(BuildRequest{}.grid.ymax, 256);
}

TEST(ToString, NamesEveryOutcome) {
    EXPECT_STREQ(to_string(Outcome::COMPLETE), "complete");
    EXPECT_STREQ(to_string(Outcome::NONCONVERGENCE), "nonconvergence");
    EXPECT_STREQ(to_string(Outcome::ON_ONE_LINE), "on_one_line");
    EXPECT_STREQ(to_string(Outcome::OUT_OF_RANGE), "out_of_range");
    EXPECT_STREQ(to_string(Outcome::OUT_OF_MEMORY), "out_of_memory");
    EXPECT_STREQ(to_string(static_cast<Outcome>(99)), "unknown");
}

// The vertex count of a command run without -n, on a grid large enough that
// these seeds all converge, is the default of its clock second.
TEST(DefaultNedges, IsTheCountOfACommandRunWithoutN) {
    int32_t lowest = 99;
    int32_t highest = 3;
    for (uint32_t seed : {0u, 1u, 1000000000u, 1750000000u, 0x7fffffffu, 0xffffffffu}) {
        SCOPED_TRACE(seed);
        const RunResult run = testing::run_in_process({"-a", "-s", "4096"}, seed);
        ASSERT_EQ(run.status, 0);
        std::vector<testing::Vertex> vertices;
        ASSERT_TRUE(testing::parse_vertex_list(run.out, vertices));
        EXPECT_EQ(default_nedges(seed), static_cast<int32_t>(vertices.size()));
    }
    for (uint32_t seed = 0; seed < 20000; ++seed) {
        lowest = std::min(lowest, default_nedges(seed));
        highest = std::max(highest, default_nedges(seed));
    }
    EXPECT_EQ(lowest, 3);
    EXPECT_EQ(highest, 99);
}

struct RangeCase {
    const char* name;
    int32_t nedges;
    Grid grid;
    const char* message;  // empty: within range
};

// The command reports the same facts: its message is the program name, this
// sentence and, for too many edges, a hint about -n.
TEST(RangeMessage, NamesTheFirstValueOutOfRangeAsTheCommandDoes) {
    const RangeCase rows[] = {
        {"Smallest", 3, {2, 2}, ""},
        {"EveryCell", 4, {2, 2}, ""},
        {"LargestGrid", 3, {32768, 32767}, ""},
        {"Narrow", 3, {1, 5}, "xmax is 1, must be at least 2"},
        {"NarrowBeforeLow", 3, {0, 0}, "xmax is 0, must be at least 2"},
        {"Low", 3, {5, 1}, "ymax is 1, must be at least 2"},
        {"TooManyCells",
         3,
         {32768, 32768},
         "grid of 32768 x 32768 has 1073741824 cells, must have fewer than 1073741824"},
        {"FewEdges", 2, {256, 256}, "nedges is 2, must be at least 3"},
        {"NegativeEdges", -5, {256, 256}, "nedges is -5, must be at least 3"},
        {"ManyEdges", 26, {5, 5}, "nedges is 26, must be at most the 25 cells of the 5 x 5 grid"},
    };
    for (const RangeCase& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string message = range_message(row.nedges, row.grid);
        EXPECT_EQ(message, row.message);
        const Polygon polygon = build_polygon({1, row.nedges, row.grid});
        EXPECT_EQ(polygon.outcome == Outcome::OUT_OF_RANGE, !message.empty());
        if (message.empty() || row.nedges < 0 || row.grid.xmax < 1 || row.grid.ymax < 1) continue;
        const RunResult run =
            testing::run_in_process({"-a", "-n", std::to_string(row.nedges), "-s",
                                     std::to_string(row.grid.xmax), std::to_string(row.grid.ymax)},
                                    1);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("gridpoly: " + message, 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace gridpoly
