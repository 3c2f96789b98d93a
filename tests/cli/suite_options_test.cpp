// The options for test suites, run in process: chosen seeds, batches, complete
// polygons only, formats, help, and the picture kept off terminals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/driver.h"
#include "gridpoly/gridpoly.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::run_in_process;
using testing::RunResult;

// The base list comes in by value, so a test can extend the same args for several runs without
// changing them.
std::vector<std::string> plus(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SeedOption, EqualsTheRunAtThatClockSecond) {
    const std::vector<std::vector<std::string>> arg_sets = {
        {"-a"},
        {"-a", "-n", "30"},
        {"-a", "-s", "6", "-n", "30"},
        {"-n", "12", "-s", "40", "20"},
        {"-s", "16"},
        {"-a", "-n", "3", "-s", "40", "2"},  // collinear at some seeds
    };
    for (const auto& args : arg_sets) {
        for (uint32_t i = 0; i < 60; ++i) {
            // This amounts to i * 71582789; the largest, 59 * 71582789 = 4223384551, is still
            // below 2^32, so no seed wraps and the 60 are distinct.
            const uint32_t seed = i * 71582788u + i;  // spread over the whole range
            const RunResult at_clock = run_in_process(args, seed);
            // The clock handed to this run differs from seed in every case, because the exclusive
            // or is with a nonzero value. A run that ignored -r would therefore build from another
            // seed.
            const RunResult chosen =
                run_in_process(plus(args, {"-r", std::to_string(seed)}), seed ^ 0x5a5a5a5au);
            ASSERT_EQ(chosen.status, at_clock.status) << seed;
            ASSERT_EQ(chosen.err, at_clock.err) << seed;
            ASSERT_TRUE(chosen.out == at_clock.out) << "seed " << seed;
        }
    }
    // -r may come first and be grouped.
    EXPECT_EQ(run_in_process({"-ar", "99", "-n10"}, 1).out, run_in_process({"-an10"}, 99).out);
}

// The k-th polygon of a batch in a format, as the library writes it.
std::string expected_batch(const std::string& format, uint32_t first, uint32_t count,
                           int32_t nedges, Grid grid) {
    // format must be list, wkt or geojson: the last branch below takes any other name as geojson
    // items, but the collection's begin and end are written only for geojson itself.
    testing::Capture capture = testing::capture_open();
    std::FILE* f = capture.stream;
    if (format == "geojson") write_geojson_collection_begin(f);
    for (uint32_t k = 0; k < count; ++k) {
        // Unsigned addition wraps as the batch does: from 4294967290 the item k = 6 has seed 0 and
        // k = 11 has seed 5.
        const uint32_t seed = first + k;
        // A zero nedges is resolved here, for each seed, and not once for the batch, so polygons
        // of one batch may differ in size.
        const Polygon p =
            build_polygon(BuildRequest{seed, nedges != 0 ? nedges : default_nedges(seed), grid});
        if (format == "list") {
            if (k != 0) std::fputc('\n', f);
            write_vertex_list(p, f);
        } else if (format == "wkt") {
            write_wkt(p, f);
        } else {
            write_geojson_collection_item(p, k, f);
        }
    }
    if (format == "geojson") write_geojson_collection_end(f);
    return testing::capture_close(capture);
}

TEST(Batch, IsTheSingleRunsOfItsSeedsInOrderForEveryThreadCount) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        uint32_t first;
        uint32_t count;
        int32_t nedges;  // 0: each seed's own default
        Grid grid;
    };
    const Row rows[] = {
        {"list", {"-n", "20"}, 1000, 300, 20, {256, 256}},
        {"wkt", {"-n", "7", "-s", "30", "20"}, 5, 9000, 7, {30, 20}},  // several windows
        {"geojson", {"-n", "40", "-s", "64"}, 77, 200, 40, {64, 64}},
        {"list", {}, 12345, 500, 0, {256, 256}},                 // a default count per seed
        {"wkt", {"-n", "10"}, 4294967290u, 12, 10, {256, 256}},  // the seeds wrap around
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " from " + std::to_string(row.first));
        // One expected text per row serves all thread counts, so a run whose threads finish out of
        // order must still write in seed order.
        const std::string expected =
            expected_batch(row.name, row.first, row.count, row.nedges, row.grid);
        for (const char* threads : {"1", "3", "16"}) {
            SCOPED_TRACE(threads);
            const RunResult r =
                run_in_process(plus(row.args, {"-f", row.name, "-c", std::to_string(row.count),
                                               "-r", std::to_string(row.first), "-j", threads}),
                               0);
            // A batch with a partial polygon ends with status 1 though its polygons are written,
            // so both values pass here; 2, a refused command line, does not.
            EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
            EXPECT_TRUE(r.out == expected) << "batch output differs";
        }
    }
}

