/*
 * Checks how parse_options reads -H, -m and -g, and that -f accepts geojsonseq. Each row goes
 * through the local parse, which returns only status and options, since the message texts play no
 * part here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"

namespace gridpoly {
namespace {

struct Parsed {
    int32_t status;
    Options options;
};

// Takes its arguments by value so that the program name can be put in front. That insertion must
// come before the pointers are collected, as it moves the strings.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "gridpoly");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    Options options{0, 99, 256, 256};
    // Gives parse_options a stream to write to; whatever it writes is dropped when the file is
    // closed.
    std::FILE* err = std::tmpfile();
    const int32_t status =
        parse_options(static_cast<int32_t>(argv.size()), argv.data(), options, err);
    std::fclose(err);
    return {status, options};
}

TEST(ShapeOptions, HolesPartsAndCollinearCornersAreRead) {
    struct Row {
        std::vector<std::string> args;
        // holes is -1 without -H, because 0 is a valid request. A single bound serves as both: 8:5
        // gives low 5 and high 5, while a plain 8 leaves both at 0.
        int32_t holes, low, high, parts, no_collinear;
    };
    const Row rows[] = {
        {{}, -1, 0, 0, 0, 0},
        {{"-H", "0"}, 0, 0, 0, 0, 0},
        {{"-H8"}, 8, 0, 0, 0, 0},
        {{"-H", "8:5"}, 8, 5, 5, 0, 0},
        {{"-H", "8:5:20"}, 8, 5, 20, 0, 0},
        {{"-H", "100000:3:1048576"}, 100000, 3, 1048576, 0, 0},
        {{"-m", "5", "-H", "2"}, 2, 0, 0, 5, 0},
        {{"-gm1"}, -1, 0, 0, 1, 1},
        {{"-ag", "-H", "007"}, 7, 0, 0, 0, 1},
    };
    for (const Row& row : rows) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const Parsed p = parse(row.args);
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.options.holes, row.holes);
        EXPECT_EQ(p.options.hole_low, row.low);
        EXPECT_EQ(p.options.hole_high, row.high);
        EXPECT_EQ(p.options.parts, row.parts);
        EXPECT_EQ(p.options.no_collinear, row.no_collinear);
    }
    EXPECT_EQ(parse({"-f", "geojsonseq"}).options.format, Format::GEOJSONSEQ);
}

}  // namespace
}  // namespace gridpoly
