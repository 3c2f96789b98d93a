/*
 * Drives the command-line program in process and checks exit status, output and error text.
 * Because the seed is passed in and not read from a clock, a test can replay a run, predict it
 * from the generator, or search seeds until a rare outcome turns up. Two tests go round
 * run_in_process: one writes hand-built polygons to a captured stream, the other calls run_program
 * directly so that it can supply an output stream that fails.
 */
#include "cli/driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/setup/convex_hull.h"
#include "gridpoly/gridpoly.h"
#include "support/reference_runs.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::run_in_process;
using testing::RunResult;

TEST(Driver, ReproducesTheReferenceRuns) {
    for (const testing::ReferenceRun& run : testing::reference_runs()) {
        SCOPED_TRACE(run.file);
        const std::string expected = testing::read_test_file(run.file);
        // An empty reference would match a run that printed nothing, so it ends the test here.
        ASSERT_FALSE(expected.empty());
        const RunResult r = run_in_process(run.args, run.seed);
        EXPECT_EQ(r.status, run.status);
        EXPECT_EQ(r.err, run.err);
        // EXPECT_TRUE on the comparison keeps a mismatch from printing both whole outputs, as
        // EXPECT_EQ would.
        EXPECT_TRUE(r.out == expected) << "output differs";
    }
}

TEST(Driver, SameSecondSameOutput) {
    // The empty argument set covers the picture path. With -s 9 the drawn count can exceed the 81
    // cells, and then the refusal must repeat exactly as well.
    for (const auto& args : std::vector<std::vector<std::string>>{{"-a"}, {}, {"-a", "-s", "9"}}) {
        const RunResult first = run_in_process(args, 1700000000u);
        const RunResult second = run_in_process(args, 1700000000u);
        EXPECT_EQ(first.status, second.status);
        EXPECT_EQ(first.out, second.out);
        EXPECT_EQ(first.err, second.err);
    }
}

// The first generator value goes to the default vertex count on every run, so
// with -n the points come from the second value on.
TEST(Driver, DefaultCountIsDrawnAlsoWithN) {
    const uint32_t seed = 4242;
    rng_seed(seed);
    // A remainder of 0 to 96 plus 3 gives 3 to 99. This draw also advances the generator, so it
    // has to come before random_points for the points to match those of the run.
    const int32_t default_nedges = rng_next() % 97 + 3;
    Point points[3];
    ASSERT_EQ(random_points(points, 3, 256, 256), 0);
    uint32_t remaining = 3;
    Point hull[3];
    // Three hull corners mean the points form a triangle. Its hull is then the whole polygon, and
    // the expected list needs no construction step.
    ASSERT_EQ(convex_hull(points, remaining, hull), 3u);
    std::string expected;
    for (int i = 2; i >= 0; --i) {
        expected += std::to_string(hull[i].x) + "," + std::to_string(hull[i].y) + "\n";
    }
    EXPECT_EQ(run_in_process({"-a", "-n", "3"}, seed).out, expected);

    const RunResult r = run_in_process({"-a"}, seed);
    // A run with the default count may leave points over, so the number of vertices is compared
    // only when the status reports success.
    if (r.status == 0) {
        std::vector<testing::Vertex> vertices;
        ASSERT_TRUE(testing::parse_vertex_list(r.out, vertices));
        EXPECT_EQ(static_cast<int32_t>(vertices.size()), default_nedges);
    }
}

// The vertex list is the construction's array read backwards, one line a
// vertex, the first not repeated at the end; nothing without vertices.
TEST(VertexList, ArrayOrderReversedNoRepeat) {
    Polygon polygon{};
    polygon.outcome = Outcome::COMPLETE;
    // Index 0 of the array is the last entry here: array_vertex(polygon, 0) gives (5, 7), while
    // the written list starts with 90,61.
    polygon.vertices = {{90, 61}, {200, 13}, {5, 7}};
    EXPECT_EQ(array_vertex(polygon, 0), (Point{5, 7}));
    testing::Capture out = testing::capture_open();
    write_vertex_list(polygon, out.stream);
    // The empty polygon goes to the same stream, so the exact comparison below also shows that it
    // adds no byte, not even a line end.
    write_vertex_list(Polygon{}, out.stream);
    EXPECT_EQ(testing::capture_close(out), "90,61\n200,13\n5,7\n");
}