TEST(Batch, ListIsTheSingleRunsSeparatedByBlankLines) {
    std::string expected;
    for (uint32_t seed = 40; seed < 60; ++seed) {
        if (seed != 40) expected += "\n";
        // The reference runs take their seed from the clock, while the batch below gets -r 40 -c
        // 20 at clock 3, so seeds 40 to 59 must come from the option.
        expected += run_in_process({"-a", "-n", "25", "-s", "100"}, seed).out;
    }
    EXPECT_EQ(run_in_process({"-a", "-n", "25", "-s", "100", "-r", "40", "-c", "20"}, 3).out,
              expected);
    // -c 1 is one polygon, as without -c.
    EXPECT_EQ(run_in_process({"-a", "-c1", "-r40"}, 3).out, run_in_process({"-a"}, 40).out);
}

// Seeds 1100000020 and more give a partial polygon with -s 6 -n 30.
TEST(Batch, EachPartialPolygonIsNamedByItsSeed) {
    const RunResult r =
        run_in_process({"-f", "wkt", "-s", "6", "-n", "30", "-r", "1100000000", "-c", "40"}, 0);
    std::string expected_err;
    bool partial = false;
    for (uint32_t seed = 1100000000; seed < 1100000040; ++seed) {
        const Polygon p = build_polygon(seed, 30, 6, 6);
        if (p.outcome != Outcome::NONCONVERGENCE) continue;
        partial = true;
        expected_err += "gridpoly: nonconvergence at seed " + std::to_string(seed) + ": " +
                        std::to_string(p.vertices.size()) + " of 30 points are vertices\n";
    }
    // Without a partial polygon among the 40, expected_err would be empty and the comparison below
    // would say nothing about the messages.
    ASSERT_TRUE(partial);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expected_err);
    // Without -k the partial polygons stay in the output, in seed order with the rest; status 1
    // and the messages report them.
    EXPECT_EQ(r.out, expected_batch("wkt", 1100000000, 40, 30, {6, 6}));
    // A single polygon keeps its message.
    EXPECT_EQ(run_in_process({"-a", "-s", "6", "-n", "30", "-r", "1100000020"}, 0).err,
              "Nonconvergence\n");
}

