#include "cli/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace gridpoly {
namespace {

constexpr int32_t DEFAULT_NEDGES = 42;

struct ParseResult {
    int32_t status;
    Options options;
    std::string err;
};

ParseResult parse(const std::vector<std::string>& args) {
    std::vector<std::string> storage{"gridpoly"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    ParseResult result{0, Options{0, DEFAULT_NEDGES, 256, 256}, {}};
    std::FILE* err = std::tmpfile();
    result.status =
        parse_options(static_cast<int32_t>(storage.size()), argv.data(), result.options, err);
    std::rewind(err);
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0) result.err.append(buffer, n);
    std::fclose(err);
    return result;
}

struct OptionRow {
    std::vector<std::string> args;
    int32_t ascii_output;
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
};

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
        {{"-s", "100", "-a"}, 1, D, 100, 100},     // the candidate is given back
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

const std::string USAGE =
    "Usage: gridpoly [-n nedges] [-a | -s xmax [ymax]]\n(" GRIDPOLY_TEST_WEB_ADDRESS ")";

struct ErrorRow {
    std::vector<std::string> args;
    std::string first_line;
};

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

TEST(ParseOptions, OptionsBeforeAnIllegalOneHaveTakenEffect) {
    const ParseResult r = parse({"-a", "-n", "9", "-q"});
    EXPECT_EQ(r.status, -1);
    EXPECT_EQ(r.options.ascii_output, 1);
    EXPECT_EQ(r.options.nedges, 9);
}

TEST(ReadNumber, StopsAtTheFirstOtherCharacterAndChecksTheRange) {
    struct Row {
        const char* text;
        int32_t status;
        int32_t value;
    };
    const Row rows[] = {
        {"12abc", 0, 12},        {"+7", 0, 7},
        {"  -5", 0, -5},         {"\n\v\f\r 3", 0, 3},
        {"abc", 0, 0},           {"", 0, 0},
        {"-", 0, 0},             {"+-3", 0, 0},
        {"007", 0, 7},           {"2147483647", 0, 2147483647},
        {"-2147483648", 0, -2147483648}, {"2147483648", -1, 0},
        {"-2147483649", -1, 0},  {"00000000000000000001", 0, 1},
        {"123456789012345678901234567890", -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int32_t value = 0;
        EXPECT_EQ(read_number(row.text, value), row.status);
        if (row.status == 0) {
            EXPECT_EQ(value, row.value);
        }
    }
}

}  // namespace
}  // namespace gridpoly
