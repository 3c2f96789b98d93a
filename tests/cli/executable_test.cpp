// The real program, run as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/reference_runs.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::run_executable;
using testing::run_executable_at;
using testing::RunResult;

// Follows the first line of an error about the options themselves. The program names itself by the
// path it was started with, hence the macro in the usage line.
const std::string USAGE_TAIL =
    "Usage: " GRIDPOLY_EXECUTABLE " [-n nedges] [-a | -s xmax [ymax]]\n(" GRIDPOLY_TEST_WEB_ADDRESS
    ")";

TEST(Executable, ReproducesTheReferenceRunsAtTheirClockSecond) {
    for (const testing::ReferenceRun& run : testing::reference_runs()) {
        SCOPED_TRACE(run.file);
        // Without -r the clock second is the seed, so setting the clock to run.seed lets the real
        // program reproduce the stored runs.
        const RunResult r = run_executable_at(run.args, run.seed);
        EXPECT_EQ(r.status, run.status);
        EXPECT_EQ(r.err, run.err);
        EXPECT_TRUE(r.out == testing::read_test_file(run.file)) << "output differs";
    }
}

TEST(Executable, NonconvergenceListsThePartialPolygonAndFails) {
    // -s 6 -n 30 at these seconds leaves points over.
    for (uint32_t second : {1100000020u}) {
        // Thirty points on 36 cells is a crowded grid. Not every seed fails on it, so the second
        // is fixed to one that does.
        const RunResult r = run_executable_at({"-a", "-s", "6", "-n", "30"}, second);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Nonconvergence\n");
        std::vector<testing::Vertex> vertices;
        // The failed run still lists what it built: a valid polygon of at least three vertices,
        // but fewer than 30 because the leftover points are missing from it.
        ASSERT_TRUE(testing::parse_vertex_list(r.out, vertices));
        EXPECT_GE(vertices.size(), 3u);
        EXPECT_LT(vertices.size(), 30u);
    }
}

// -j never changes a byte: a single polygon, and batches of fewer and of
// more polygons than threads.
TEST(Executable, ThreadCountsGiveTheSameBytes) {
    // Each set fixes its seed with -r; otherwise runs started in different seconds would differ
    // for that reason alone. The batch of 3 has more polygons than 2 threads but fewer than 15 or
    // 64, and the batch of 200 has more than any of them.
    const std::vector<std::vector<std::string>> runs = {
        {"-a", "-n", "5000", "-s", "1000", "-r", "5"},
        {"-f", "wkt", "-n", "30000", "-s", "800", "-c", "3", "-r", "9"},
        {"-f", "wkt", "-n", "50", "-c", "200", "-r", "1"},
    };
    for (const std::vector<std::string>& args : runs) {
        std::vector<std::string> single = args;
        single.insert(single.end(), {"-j", "1"});
        const RunResult want = run_executable(single);
        // Leftover points are a valid result to compare, so status 1 passes. Status 2 would mean
        // refused arguments, and equal refusals would say nothing about threads.
        ASSERT_TRUE(want.status == 0 || want.status == 1) << want.err;
        for (const char* threads : {"2", "15", "64"}) {
            std::vector<std::string> more = args;
            more.insert(more.end(), {"-j", threads});
            SCOPED_TRACE(std::string("-j ") + threads + " " + args[2]);
            const RunResult got = run_executable(more);
            EXPECT_EQ(got.status, want.status);
            EXPECT_EQ(got.err, want.err);
            EXPECT_TRUE(got.out == want.out) << "output differs";
        }
    }
}

TEST(Executable, DefaultRunWritesADefaultSizedTiff) {
    const RunResult r = run_executable({});
    EXPECT_TRUE(r.status == 0 || (r.status == 1 && r.err == "Nonconvergence\n")) << r.err;
    // Three bytes for each of the 256 x 256 pixels make 196608, and 206 further bytes make 196814.
    // The size is the same whether or not the polygon is complete.
    EXPECT_EQ(r.out.size(), 3u * 256 * 256 + 206);
    // The length is given because the text holds zero bytes, at the first of which a plain
    // conversion would stop. After the big-endian mark and the number 42 comes the directory's
    // offset, 0x00030008 = 196616: the 8 header bytes plus 196608 bytes of pixels.
    EXPECT_EQ(r.out.substr(0, 8), std::string("MM\0\x2a\0\x03\0\x08", 8));
}