TEST(Tries, WriteOnlyCompletePolygonsWhoseSeedsRebuildThem) {
    // A quarter of these are partial.
    const std::vector<std::string> args = {"-a", "-s", "20", "-n", "300"};
    const RunResult r =
        run_in_process(plus(args, {"-k", "1000", "-c", "12", "-r", "1000", "-j", "4"}), 0);
    ASSERT_EQ(r.status, 0) << r.err;
    // One "seed S" line per polygon; the run at S gives the same block.
    std::vector<uint32_t> seeds;
    size_t pos = 0;
    while (pos < r.err.size()) {
        const size_t end = r.err.find('\n', pos);
        // Without this stop an unterminated line would make end + 1 wrap to 0, and the loop would
        // read the text from the start for ever.
        ASSERT_NE(end, std::string::npos);
        const std::string line = r.err.substr(pos, end - pos);
        ASSERT_EQ(line.rfind("seed ", 0), 0u) << line;
        seeds.push_back(static_cast<uint32_t>(std::stoul(line.substr(5))));
        pos = end + 1;
    }
    ASSERT_EQ(seeds.size(), 12u);
    std::string expected;
    bool skipped = false;
    for (size_t k = 0; k < seeds.size(); ++k) {
        if (k != 0) {
            expected += "\n";
            EXPECT_GT(seeds[k], seeds[k - 1]);
            skipped = skipped || seeds[k] != seeds[k - 1] + 1;
        }
        // These are the same arguments without -k, so a partial polygon would end with status 1;
        // status 0 shows that the reported seed gives a complete polygon by itself.
        const RunResult single = run_in_process(plus(args, {"-r", std::to_string(seeds[k])}), 0);
        EXPECT_EQ(single.status, 0) << seeds[k];
        expected += single.out;
    }
    EXPECT_TRUE(skipped) << "no partial polygon was passed over";
    EXPECT_EQ(r.out, expected);
    // Seeds tried in order: no complete polygon between two written ones.
    for (uint32_t seed = seeds.front(); seed < seeds.back(); ++seed) {
        // The comparison works in both directions: a written seed must be complete, and a seed
        // left out between the first and the last written must not be.
        const bool written = std::find(seeds.begin(), seeds.end(), seed) != seeds.end();
        EXPECT_EQ(build_polygon(seed, 300, 20, 20).outcome == Outcome::COMPLETE, written) << seed;
    }
}

TEST(Tries, UsedUpEndTheRunKeepingWhatWasWritten) {
    // Find a seed whose polygon is complete followed by two partial ones.
    uint32_t seed = 1100000000;
    // Two partial seeds in a row are what -k 2 needs to run out, and the complete one before them
    // gives the run something to write first.
    while (build_polygon(seed, 30, 6, 6).outcome != Outcome::COMPLETE ||
           build_polygon(seed + 1, 30, 6, 6).outcome == Outcome::COMPLETE ||
           build_polygon(seed + 2, 30, 6, 6).outcome == Outcome::COMPLETE) {
        ++seed;
    }
    const std::string s = std::to_string(seed);
    // The limit counts per polygon: the first polygon succeeds at its first try, and the second
    // fails at seed + 1 and seed + 2. Were the tries counted over the whole run, -k 2 would end
    // after seed + 1.
    const RunResult r =
        run_in_process({"-f", "wkt", "-s", "6", "-n", "30", "-k", "2", "-c", "5", "-r", s}, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, wkt_text(build_polygon(seed, 30, 6, 6)));
    EXPECT_EQ(r.err, "seed " + s + "\ngridpoly: no complete polygon in 2 tries (seeds " +
                         std::to_string(seed + 1) + " to " + std::to_string(seed + 2) +
                         "); more tries (-k) or fewer vertices (-n) may help\n");
    // A single polygon: -k without -c.
    const RunResult single =
        run_in_process({"-a", "-s", "6", "-n", "30", "-k", "1", "-r", std::to_string(seed + 1)}, 0);
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.out, "");
}

