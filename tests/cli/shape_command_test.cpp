/*
 * Runs the built executable with shape options and checks its exit status, standard output and
 * standard error. Expected output comes from three sources: files of pinned bytes, other runs of
 * the same program that must agree, and messages written out in the tests. Runs whose bytes are
 * compared fix the seed with -r, since the comparisons rely on the same seed giving the same
 * shape.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_capture.h"

namespace gridpoly {
namespace {

// Binary mode keeps the bytes as stored, which matters for the TIFF and for exact line ends. A
// file that cannot be opened yields an empty string, so it shows up as a mismatch in the caller's
// comparison.
std::string pinned(const std::string& name) {
    std::ifstream in(std::string(GRIDPOLY_TEST_DATA) + "/shapes/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ShapeCommand, EveryFormatWritesItsPinnedBytes) {
    // Two holes of 3 to 6 vertices each; the other shape has two parts and one hole, with no
    // vertex range given.
    const std::vector<std::string> holes{"-r", "7", "-n", "12", "-s", "40", "-H", "2:3:6"};
    const std::vector<std::string> parts{"-r", "7", "-n", "24", "-s", "40", "-m", "2", "-H", "1"};
    struct Row {
        std::vector<std::string> format;
        // Points at one of the two argument lists above, which outlive the table.
        const std::vector<std::string>* shape;
        const char* file;
    };
    const Row rows[] = {
        {{"-a"}, &holes, "holes.txt"},
        {{"-f", "wkt"}, &holes, "holes.wkt"},
        {{"-f", "geojson"}, &holes, "holes.geojson"},
        {{"-f", "geojsonseq", "-c", "2"}, &holes, "holes.geojsons"},
        {{"-f", "svg"}, &holes, "holes.svg"},
        {{"-f", "tiff"}, &holes, "holes.tif"},
        {{"-a"}, &parts, "parts.txt"},
        {{"-f", "wkt"}, &parts, "parts.wkt"},
        {{"-f", "geojson"}, &parts, "parts.geojson"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::vector<std::string> args = row.format;
        args.insert(args.end(), row.shape->begin(), row.shape->end());
        const testing::RunResult r = testing::run_executable(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, pinned(row.file));
    }
}

// Three outcomes are told apart by status: 1 with the polygon written when its holes do not fit, 1
// with empty output when -k finds no complete shape, and 2 when the request cannot be met on the
// grid at all.
TEST(ShapeCommand, NoHolesIsThePolygonAndWhatCannotFitFailsWithWhatWasBuilt) {
    // -H 0 writes the polygon of the same seed, byte for byte.
    for (const char* format : {"list", "wkt"}) {
        const testing::RunResult plain =
            testing::run_executable({"-f", format, "-r", "5", "-n", "40", "-c", "3"});
        const testing::RunResult none =
            testing::run_executable({"-f", format, "-r", "5", "-n", "40", "-c", "3", "-H", "0"});
        EXPECT_EQ(none.out, plain.out);
        // The statuses are compared with each other and not with 0, because the point is that -H 0
        // changes nothing, whatever the plain run reports.
        EXPECT_EQ(none.status, plain.status);
    }
    // A full 4 x 4 grid has no room for a hole: the polygon is written, and
    // the message names how many holes were made.
    const testing::RunResult full =
        testing::run_executable({"-f", "wkt", "-r", "1", "-n", "16", "-s", "4", "-H", "2"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out.rfind("POLYGON ((", 0), 0u);
    EXPECT_EQ(full.err, std::string(GRIDPOLY_EXECUTABLE) +
                            ": at seed 1 0 of 2 holes were made, 0 of them partial\n");
    // With -k such seeds are passed over, and a run of them ends the batch.
    const testing::RunResult tried = testing::run_executable(
        {"-f", "wkt", "-r", "1", "-n", "16", "-s", "4", "-H", "2", "-k", "3"});
    EXPECT_EQ(tried.status, 1);
    EXPECT_EQ(tried.out, "");
    // Three tries from seed 1 cover seeds 1 to 3, and the message must name that range.
    EXPECT_EQ(tried.err, std::string(GRIDPOLY_EXECUTABLE) +
                             ": no complete shape in 3 tries (seeds 1 to 3); more tries (-k), "
                             "fewer holes (-H) or a larger grid may help\n");
    const testing::RunResult range =
        testing::run_executable({"-f", "wkt", "-n", "8", "-s", "7", "-m", "9"});
    EXPECT_EQ(range.status, 2);
    EXPECT_EQ(range.out, "");
    EXPECT_EQ(range.err, std::string(GRIDPOLY_EXECUTABLE) +
                             ": 9 parts need sub-grids of at least 2 x 2, and the 7 x 7 grid "
                             "gives 1 x 1\n");
}

// A batch of 3 from seed 5 uses seeds 5, 6 and 7. Each record must equal a separator byte followed
// by the whole output of a single geojson run with that seed, final newline included, so a change
// to either format alone breaks the match.
TEST(ShapeCommand, GeojsonSequenceRecordsAreTheFeaturesOfSingleRuns) {
    for (const char* holes : {"", "2"}) {
        std::vector<std::string> args{"-f", "geojsonseq", "-r", "5", "-n", "40", "-c", "3"};
        // The empty string stands for a run without -H, which is not the same command line as -H
        // 0.
        if (*holes != '\0') args.insert(args.end(), {"-H", holes});
        const testing::RunResult batch = testing::run_executable(args);
        std::string expected;
        for (const char* seed : {"5", "6", "7"}) {
            std::vector<std::string> one{"-f", "geojson", "-r", seed, "-n", "40"};
            if (*holes != '\0') one.insert(one.end(), {"-H", holes});
            expected.push_back('\x1e');  // RFC 8142's record separator
            expected += testing::run_executable(one).out;
        }
        EXPECT_EQ(batch.out, expected);
    }
}

// Seeds that are passed over must not reduce the batch: 20 polygons are asked for and 20 lines of
// WKT must arrive, one for each polygon.
TEST(ShapeCommand, NoCollinearCornersPassesOverSeedsAndReportsEach) {
    const testing::RunResult r =
        testing::run_executable({"-f", "wkt", "-g", "-r", "1", "-n", "50", "-s", "16", "-c", "20"});
    // Status 0 goes together with text on standard error here, because the seed lines are reports
    // and not failures.
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) ++count;
    EXPECT_EQ(count, 20u);
    std::istringstream seeds(r.err);
    size_t reported = 0;
    while (std::getline(seeds, line)) reported += line.rfind("seed ", 0) == 0 ? 1u : 0u;
    // The number of seed lines must equal the number of polygons written, however many seeds were
    // passed over.
    EXPECT_EQ(reported, 20u);
}

}  // namespace
}  // namespace gridpoly