TEST(Driver, RangeErrorsStopBeforeAnyOutput) {
    struct Row {
        std::vector<std::string> args;
        const char* err;
    };
    // The rows sit on the edges of the limits. 32768 x 32768 is exactly 2^30 cells, the first
    // count refused; the square of 2147483647 fits only in 64 bits; 26 points are one more than 5
    // x 5 cells hold. In "-n -a" the second word is taken as the value of -n and reads as 0.
    const Row rows[] = {
        {{"-a", "-s", "1", "50"}, "gridpoly: xmax is 1, must be at least 2\n"},
        {{"-a", "-s", "-4", "50"}, "gridpoly: xmax is -4, must be at least 2\n"},
        {{"-a", "-s", "50", "1"}, "gridpoly: ymax is 1, must be at least 2\n"},
        {{"-a", "-s", "50", "-20"}, "gridpoly: ymax is -20, must be at least 2\n"},
        {{"-a", "-s", "32768", "32768"},
         "gridpoly: grid of 32768 x 32768 has 1073741824 cells, must have fewer than "
         "1073741824\n"},
        {{"-a", "-s", "2147483647", "2147483647"},
         "gridpoly: grid of 2147483647 x 2147483647 has 4611686014132420609 cells, must have "
         "fewer than 1073741824\n"},
        {{"-a", "-n", "2"}, "gridpoly: nedges is 2, must be at least 3\n"},
        {{"-a", "-n", "-5"}, "gridpoly: nedges is -5, must be at least 3\n"},
        {{"-a", "-n", "-a"}, "gridpoly: nedges is 0, must be at least 3\n"},
        {{"-a", "-n", "26", "-s", "5"},
         "gridpoly: nedges is 26, must be at most the 25 cells of the 5 x 5 grid (without -n "
         "it is drawn from 3 to 99)\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        const RunResult r = run_in_process(row.args, 1);
        EXPECT_EQ(r.status, EXIT_USAGE);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
    }
}

TEST(Driver, LargestAcceptedGridAndFullGrid) {
    // 32768 x 32767 is 1073709056 cells, just under the limit of 2^30. Only a usage error is ruled
    // out, since an accepted run may still fail to build its polygon.
    const RunResult wide = run_in_process({"-a", "-n", "3", "-s", "32768", "32767"}, 5);
    EXPECT_NE(wide.status, EXIT_USAGE) << wide.err;
    // Nine points on 3 x 3 cells fill the grid: a count equal to the number of cells is still
    // accepted.
    const RunResult full = run_in_process({"-a", "-n", "9", "-s", "3"}, 5);
    EXPECT_NE(full.status, EXIT_USAGE) << full.err;
}

TEST(Driver, RandomDefaultCanExceedASmallGrid) {
    // Seed 1 draws 41 % 97 + 3 = 44 points, more than a 5 x 5 grid holds.
    const RunResult r = run_in_process({"-a", "-s", "5"}, 1);
    // A drawn count passes the same check as one given with -n, so this is a usage error although
    // the command line names no count.
    EXPECT_EQ(r.status, EXIT_USAGE);
    EXPECT_EQ(r.err,
              "gridpoly: nedges is 44, must be at most the 25 cells of the 5 x 5 grid (without "
              "-n it is drawn from 3 to 99)\n");
}

TEST(Driver, AllPointsOnOneLineIsARunTimeFailure) {
    // Two rows: three points on one of them happen often; find such a seed.
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const RunResult r = run_in_process({"-a", "-n", "3", "-s", "40", "2"}, seed);
        // Status 0 means the three points made a triangle. The first seed with another status must
        // show the collinear failure, and the test ends there.
        if (r.status == 0) continue;
        EXPECT_EQ(r.status, EXIT_FAILURE_AT_RUN);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "gridpoly: all 3 points lie on one line; no polygon can be built\n");
        // The same seed draws the same points, so the picture path has to fail too, before it
        // writes a header or any other byte.
        const RunResult image = run_in_process({"-n", "3", "-s", "40", "2"}, seed);
        EXPECT_EQ(image.status, EXIT_FAILURE_AT_RUN);
        EXPECT_EQ(image.out, "");
        return;
    }
    FAIL() << "no collinear run found";
}

TEST(Driver, UsageErrorWritesNothingToOutput) {
    const RunResult r = run_in_process({"-a", "-x"}, 1);
    EXPECT_EQ(r.status, EXIT_USAGE);
    EXPECT_EQ(r.out, "");
    // The expected text stops at the closing parenthesis, with no line end after it.
    EXPECT_EQ(r.err, std::string("gridpoly: illegal option -- x\nUsage: gridpoly [-n nedges] [-a | "
                                 "-s xmax [ymax]]\n(") +
                         GRIDPOLY_TEST_WEB_ADDRESS + ")");
}

TEST(Driver, LostOutputIsReported) {
    for (const char* mode : {"-a", "-n5"}) {
        SCOPED_TRACE(mode);
        // Writes to /dev/full fail with ENOSPC. Since stdio buffers, a short list may meet that
        // error only when the stream is flushed, so run_program must notice it there too.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        testing::Capture err = testing::capture_open();
        std::string name = "gridpoly";
        std::string arg = mode;
        // argv needs writable characters and a closing null pointer; name and arg own the
        // characters and outlive the call.
        char* argv[] = {name.data(), arg.data(), nullptr};
        const int status = run_program(2, argv, 3, full, err.stream);
        std::fclose(full);
        const std::string text = testing::capture_close(err);
        EXPECT_EQ(status, EXIT_FAILURE_AT_RUN);
        // A search instead of an equality lets the run's other messages stand beside the write
        // error.
        EXPECT_NE(text.find("gridpoly: write error: No space left on device\n"), std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace gridpoly