TEST(Formats, PicturesTakeOnePolygonAndTerminalsNoTiffUnlessAsked) {
    const std::string picture_batch =
        " asks for several polygons, but -f tiff writes one picture; -f list, wkt and geojson "
        "take batches\n";
    struct Row {
        std::vector<std::string> args;
        bool terminal;
        int status;
        std::string err;
    };
    const std::string refused =
        "gridpoly: not writing a TIFF picture to a terminal: redirect standard output to a file, "
        "or use -a for the vertex list (-f tiff writes the picture anyway)\n";
    // The picture is the default format, so a row without -f or -a, {} or {"-k", "5"}, is refused
    // on a terminal, while naming tiff lets it through. The -c limit on pictures starts at 2: -c 1
    // with -f tiff asks for one polygon and passes.
    const Row rows[] = {
        {{"-c", "2"}, false, 2, "gridpoly: -c 2" + picture_batch},
        {{"-f", "tiff", "-c", "3"}, false, 2, "gridpoly: -c 3" + picture_batch},
        {{"-f", "svg", "-c", "2"},
         false,
         2,
         "gridpoly: -c 2 asks for several polygons, but -f svg writes one picture; -f list, wkt "
         "and geojson take batches\n"},
        {{}, true, 2, refused},
        {{"-f", "wkt", "-a"}, true, 0, ""},
        {{"-f", "tiff", "-a", "-f", "wkt"}, true, 0, ""},
        {{"-a", "-n", "5"}, true, 0, ""},
        {{"-k", "5"}, true, 2, refused},
        {{"-f", "tiff"}, true, 0, ""},
        {{"-a", "-f", "tiff", "-c", "1"}, true, 0, ""},
        {{"-f", "svg"}, true, 0, ""},
    };
    for (const Row& row : rows) {
        std::string name = row.terminal ? "terminal" : "file";
        for (const std::string& a : row.args) name += " [" + a + "]";
        SCOPED_TRACE(name);
        // Seed 8 gives a complete default polygon.
        const RunResult r = run_in_process(row.args, 8, row.terminal);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.err, row.err);
        // Output is empty exactly for status 2: a refused run must stop before its first byte, and
        // an accepted one must write something.
        EXPECT_EQ(r.out.empty(), row.status == 2);
    }
    EXPECT_EQ(run_in_process({"-f", "tiff"}, 8, true).out, run_in_process({}, 8).out);
}

TEST(HelpAndVersion, OnStandardOutputWithStatusZero) {
    const RunResult help = run_in_process({"-h"}, 1);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: gridpoly [-n nedges] [-a | -s xmax [ymax]] [-f format]", 0),
              0u);
    for (const char* item :
         {"-n nedges", "-s xmax [ymax]", "-a ", "-f format", "-r seed", "-c count", "-j threads",
          "-k tries", "-h ", "-V ", "geojson", "svg", "wkt", "tiff", "Exit status: 0"}) {
        EXPECT_NE(help.out.find(item), std::string::npos) << item;
    }
    // Every line fits an 80-column terminal.
    size_t line_start = 0;
    while (line_start < help.out.size()) {
        const size_t line_end = help.out.find('\n', line_start);
        // This leaves the test before line_end + 1 could wrap from npos to 0, which would restart
        // the scan endlessly.
        ASSERT_NE(line_end, std::string::npos) << "the help ends without a line end";
        EXPECT_LE(line_end - line_start, 80u) << help.out.substr(line_start, line_end - line_start);
        line_start = line_end + 1;
    }
    // -h wins over the rest of a good command line, which is still checked.
    EXPECT_EQ(run_in_process({"-a", "-n", "1", "-h"}, 1).out, help.out);
    EXPECT_EQ(run_in_process({"-h", "-x"}, 1).status, 2);

    const RunResult version = run_in_process({"-V"}, 1);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, "gridpoly " GRIDPOLY_TEST_VERSION "\n");
}

TEST(Batch, AWriteErrorStopsItAtOnce) {
    // On Linux this device can be opened but fails writes with ENOSPC, so the error comes at a
    // write or flush and not at opening. Systems without it skip the test.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    testing::Capture err = testing::capture_open();
    std::vector<std::string> args = {"gridpoly", "-f",         "wkt", "-n", "10",
                                     "-c",       "4000000000", "-k",  "3"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here on.
    // The closing null is not counted in argc, which is args.size().
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Four billion polygons would take hours: returning at all shows that
    // the run stopped and its threads were joined.
    const int status = run_program(static_cast<int>(args.size()), argv.data(), 1, full, err.stream);
    std::fclose(full);
    const std::string text = testing::capture_close(err);
    EXPECT_EQ(status, 1);
    const std::string message = "gridpoly: write error: No space left on device\n";
    // This guards the subtraction below: for a shorter text it would wrap and substr would throw.
    ASSERT_GE(text.size(), message.size());
    EXPECT_EQ(text.substr(text.size() - message.size()), message);
    // The first "gridpoly:" must be the one of the final message. Lines "seed S" from -k may stand
    // before it, but no second message.
    EXPECT_EQ(text.find("gridpoly:"), text.size() - message.size()) << "other messages";
}

}  // namespace
}  // namespace gridpoly
