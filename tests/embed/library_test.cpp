#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "gridpoly/gridpoly.h"
#include "support/polygon_check.h"
#include "support/reference_runs.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::RunResult;

// Everything a writer put on a stream, and what it returned.
struct Written {
    int32_t result;
    std::string bytes;
};

Written capture(const Polygon& polygon, bool list) {
    testing::Capture sink = testing::capture_open();
    Written written{0, {}};
    if (list) {
        write_vertex_list(polygon, sink.stream);
    } else {
        written.result = write_image(polygon, sink.stream);
    }
    written.bytes = testing::capture_close(sink);
    return written;
}

// The default vertex count of a command run at this clock second, from the
// generator's arithmetic written out: first value mod 97, plus 3.
int32_t default_nedges(uint32_t seed) {
    const uint32_t state = seed * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7fffu) % 97 + 3;
}

// The status and messages the command gives for a library outcome.
RunResult command_view(const Polygon& polygon, int32_t nedges) {
    switch (polygon.outcome) {
        case Outcome::COMPLETE:
            return {0, {}, {}};
        case Outcome::NONCONVERGENCE:
            return {1, {}, messages::NONCONVERGENCE};
        case Outcome::ON_ONE_LINE: {
            char text[128];
            std::snprintf(text, sizeof text, messages::ON_ONE_LINE, "gridpoly", nedges);
            return {1, {}, text};
        }
        case Outcome::OUT_OF_RANGE:
            return {2, {}, {}};
        case Outcome::OUT_OF_MEMORY:
        case Outcome::CANCELLED:  // not reached: no build here has a cancel flag
            break;
    }
    return {-1, {}, "out of memory"};
}

struct Comparison {
    const char* name;
    std::vector<std::string> args;  // the command's arguments after its name
    int32_t nedges;                 // 0: the default the command draws
    int32_t xmax;
    int32_t ymax;
    bool list;
    uint32_t first_seed;
    uint32_t seeds;
};

// Compares the library with the command's own code path run in process.
// Returns the outcome seen.
Outcome compare_one(const Comparison& row, uint32_t seed) {
    const int32_t nedges = row.nedges != 0 ? row.nedges : default_nedges(seed);
    const RunResult command = testing::run_in_process(row.args, seed);
    const Polygon polygon = build_polygon(seed, nedges, row.xmax, row.ymax);
    const Written written = capture(polygon, row.list);
    const RunResult expected = command_view(polygon, nedges);
    EXPECT_EQ(command.status, expected.status) << "seed " << seed;
    EXPECT_EQ(command.err, expected.err) << "seed " << seed;
    EXPECT_TRUE(command.out == written.bytes) << "seed " << seed << ": outputs differ";
    if (!row.list) {
        EXPECT_EQ(written.result, polygon.outcome == Outcome::ON_ONE_LINE ? -1 : 0);
    }
    return polygon.outcome;
}

TEST(LibraryMatchesCommand, ByteForByteOverSeeds) {
    const Comparison rows[] = {
        {"ListDefaultCount", {"-a"}, 0, 256, 256, true, 1000000000, 60},
        {"ListDefaultGrid", {"-a", "-n", "60"}, 60, 256, 256, true, 0, 200},
        {"ImageDefaultGrid", {"-n", "60"}, 60, 256, 256, false, 0, 30},
        // About one run in seven does not converge here.
        {"ListCrowded", {"-a", "-n", "150", "-s", "64", "64"}, 150, 64, 64, true, 0, 200},
        {"ImageCrowded", {"-n150", "-s", "64"}, 150, 64, 64, false, 0, 100},
        {"ImageOblongGrid", {"-s", "7", "5", "-n", "6"}, 6, 7, 5, false, 2000, 200},
        {"ListEveryCell", {"-a", "-s", "3", "-n", "9"}, 9, 3, 3, true, 0, 200},
        {"ListHullOnly", {"-a", "-n", "3"}, 3, 256, 256, true, 0, 50},
        // A quarter of the triples fall on one row.
        {"ListOnOneLine", {"-a", "-s", "1000", "2", "-n", "3"}, 3, 1000, 2, true, 0, 40},
        {"ImageOnOneLine", {"-s", "1000", "2", "-n", "3"}, 3, 1000, 2, false, 0, 40},
        // Known nonconvergent runs of the pinned reference outputs.
        {"ListPinnedNonconvergent", {"-a", "-n", "99"}, 99, 256, 256, true, 0, 1},
        {"ImagePinnedNonconvergent", {"-s", "6", "-n", "30"}, 30, 6, 6, false, 1100000020, 1},
        // The example of the interface's documentation.
        {"ListDocumented", {"-a", "-n", "500", "-s", "4096", "4096"}, 500, 4096, 4096, true, 17, 2},
    };
    int32_t seen[5] = {};
    for (const Comparison& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint32_t k = 0; k < row.seeds; ++k) {
            ++seen[static_cast<int32_t>(compare_one(row, row.first_seed + k))];
        }
    }
    // The seeds must keep reaching every outcome a run can have.
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::COMPLETE)], 0);
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::NONCONVERGENCE)], 10);
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::ON_ONE_LINE)], 5);
}

