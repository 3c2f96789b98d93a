/*
 * Checks parse_options and read_number in-process, with tables of command lines and the results
 * they must give. The local parse turns a row's arguments into argc and argv, runs parse_options
 * on preset Options while capturing its messages, and hands back status, options and text
 * together. Accepted rows must leave the error text empty; rejected rows must return -1 and match
 * the whole message, which is the row's first line followed by the usage text or the hint to -h.
 * The letters -n and -s read numbers loosely, while the later letters refuse a value that does not
 * fit as a whole, so the two groups have separate tables.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/capture.h"

namespace gridpoly {
namespace {

// No row passes 42 to -n, so finding 42 in nedges shows that parse_options left the caller's value
// alone.
constexpr int32_t DEFAULT_NEDGES = 42;

// Status, options and messages of one call, kept together because a failed parse still leaves
// options worth checking.
struct ParseResult {
    int32_t status;
    Options options;
    std::string err;
};

// The argv pointers point into the strings of storage, so storage must be complete before the
// first pointer is taken: a later insertion could move the strings. The closing null pointer
// follows the convention of main and is not counted in the argument count, which comes from
// storage.
ParseResult parse(const std::vector<std::string>& args) {
    std::vector<std::string> storage{"gridpoly"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // These start values are what the rows expect for every option that is not on the command
    // line: 0 for ascii_output, 42 edges and a 256 by 256 grid.
    ParseResult result{0, Options{0, DEFAULT_NEDGES, 256, 256}, {}};
    testing::Capture err = testing::capture_open();
    result.status = parse_options(static_cast<int32_t>(storage.size()), argv.data(), result.options,
                                  err.stream);
    // The text is collected only after parse_options has returned, so it holds everything the call
    // wrote.
    result.err = testing::capture_close(err);
    return result;
}

// One accepted command line and the four values it must leave behind. Each row states all four, so
// an option that disturbs a neighbour's value is noticed too.
struct OptionRow {
    std::vector<std::string> args;
    int32_t ascii_output;
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
};

// The rows pin which arguments -n and -s consume. In -s 100 0 -a, the 100 sets both xmax and ymax,
// the candidate 0 is given back, and as an operand it ends processing before -a, so ascii_output
// stays 0. In -s 100 -20 the candidate reads as nonzero and becomes ymax in spite of its dash.
// Text without digits reads as 0, which is a value and not an error.
TEST(ParseOptions, AcceptedCommandLines) {
    const int32_t D = DEFAULT_NEDGES;
    const OptionRow rows[] = {
        {{}, 0, D, 256, 256},
        {{"-n", "10"}, 0, 10, 256, 256},
        {{"-n10"}, 0, 10, 256, 256},
        {{"-n0", "10"}, 0, 10, 256, 256},  // an attached 0 takes the next argument
        {{"-an10"}, 1, 10, 256, 256},
        {{"-na", "10"}, 0, 10, 256, 256},  // the 'a' is value text of -n
        {{"-n", "-a"}, 0, 0, 256, 256},    // the next argument is the value, whatever it holds
        {{"-s", "100"}, 0, D, 100, 100},
        {{"-s100", "50"}, 0, D, 100, 50},
        {{"-s", "100", "50"}, 0, D, 100, 50},
        {{"-s", "100", "-a"}, 1, D, 100, 100},       // the candidate is given back
        {{"-s", "100", "0", "-a"}, 0, D, 100, 100},  // the given-back 0 ends processing
        {{"-s", "100", "200", "300"}, 0, D, 100, 200},
        {{"-s", "50", "-n", "10"}, 0, 10, 50, 50},
        {{"-s", "100", "-20"}, 0, D, 100, -20},
        {{"-s10", "-s", "20"}, 0, D, 20, 20},
        {{"-", "-a"}, 1, D, 256, 256},
        {{"-a", "foo", "-n", "5"}, 1, D, 256, 256},
        {{"-n", "5", "-n", "7"}, 0, 7, 256, 256},
        {{"-n", "12abc"}, 0, 12, 256, 256},
        {{"-n", "+7"}, 0, 7, 256, 256},
        {{"-n", " \t12"}, 0, 12, 256, 256},
        {{"-n", "abc"}, 0, 0, 256, 256},
        {{"-n", ""}, 0, 0, 256, 256},
        {{""}, 0, D, 256, 256},  // an empty argument ends option processing
        {{"-n", "2147483647"}, 0, 2147483647, 256, 256},
        {{"-n", "-2147483648"}, 0, -2147483648, 256, 256},
        {{"-s", "8", "x", "-a"}, 0, D, 8, 8},
    };
    for (const OptionRow& row : rows) {
        std::string name;
        // The brackets keep argument borders visible in a failure message: an empty argument shows
        // as [], while an empty command line shows as nothing.
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParseResult r = parse(row.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.options.ascii_output, row.ascii_output);
        EXPECT_EQ(r.options.nedges, row.nedges);
        EXPECT_EQ(r.options.xmax, row.xmax);
        EXPECT_EQ(r.options.ymax, row.ymax);
    }
}

// The address macro must expand to a string literal, since it is joined to its neighbours at
// compile time. The text has no newline at its end, and the tests compare the whole message, so
// adding one to the program's output would fail them.
const std::string USAGE =
    "Usage: gridpoly [-n nedges] [-a | -s xmax [ymax]]\n(" GRIDPOLY_TEST_WEB_ADDRESS ")";

// A rejected command line with the first line of its message, newline included. The text that
// follows that line is the same for a whole group of errors, so the loops append it.
struct ErrorRow {
    std::vector<std::string> args;
    std::string first_line;
};

// An attached 0 counts as no value, so -n0 at the end of the line is reported as a missing
// argument, just like a bare -n. A second value of -s that is out of range is an error as well; it
// is not given back as a candidate that reads 0 would be.
TEST(ParseOptions, UsageErrors) {
    const ErrorRow rows[] = {
        {{"--"}, "gridpoly: illegal option -- -\n"},
        {{"-ax"}, "gridpoly: illegal option -- x\n"},
        {{"-N", "5"}, "gridpoly: illegal option -- N\n"},
        {{"-3"}, "gridpoly: illegal option -- 3\n"},
        // The candidate -0 reads 0, is given back and is then an option group.
        {{"-s", "100", "-0"}, "gridpoly: illegal option -- 0\n"},
        {{"-n"}, "gridpoly: option requires an argument -- n\n"},
        {{"-n0"}, "gridpoly: option requires an argument -- n\n"},
        {{"-a", "-s"}, "gridpoly: option requires an argument -- s\n"},
        {{"-n", "2147483648"}, "gridpoly: value out of range for -n: 2147483648\n"},
        {{"-n-2147483649"}, "gridpoly: value out of range for -n: -2147483649\n"},
        // The digits of 2^32 + 256 no longer wrap around to 256.
        {{"-s", "4294967552"}, "gridpoly: value out of range for -s: 4294967552\n"},
        {{"-s", "100", "99999999999"}, "gridpoly: value out of range for -s: 99999999999\n"},
    };
    for (const ErrorRow& row : rows) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParseResult r = parse(row.args);
        EXPECT_EQ(r.status, -1);
        EXPECT_EQ(r.err, row.first_line + USAGE);
    }
}

// The letters added for test suites: strict values, attached or in the next
// argument, grouped after flags like the old letters.
struct NewLetterRow {
    std::vector<std::string> args;
    Format format;
    // Set to 1 by -f and not by -a. It stays 1 when a later -a changes the format, as in -f wkt
    // -a.
    int32_t format_given;
    // Needed beside seed because 0 is a valid seed: -r 0 gives 1 here and seed 0, while a line
    // without -r gives 0 and 0.
    int32_t seed_given;
    uint32_t seed;
    // 0 means that -c was not given. No separate flag is needed, because -c refuses 0; the same
    // holds for threads with -j and tries with -k.
    uint32_t count;
    uint32_t threads;
    uint32_t tries;
    int32_t help;
    int32_t version;
};

TEST(ParseOptions, NewLettersAccepted) {
    // T is the format when neither -a nor -f is given, and L is the one that -a selects.
    const Format T = Format::TIFF;
    const Format L = Format::LIST;
    // args, format, format_given, seed_given, seed, count, threads, tries, help, version
    const NewLetterRow rows[] = {
        {{"-r", "0"}, T, 0, 1, 0, 0, 0, 0, 0, 0},  // an attached or separate 0 is a seed
        {{"-r0", "-a"}, L, 0, 1, 0, 0, 0, 0, 0, 0},
        {{"-r4294967295"}, T, 0, 1, 4294967295u, 0, 0, 0, 0, 0},
        {{"-ar", "17"}, L, 0, 1, 17, 0, 0, 0, 0, 0},
        {{"-c", "000012"}, T, 0, 0, 0, 12, 0, 0, 0, 0},
        {{"-c4294967295"}, T, 0, 0, 0, 4294967295u, 0, 0, 0, 0},
        {{"-j1"}, T, 0, 0, 0, 0, 1, 0, 0, 0},
        {{"-j", "1024"}, T, 0, 0, 0, 0, 1024, 0, 0, 0},
        {{"-k", "3"}, T, 0, 0, 0, 0, 0, 3, 0, 0},
        {{"-fwkt"}, Format::WKT, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-f", "geojson"}, Format::GEOJSON, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-f", "svg"}, Format::SVG, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-f", "list"}, L, 1, 0, 0, 0, 0, 0, 0, 0},
        // The last of -a and -f wins.
        {{"-a", "-f", "tiff"}, T, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-f", "wkt", "-a"}, L, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-af", "svg"}, Format::SVG, 1, 0, 0, 0, 0, 0, 0, 0},
        {{"-h"}, T, 0, 0, 0, 0, 0, 0, 1, 0},
        {{"-Va"}, L, 0, 0, 0, 0, 0, 0, 0, 1},
        // A value letter ends its group; an operand ends option processing.
        {{"-c2", "-j", "3", "x", "-k", "2"}, T, 0, 0, 0, 2, 3, 0, 0, 0},
        {{"-s", "50", "-r", "3"}, T, 0, 1, 3, 0, 0, 0, 0, 0},
    };
    for (const NewLetterRow& row : rows) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParseResult r = parse(row.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const Options& o = r.options;
        EXPECT_EQ(o.format, row.format);
        // ascii_output and format must agree however the format was chosen: -f list sets it to 1
        // without any -a, and -a -f tiff must bring it back to 0.
        EXPECT_EQ(o.ascii_output, row.format == L ? 1 : 0);
        EXPECT_EQ(o.format_given, row.format_given);
        EXPECT_EQ(o.seed_given, row.seed_given);
        EXPECT_EQ(o.seed, row.seed);
        EXPECT_EQ(o.count, row.count);
        EXPECT_EQ(o.threads, row.threads);
        EXPECT_EQ(o.tries, row.tries);
        EXPECT_EQ(o.help, row.help);
        EXPECT_EQ(o.version, row.version);
        // No row of this table uses -n, so both the flag and the number must be untouched; the two
        // checks after the loop cover a line that does use it.
        EXPECT_EQ(o.nedges_given, 0);
        EXPECT_EQ(o.nedges, DEFAULT_NEDGES);
    }
    EXPECT_EQ(parse({"-n", "9", "-k1"}).options.nedges_given, 1);
    EXPECT_EQ(parse({"-n", "9"}).options.nedges, 9);
}

// The options beyond the usage line point to -h, which lists them.
const std::string HELP_HINT = "Try 'gridpoly -h' for more information.\n";

// The value must match as a whole, so signs, blanks and trailing text that -n would accept are
// refused here. Limits are tried one step outside: 4294967296 for -r, 1025 for -j, 4097 for -m.
// For -H, 8:2 fails because a hole needs at least 3 vertices, 8:5:4 because the high bound is
// below the low one, and 8: because a colon must be followed by a number.
TEST(ParseOptions, NewLettersRejectEveryValueThatIsNotWhollyTheirs) {
    // These prefixes stop at the opening quote. Each row adds the refused text exactly as it was
    // given, then the closing quote and the newline.
    const std::string seed = "gridpoly: -r takes a seed from 0 to 4294967295, not '";
    const std::string count = "gridpoly: -c takes a count from 1 to 4294967295, not '";
    const std::string threads = "gridpoly: -j takes a thread count from 1 to 1024, not '";
    const std::string tries = "gridpoly: -k takes a number of tries from 1 to 4294967295, not '";
    const std::string format =
        "gridpoly: -f takes list, tiff, wkt, geojson, geojsonseq or svg, not '";
    const std::string holes =
        "gridpoly: -H takes holes[:low[:high]], 0 to 100000 holes of 3 to 1048576 vertices, "
        "not '";
    const std::string parts = "gridpoly: -m takes a number of parts from 1 to 4096, not '";
    const ErrorRow rows[] = {
        {{"-r", "-5"}, seed + "-5'\n"},
        {{"-r", "+5"}, seed + "+5'\n"},
        {{"-r", " 5"}, seed + " 5'\n"},
        {{"-r", "5 "}, seed + "5 '\n"},
        {{"-r12abc"}, seed + "12abc'\n"},
        {{"-r", ""}, seed + "'\n"},
        {{"-r", "4294967296"}, seed + "4294967296'\n"},
        {{"-r", "99999999999999999999999"}, seed + "99999999999999999999999'\n"},
        {{"-r", "-a"}, seed + "-a'\n"},  // the next argument is the value, whatever it holds
        {{"-c", "0"}, count + "0'\n"},
        {{"-c", "4294967296"}, count + "4294967296'\n"},
        {{"-j0"}, threads + "0'\n"},
        {{"-j", "1025"}, threads + "1025'\n"},
        {{"-k", "0"}, tries + "0'\n"},
        {{"-k", "1x"}, tries + "1x'\n"},
        {{"-f", "png"}, format + "png'\n"},
        {{"-f", "WKT"}, format + "WKT'\n"},
        {{"-fwkt2"}, format + "wkt2'\n"},
        {{"-f", ""}, format + "'\n"},
        {{"-r"}, "gridpoly: option requires an argument -- r\n"},
        {{"-a", "-c"}, "gridpoly: option requires an argument -- c\n"},
        {{"-j"}, "gridpoly: option requires an argument -- j\n"},
        {{"-k"}, "gridpoly: option requires an argument -- k\n"},
        {{"-f"}, "gridpoly: option requires an argument -- f\n"},
        {{"-H"}, "gridpoly: option requires an argument -- H\n"},
        {{"-m"}, "gridpoly: option requires an argument -- m\n"},
        {{"-H", "-1"}, holes + "-1'\n"},
        {{"-H", "100001"}, holes + "100001'\n"},
        {{"-H", "8:"}, holes + "8:'\n"},
        {{"-H", ":5"}, holes + ":5'\n"},
        {{"-H", "8:2"}, holes + "8:2'\n"},
        {{"-H", "8:5:4"}, holes + "8:5:4'\n"},
        {{"-H", "8:5:20:"}, holes + "8:5:20:'\n"},
        {{"-H", "8:5:1048577"}, holes + "8:5:1048577'\n"},
        {{"-H", "8 :5"}, holes + "8 :5'\n"},
        {{"-H8:+5"}, holes + "8:+5'\n"},
        {{"-m", "0"}, parts + "0'\n"},
        {{"-m", "4097"}, parts + "4097'\n"},
        // Letters that stay illegal.
        {{"-ahx"}, "gridpoly: illegal option -- x\n"},
        {{"-q"}, "gridpoly: illegal option -- q\n"},
        {{"-?"}, "gridpoly: illegal option -- ?\n"},
        {{"-Q"}, "gridpoly: illegal option -- Q\n"},
        {{"--help"}, "gridpoly: illegal option -- -\n"},
    };
    for (const ErrorRow& row : rows) {
        std::string name;
        for (const std::string& a : row.args) name += "[" + a + "]";
        SCOPED_TRACE(name);
        const ParseResult r = parse(row.args);
        EXPECT_EQ(r.status, -1);
        // An illegal letter keeps the usage line and the address.
        const bool illegal = row.first_line.rfind("gridpoly: illegal option", 0) == 0;
        // Missing arguments and refused values of the newer letters get the hint instead of the
        // usage line.
        EXPECT_EQ(r.err, row.first_line + (illegal ? USAGE : HELP_HINT));
    }
}

// Parsing goes from left to right and takes nothing back on failure. A caller that receives -1
// therefore holds options that are partly filled in: here -a and -n 9 have been applied before -q
// stops the parse.
TEST(ParseOptions, OptionsBeforeAnIllegalOneHaveTakenEffect) {
    const ParseResult r = parse({"-a", "-n", "9", "-q"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.options.ascii_output, 1);
    EXPECT_EQ(r.options.nedges, 9);
}

// Leading white space and a single sign are accepted, then digits up to the first other character;
// no digits at all gives 0 with status 0, so +-3 reads as 0. The range is judged by value and not
// by length: twenty characters that amount to 1 pass, while thirty significant digits must fail
// without wrapping around.
TEST(ReadNumber, StopsAtTheFirstOtherCharacterAndChecksTheRange) {
    struct Row {
        const char* text;
        int32_t status;
        int32_t value;
    };
    const Row rows[] = {
        {"12abc", 0, 12},
        {"+7", 0, 7},
        {"  -5", 0, -5},
        {"\n\v\f\r 3", 0, 3},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"+-3", 0, 0},
        {"007", 0, 7},
        {"2147483647", 0, 2147483647},
        {"-2147483648", 0, -2147483648},
        {"2147483648", -1, 0},
        {"-2147483649", -1, 0},
        {"00000000000000000001", 0, 1},
        {"123456789012345678901234567890", -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int32_t value = 0;
        EXPECT_EQ(read_number(row.text, value), row.status);
        // For a failing status the row's value is only a filler, and what read_number leaves in
        // value is not checked.
        if (row.status == 0) {
            EXPECT_EQ(value, row.value);
        }
    }
}

}  // namespace
}  // namespace gridpoly