TEST(Executable, ListRunUsesTheClock) {
    const RunResult r = run_executable({"-a", "-n", "20", "-s", "1000"});
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
    std::vector<testing::Vertex> vertices;
    ASSERT_TRUE(testing::parse_vertex_list(r.out, vertices));
    // The clock picks the seed, so only bounds can be checked: a complete polygon has 20 vertices,
    // a partial one fewer, and coordinates run from 0 to 999.
    EXPECT_LE(vertices.size(), 20u);
    for (const testing::Vertex& v : vertices) {
        EXPECT_GE(v.x, 0);
        EXPECT_LT(v.x, 1000);
        EXPECT_GE(v.y, 0);
        EXPECT_LT(v.y, 1000);
    }
}

TEST(Executable, ExitStatusesOfUsageErrors) {
    struct Row {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string name = GRIDPOLY_EXECUTABLE;
    // Errors in the options carry the usage text; values that parse but do not suit a run get a
    // single line. 4294967552 is 2^32 + 256, which would pass as 256 if it were cut to 32 bits.
    // "--" is read as the unknown option "-", not as the end of the options.
    const Row rows[] = {
        {{"-x"}, name + ": illegal option -- x\n" + USAGE_TAIL},
        {{"--"}, name + ": illegal option -- -\n" + USAGE_TAIL},
        {{"-a", "-n"}, name + ": option requires an argument -- n\n" + USAGE_TAIL},
        {{"-s", "4294967552"}, name + ": value out of range for -s: 4294967552\n" + USAGE_TAIL},
        {{"-a", "-s", "1"}, name + ": xmax is 1, must be at least 2\n"},
        {{"-a", "-n", "1"}, name + ": nedges is 1, must be at least 3\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        const RunResult r = run_executable(row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, row.err);
    }
}

TEST(Executable, AllPointsOnOneLineFails) {
    for (uint32_t second = 0; second < 200; ++second) {
        const RunResult r = run_executable_at({"-a", "-n", "3", "-s", "40", "2"}, second);
        // Status 0 means a triangle; the loop goes on to the next second until three points fall
        // on one row.
        if (r.status == 0) continue;
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(GRIDPOLY_EXECUTABLE) +
                             ": all 3 points lie on one line; no polygon can be built\n");
        return;
    }
    FAIL() << "no collinear run found";
}

TEST(Executable, ExhaustedMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    // Under a 64 MiB address-space limit the point arrays of five million
    // points cannot be allocated, on the list path and on the picture path.
    for (const char* args : {"-a -n 5000000 -s 32768 32767", "-n 5000000 -s 32768 32767"}) {
        SCOPED_TRACE(args);
        // ulimit -v counts in KiB, so 65536 is 64 MiB. exec puts the program in the shell's place
        // under that limit, and the status is then the program's own. The grid is the largest
        // accepted one, so five million points pass the range checks and the run gets as far as
        // allocating.
        const RunResult r = testing::run_shell(std::string("ulimit -v 65536; exec ") +
                                               GRIDPOLY_EXECUTABLE + " " + args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(GRIDPOLY_EXECUTABLE) + ": out of memory\n");
    }
}

TEST(Executable, PictureLargerThanTheMemoryLimitIsWrittenWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
    // The 8192 x 8192 raster alone takes the whole 64 MiB: the picture is
    // drawn a few rows at a time, so it still comes out, the same bytes as
    // without the limit.
    const std::string run = std::string(GRIDPOLY_EXECUTABLE) + " -n 50 -s 8192 8192 -r 1 | cksum";
    const RunResult limited = testing::run_shell("ulimit -v 65536; " + run);
    const RunResult unlimited = testing::run_shell(run);
    EXPECT_EQ(limited.status, 0);
    EXPECT_EQ(limited.err, "");
    // cksum prints a checksum, a space and the byte count. Cutting after the first space leaves
    // the count: 3 x 8192 x 8192 + 206 = 201326798. The pipeline's status is that of cksum, so
    // this count and the equal checksums are what show the picture is whole.
    EXPECT_EQ(unlimited.out.substr(unlimited.out.find(' ') + 1), "201326798\n");
    EXPECT_EQ(limited.out, unlimited.out);
}

TEST(Executable, ChosenSeedEqualsTheRunAtThatClockSecond) {
    const std::vector<std::vector<std::string>> arg_sets = {
        {"-a"}, {"-a", "-n", "40", "-s", "64"}, {"-n", "9", "-s", "30", "20"}, {"-s", "5"}};
    for (const auto& args : arg_sets) {
        for (uint32_t seed : {0u, 1u, 1100000020u, 2024u, 4294967295u}) {
            std::vector<std::string> chosen = args;
            chosen.insert(chosen.end(), {"-r", std::to_string(seed)});
            const RunResult a = run_executable_at(args, seed);
            // The clock is moved by 12345 seconds, so a run that ignored -r would use another
            // seed. The sum wraps in 32 bits: 4294967295 becomes 12344.
            const RunResult b = run_executable_at(chosen, seed + 12345);
            // Status and error text are compared as well because some runs may be refused: -s 5
            // has 25 cells, and the drawn count can be larger.
            EXPECT_EQ(b.status, a.status) << seed;
            EXPECT_EQ(b.err, a.err) << seed;
            EXPECT_TRUE(b.out == a.out) << "seed " << seed;
        }
    }
}

TEST(Executable, NewOptionsAndTheirUsageErrors) {
    struct Row {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string name = GRIDPOLY_EXECUTABLE;
    const std::string hint = "Try '" + name + " -h' for more information.\n";
    // The refusals end in three ways: with the -h hint when an option's value is missing or
    // unusable, with the usage text for an unknown option, and with nothing more when valid
    // options contradict each other. "--version" fails at its second dash, which is read as an
    // option letter.
    const Row rows[] = {
        {{"-h"}, 0, ""},
        {{"-V"}, 0, ""},
        {{"-f", "wkt", "-c", "3", "-j", "2", "-n", "5"}, 0, ""},
        {{"-r", "x1"}, 2, name + ": -r takes a seed from 0 to 4294967295, not 'x1'\n" + hint},
        {{"-c", "0"}, 2, name + ": -c takes a count from 1 to 4294967295, not '0'\n" + hint},
        {{"-j", "-1"}, 2, name + ": -j takes a thread count from 1 to 1024, not '-1'\n" + hint},
        {{"-k"}, 2, name + ": option requires an argument -- k\n" + hint},
        {{"-f", "gif"}, 2, name + ": -f takes list, tiff, wkt, geojson, geojsonseq or svg, not 'gif'\n" + hint},
        {{"-c", "2", "-f", "svg"},
         2,
         name + ": -c 2 asks for several polygons, but -f svg writes one picture; -f list, wkt "
                "and geojson take batches\n"},
        {{"--version"}, 2, name + ": illegal option -- -\n" + USAGE_TAIL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.err);
        const RunResult r = run_executable(row.args);
        EXPECT_EQ(r.status, row.status);
        // One comparison covers both directions: a refused line prints nothing to the output, and
        // an accepted one must print something.
        EXPECT_EQ(r.out.empty(), row.status == 2);
        EXPECT_EQ(r.err, row.err);
    }
    EXPECT_EQ(run_executable({"-V"}).out, "gridpoly " GRIDPOLY_TEST_VERSION "\n");
}

TEST(Executable, OperandsAreIgnored) {
    // "extra" ends the options, so the -x after it is never read as one, although it would be
    // illegal before it. The fixed second makes both runs draw the same points.
    const RunResult with = run_executable_at({"-a", "-n", "8", "extra", "-x"}, 31);
    const RunResult without = run_executable_at({"-a", "-n", "8"}, 31);
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(with.err, "");
}

}  // namespace
}  // namespace gridpoly