// The real executable seeds from the clock: a run is compared when the clock
// shows the same second before and after it, else it is run again.
TEST(LibraryMatchesCommand, RealExecutableAtClockSecond) {
    const Comparison rows[] = {
        {"ListDefaultCount", {"-a"}, 0, 256, 256, true, 0, 0},
        {"ListCrowded", {"-a", "-n", "150", "-s", "64", "64"}, 150, 64, 64, true, 0, 0},
        {"ImageOblongGrid", {"-n", "40", "-s", "50", "30"}, 40, 50, 30, false, 0, 0},
    };
    for (const Comparison& row : rows) {
        SCOPED_TRACE(row.name);
        bool compared = false;
        for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
            const std::time_t before = std::time(nullptr);
            const RunResult command = testing::run_executable(row.args);
            if (std::time(nullptr) != before) continue;
            const auto seed = static_cast<uint32_t>(static_cast<uint64_t>(before));
            const int32_t nedges = row.nedges != 0 ? row.nedges : default_nedges(seed);
            const Polygon polygon = build_polygon(seed, nedges, row.xmax, row.ymax);
            const RunResult expected = command_view(polygon, nedges);
            EXPECT_EQ(command.status, expected.status) << "seed " << seed;
            EXPECT_EQ(command.err, expected.err) << "seed " << seed;
            EXPECT_TRUE(command.out == capture(polygon, row.list).bytes) << "seed " << seed;
            compared = true;
        }
        EXPECT_TRUE(compared) << "the clock moved during every run";
    }
}

struct Pinned {
    const char* file;  // in tests/data: the command's output at this seed
    uint32_t seed;
    int32_t nedges;  // 0: the default the command draws
    int32_t xmax;
    int32_t ymax;
    Outcome outcome;
};

// Outputs of an independent implementation, so that a fault shared by the
// command and the library (they are one code path) still shows.
TEST(LibraryReproducesPinnedRuns, BothOutputs) {
    const Pinned rows[] = {
        {"v01.txt", 1000000000, 30, 256, 256, Outcome::COMPLETE},
        {"v02.txt", 1000000001, 0, 256, 256, Outcome::COMPLETE},
        {"v03.txt", 0, 99, 256, 256, Outcome::NONCONVERGENCE},
        {"v04.txt", 1234567890, 200, 64, 64, Outcome::COMPLETE},
        {"v05.txt", 1100000020, 30, 6, 6, Outcome::NONCONVERGENCE},
        {"v06.txt", 77, 12, 5, 5, Outcome::COMPLETE},
        {"v07.txt", 31337, 50, 8, 8, Outcome::COMPLETE},
        {"v08.txt", 42, 3, 256, 256, Outcome::COMPLETE},
        {"v09.tif", 2024, 6, 7, 5, Outcome::COMPLETE},
        {"v10.tif", 1100000020, 30, 6, 6, Outcome::NONCONVERGENCE},
        {"v11.tif", 1000000000, 30, 256, 256, Outcome::COMPLETE},
        {"v12.txt", 99, 10, 100, 50, Outcome::COMPLETE},
    };
    for (const Pinned& row : rows) {
        SCOPED_TRACE(row.file);
        const int32_t nedges = row.nedges != 0 ? row.nedges : default_nedges(row.seed);
        const Polygon polygon = build_polygon(row.seed, nedges, row.xmax, row.ymax);
        EXPECT_EQ(polygon.outcome, row.outcome);
        const bool list = std::string(row.file).ends_with(".txt");
        EXPECT_TRUE(capture(polygon, list).bytes == testing::read_test_file(row.file))
            << "output differs";
    }
}

