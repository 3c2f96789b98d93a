// Abusive command lines through the real executable: values at and beyond the
// 32-bit edges, empty and odd arguments, options cut short, and argument
// vectors far longer than anyone types. Each must end in one orderly outcome.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_capture.h"

namespace gridpoly::testing {
namespace {

const std::string PROGRAM = GRIDPOLY_EXECUTABLE;
const std::string USAGE =
    "Usage: " + PROGRAM + " [-n nedges] [-a | -s xmax [ymax]]\n(" + GRIDPOLY_TEST_WEB_ADDRESS + ")";

// "$0" stands for the program name, "$U" for the usage line and the address.
std::string expand(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == 'U')) {
            result += text[i + 1] == '0' ? PROGRAM : USAGE;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

struct RejectedLine {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // exact, after expand
};

void PrintTo(const RejectedLine& line, std::ostream* os) { *os << line.name; }

struct RejectedLineTest : ::testing::TestWithParam<RejectedLine> {};

TEST_P(RejectedLineTest, EndsWithStatus2TheMessageAndNoOutput) {
    const RejectedLine& line = GetParam();
    const RunResult run = run_executable(line.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, expand(line.err));
}

// before, then count copies of fill, then after: one argument of any length.
std::string long_argument(const char* before, size_t count, char fill, const char* after) {
    std::string text(before);
    text.append(count, fill);
    text.append(after);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Abuse, RejectedLineTest,
    ::testing::Values(
        // The 32-bit edges: 2^31 and -2^31 - 1 are out of range, never wrapped.
        RejectedLine{"NedgesTwoToThe31",
                     {"-n", "2147483648"},
                     "$0: value out of range for -n: 2147483648\n$U"},
        RejectedLine{"NedgesTwoToThe31Attached",
                     {"-an2147483648"},
                     "$0: value out of range for -n: 2147483648\n$U"},
        RejectedLine{"NedgesBelowInt32",
                     {"-n", "-2147483649"},
                     "$0: value out of range for -n: -2147483649\n$U"},
        RejectedLine{
            "NedgesFortyDigits",
            {"-n", " +9999999999999999999999999999999999999999"},
            "$0: value out of range for -n:  +9999999999999999999999999999999999999999\n$U"},
        RejectedLine{"GridTwoToThe32Plus256",
                     {"-s", "4294967552"},
                     "$0: value out of range for -s: 4294967552\n$U"},
        RejectedLine{"YmaxTwoToThe32Plus256",
                     {"-s", "100", "4294967552"},
                     "$0: value out of range for -s: 4294967552\n$U"},
        RejectedLine{"YmaxBelowInt32",
                     {"-s", "100", "-2147483649"},
                     "$0: value out of range for -s: -2147483649\n$U"},
        // In range for 32 bits, out of range for a run.
        RejectedLine{"NedgesInt32Min",
                     {"-n", "-2147483648"},
                     "$0: nedges is -2147483648, must be at least 3\n"},
        RejectedLine{"NedgesInt32Max",
                     {"-n", "2147483647"},
                     "$0: nedges is 2147483647, must be at most the 65536 cells of the 256 x 256 "
                     "grid (without -n it is drawn from 3 to 99)\n"},
        RejectedLine{"GridInt32Max",
                     {"-s", "2147483647"},
                     "$0: grid of 2147483647 x 2147483647 has 4611686014132420609 cells, must "
                     "have fewer than 1073741824\n"},
        RejectedLine{"GridOfExactly2To30Cells",
                     {"-s", "65536", "16384"},
                     "$0: grid of 65536 x 16384 has 1073741824 cells, must have fewer than "
                     "1073741824\n"},
        RejectedLine{
            "GridWideButOneRow", {"-s", "2147483647", "1"}, "$0: ymax is 1, must be at least 2\n"},
        RejectedLine{
            "XmaxInt32Min", {"-s", "-2147483648"}, "$0: xmax is -2147483648, must be at least 2\n"},
        RejectedLine{"YmaxInt32Min",
                     {"-s", "5", "-2147483648"},
                     "$0: ymax is -2147483648, must be at least 2\n"},
        // Empty arguments where a value is due read 0.
        RejectedLine{"EmptyNedges", {"-n", ""}, "$0: nedges is 0, must be at least 3\n"},
        RejectedLine{"EmptyGrid", {"-s", ""}, "$0: xmax is 0, must be at least 2\n"},
        // Odd option groups.
        RejectedLine{"DoubleDash", {"--"}, "$0: illegal option -- -\n$U"},
        RejectedLine{"DoubleDashAfterLoneDash", {"-", "--", "-a"}, "$0: illegal option -- -\n$U"},
        RejectedLine{"HighByte", {"-a\xff"}, "$0: illegal option -- \xff\n$U"},
        RejectedLine{"IllegalAfterLongGroup",
                     {long_argument("-", 100000, 'a', "x")},
                     "$0: illegal option -- x\n$U"},
        // A value-taking option with nothing after it.
        RejectedLine{"LoneN", {"-n"}, "$0: option requires an argument -- n\n$U"},
        RejectedLine{"LoneS", {"-s"}, "$0: option requires an argument -- s\n$U"},
        RejectedLine{"NAfterA", {"-a", "-n"}, "$0: option requires an argument -- n\n$U"},
        RejectedLine{"NGroupedLast", {"-aan"}, "$0: option requires an argument -- n\n$U"},
        RejectedLine{
            "AttachedZeroLast", {"-n", "5", "-s0"}, "$0: option requires an argument -- s\n$U"},
        RejectedLine{
            "NAsGivenBackYmax", {"-s", "100", "-n"}, "$0: option requires an argument -- n\n$U"}),
    [](const ::testing::TestParamInfo<RejectedLine>& param_info) { return param_info.param.name; });

std::vector<std::string> repeated(const std::vector<std::string>& unit, size_t times) {
    std::vector<std::string> args;
    for (size_t i = 0; i < times; ++i) args.insert(args.end(), unit.begin(), unit.end());
    return args;
}

std::vector<std::string> joined(std::vector<std::string> head,
                                const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Runs on the 2 x 2 grid: every seed gives a triangle or the square, so the
// outcome is fixed although the executable seeds from the clock.
struct AcceptedLine {
    const char* name;
    std::vector<std::string> args;
    size_t lines;  // vertex list lines; 0 for the image
};

void PrintTo(const AcceptedLine& line, std::ostream* os) { *os << line.name; }

struct AcceptedLineTest : ::testing::TestWithParam<AcceptedLine> {};

TEST_P(AcceptedLineTest, RunsToACompletePolygon) {
    const AcceptedLine& line = GetParam();
    const RunResult run = run_executable(line.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (line.lines == 0) {
        EXPECT_EQ(run.out.size(), 3u * 2u * 2u + 206u);
    } else {
        std::vector<Vertex> vertices;
        ASSERT_TRUE(parse_vertex_list(run.out, vertices)) << run.out;
        EXPECT_EQ(vertices.size(), line.lines);
    }
}

const std::vector<std::string> GRID_2X2{"-s", "2", "2"};

INSTANTIATE_TEST_SUITE_P(
    Abuse, AcceptedLineTest,
    ::testing::Values(
        AcceptedLine{"LongGroupOfA", joined({"-aaaaaaaa", "-n", "3"}, GRID_2X2), 3},
        AcceptedLine{"LoneDashesPassedOver", joined({"-", "-a", "-", "-n3"}, GRID_2X2), 3},
        AcceptedLine{"EmptyArgumentEndsOptions", {"-an4", "-s2", "", "-x", "--"}, 4},
        AcceptedLine{"EmptyArgumentGivenBackAsYmax", {"-n3", "-s", "2", "", "-n"}, 0},
        AcceptedLine{
            "LeadingZerosInRange", {"-a", "-n", long_argument("", 100000, '0', "3"), "-s2"}, 3},
        AcceptedLine{"TenThousandGroups", joined(repeated({"-a"}, 10000), {"-n4", "-s2"}), 4},
        AcceptedLine{"TenThousandOverrides",
                     joined(repeated({"-n", "7", "-s", "9", "9"}, 2000), {"-an3", "-s2"}), 3},
        // "operand" is given back as no ymax and ends the options; nothing after it counts.
        AcceptedLine{"TenThousandIgnoredOperands",
                     joined({"-an4", "-s2"}, repeated({"operand", "-x"}, 5000)), 4},
        // The largest accepted grid: no grid-sized work on the list path.
        AcceptedLine{"LargestGridListed", {"-a", "-n", "4", "-s", "32768", "32767"}, 4}),
    [](const ::testing::TestParamInfo<AcceptedLine>& param_info) { return param_info.param.name; });

TEST(HostileInput, ThousandsOfArgumentsBeforeACutShortOption) {
    const RunResult missing = run_executable(joined(repeated({"-", "-a"}, 5000), {"-n"}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, expand("$0: option requires an argument -- n\n$U"));

    const RunResult illegal = run_executable(joined(repeated({"-a"}, 10000), {"-?"}));
    EXPECT_EQ(illegal.status, 2);
    EXPECT_EQ(illegal.out, "");
    EXPECT_EQ(illegal.err, expand("$0: illegal option -- ?\n$U"));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

TEST(HostileInput, NedgesBeyondTheMemoryEndsWithOutOfMemory) {
    if (UNDER_ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
    }
    // 10^8 points in range for the largest grid: 800 MB for the first array alone.
    const RunResult run = run_executable_limited({"-a", "-n", "100000000", "-s", "32768", "32767"},
                                                 uint64_t{256} << 20);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, PROGRAM + ": out of memory\n");
}

}  // namespace
}  // namespace gridpoly::testing