struct Range {
    const char* name;
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
    bool accepted;
};

// The library refuses exactly what the command refuses.
TEST(LibraryMatchesCommand, RangesAgree) {
    const Range rows[] = {
        {"SmallestGrid", 3, 2, 2, true},
        {"EveryCellOfSmallestGrid", 4, 2, 2, true},
        {"MoreEdgesThanCells", 5, 2, 2, false},
        {"TwoEdges", 2, 10, 10, false},
        {"NegativeEdges", -1, 10, 10, false},
        {"OneColumn", 3, 1, 50, false},
        {"OneRow", 3, 50, 1, false},
        {"NegativeWidth", 3, -5, 5, false},
        {"LargestGrid", 3, 32767, 32769, true},  // 2^30 - 1 cells
        {"GridOf2To30Cells", 3, 32768, 32768, false},
        {"GridOf2To30CellsOblong", 3, 65536, 16384, false},
        {"ProductBeyond32Bits", 3, 65536, 65536, false},
    };
    for (const Range& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> args = {"-a",
                                               "-n",
                                               std::to_string(row.nedges),
                                               "-s",
                                               std::to_string(row.xmax),
                                               std::to_string(row.ymax)};
        const RunResult command = testing::run_in_process(args, 7);
        const Polygon polygon = build_polygon(7, row.nedges, row.xmax, row.ymax);
        EXPECT_EQ(command.status == 2, !row.accepted);
        EXPECT_EQ(polygon.outcome == Outcome::OUT_OF_RANGE, !row.accepted);
        if (row.accepted) continue;
        EXPECT_TRUE(polygon.vertices.empty() && polygon.leftover.empty());
        EXPECT_EQ(capture(polygon, true).bytes, "");
        const Written image = capture(polygon, false);
        EXPECT_EQ(image.result, -1);
        EXPECT_EQ(image.bytes, "");
    }
}

// What the interface promises about the plain data, checked with the
// independent brute-force helpers.
TEST(LibraryContracts, VerticesLeftoverAndArrayOrder) {
    int32_t nonconvergent = 0;
    for (uint32_t seed = 0; seed < 100; ++seed) {
        SCOPED_TRACE(seed);
        const Polygon polygon = build_polygon(seed, 150, 64, 64);
        ASSERT_TRUE(polygon.outcome == Outcome::COMPLETE ||
                    polygon.outcome == Outcome::NONCONVERGENCE);
        EXPECT_EQ(polygon.xmax, 64);
        EXPECT_EQ(polygon.ymax, 64);
        const size_t n = polygon.vertices.size();
        EXPECT_EQ(n + polygon.leftover.size(), 150u);
        EXPECT_EQ(polygon.leftover.empty(), polygon.outcome == Outcome::COMPLETE);
        if (polygon.outcome == Outcome::NONCONVERGENCE) ++nonconvergent;

        std::vector<Point> array;
        for (size_t i = 0; i < n; ++i) array.push_back(array_vertex(polygon, i));
        EXPECT_TRUE(std::equal(array.rbegin(), array.rend(), polygon.vertices.begin()));
        for (const Point& v : array) EXPECT_GE(v.y, array[0].y);
        EXPECT_EQ(testing::simplicity_fault(polygon.vertices), "");
        EXPECT_GT(testing::doubled_area(polygon.vertices), 0);  // counter-clockwise, y up
        for (const Point& q : polygon.leftover) {
            EXPECT_EQ(testing::point_location(polygon.vertices, q), 1);
        }
    }
    EXPECT_GT(nonconvergent, 0);
}

}  // namespace
}  // namespace gridpoly
