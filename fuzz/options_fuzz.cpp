// The option parser and the range checks on arbitrary argument vectors: the
// input, split at NUL bytes, is argv[1..]. Every vector must end in exactly
// one outcome: a run, or a usage error (status 2, its texts, nothing on
// standard output).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"
#include "construction/core/random_source.h"
#include "fuzz_check.h"

namespace gridpoly::fuzzing {
namespace {

const std::string USAGE_TAIL = std::string("Usage: gridpoly [-n nedges] [-a | -s xmax [ymax]]\n(") +
                               GRIDPOLY_WEB_ADDRESS + ")";
// The last line of a usage error of a letter the usage line does not show.
const std::string HELP_HINT = "Try 'gridpoly -h' for more information.\n";

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool starts_with(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Whether the number at the start of text lies outside the signed 32-bit
// range, decided on its digit string rather than by accumulating it.
bool number_out_of_range(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    while (i < text.size() && text[i] == '0') ++i;
    size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const std::string digits = text.substr(i, end - i);
    if (digits.size() != 10) return digits.size() > 10;
    return digits > (negative ? "2147483648" : "2147483647");
}

std::string format(const char* pattern, long long a, long long b = 0, long long c = 0,
                   long long d = 0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// The one-line report for options out of the run's ranges, "" when in range.
std::string expected_range_report(const Options& o) {
    const long long cells = static_cast<long long>(o.xmax) * o.ymax;
    if (o.xmax < 2) return format("gridpoly: xmax is %lld, must be at least 2\n", o.xmax);
    if (o.ymax < 2) return format("gridpoly: ymax is %lld, must be at least 2\n", o.ymax);
    if (cells >= (1LL << 30)) {
        return format("gridpoly: grid of %lld x %lld has %lld cells, must have fewer than %lld\n",
                      o.xmax, o.ymax, cells, 1LL << 30);
    }
    if (o.nedges < 3) return format("gridpoly: nedges is %lld, must be at least 3\n", o.nedges);
    if (o.nedges > cells) {
        return format(
            "gridpoly: nedges is %lld, must be at most the %lld cells of the %lld x %lld grid"
            " (without -n it is drawn from 3 to 99)\n",
            o.nedges, cells, o.xmax, o.ymax);
    }
    return "";
}

// A usage error's first line names an illegal letter, a letter whose value
// is missing, or a value out of range that stands in the arguments.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void check_usage_report(const std::string& err, const std::vector<std::string>& args) {
    const bool hinted = ends_with(err, HELP_HINT);
    require(hinted || ends_with(err, USAGE_TAIL),
            "usage error without the usage line and the address, or the hint of -h");
    const std::string head = err.substr(0, err.size() - (hinted ? HELP_HINT : USAGE_TAIL).size());
    require(head.back() == '\n', "first line of a usage error without its line end");
    const std::string illegal = "gridpoly: illegal option -- ";
    const std::string missing = "gridpoly: option requires an argument -- ";
    const std::string range = "gridpoly: value out of range for -";
    const std::string legal = "ansrcjkfhVHmg";
    if (starts_with(head, illegal)) {
        require(head.size() == illegal.size() + 2, "illegal option report of one letter");
        const char letter = head[illegal.size()];
        require(legal.find(letter) == std::string::npos, "a legal letter reported");
        require(!hinted, "an illegal option ends with the usage line and the address");
        return;
    }
    if (starts_with(head, missing)) {
        const char letter = head[missing.size()];
        require(head.size() == missing.size() + 2 &&
                    std::string("nsrcjkfHm").find(letter) != std::string::npos,
                "missing value of a letter that takes one");
        require(hinted == (letter != 'n' && letter != 's'),
                "a missing value of a letter beyond the usage line ends with the hint of -h");
        return;
    }
    // A strictly read value: "-L takes ..., not 'TEXT'".
    if (head.size() > 13 && head.compare(0, 11, "gridpoly: -") == 0 &&
        std::string("rcjkfHm").find(head[11]) != std::string::npos &&
        head.compare(12, 7, " takes ") == 0) {
        require(head.find(", not '") != std::string::npos &&
                    head.compare(head.size() - 2, 2, "'\n") == 0,
                "a bad value report quotes the text");
        require(hinted, "a bad value of a letter beyond the usage line ends with the hint of -h");
        return;
    }
    require(starts_with(head, range), "usage error of no known kind");
    require(!hinted, "a value of -n or -s out of range ends with the usage line and the address");
    require(head.size() >= range.size() + 4 &&
                (head[range.size()] == 'n' || head[range.size()] == 's') &&
                head.compare(range.size() + 1, 2, ": ") == 0,
            "out-of-range report names -n or -s");
    const std::string text = head.substr(range.size() + 3, head.size() - range.size() - 4);
    require(number_out_of_range(text), "a value in range reported out of range");
    bool found = false;
    for (const std::string& a : args) {
        found = found || (a.size() >= text.size() &&
                          a.compare(a.size() - text.size(), text.size(), text) == 0);
    }
    require(found, "the reported value is not in the arguments");
}

}  // namespace
}  // namespace gridpoly::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gridpoly;
    using namespace gridpoly::fuzzing;
    std::vector<std::string> args;
    if (size != 0) {
        args.emplace_back();
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                args.emplace_back();
            } else {
                args.back() += static_cast<char>(data[i]);
            }
        }
    }
    std::vector<std::string> storage{"gridpoly"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    const auto seed = static_cast<uint32_t>(size * 2654435761u);
    rng_seed(seed);
    Options options{0, rng_next() % 97 + 3, 256, 256};
    Capture err = capture_open();
    const int32_t parsed =
        parse_options(static_cast<int32_t>(storage.size()), argv.data(), options, err.stream);
    const std::string parse_err = capture_close(err);
    require(parsed == 0 || parsed == -1, "parse_options returns 0 or -1");
    require(options.ascii_output == 0 || options.ascii_output == 1, "ascii_output is a flag");

    // The letters for test suites change what a run does beyond the parser's
    // record (another seed, batches, formats, help): such runs must only end
    // in order. Small batches only: each thread a batch starts costs time;
    // -g may try a thousand seeds, so it is only parsed.
    const bool suite_letters = options.help != 0 || options.version != 0 ||
                               options.seed_given != 0 || options.count != 0 ||
                               options.threads != 0 || options.tries != 0 ||
                               options.format_given != 0 || options.holes >= 0 ||
                               options.parts != 0 || options.no_collinear != 0;
    if (parsed == 0 && suite_letters) {
        if (options.nedges > 40 || options.count > 4 || options.tries > 2 || options.holes > 8 ||
            options.hole_high > 40 || options.parts > 8 || options.no_collinear != 0 ||
            (options.format == Format::TIFF && int64_t{options.xmax} * options.ymax > 4096)) {
            return 0;
        }
        const RunResult run = run_in_process(args, seed);
        require(run.status == 0 || run.status == 1 || run.status == 2, "a run ends with 0, 1 or 2");
        require(run.status != 2 || run.out.empty(),
                "nothing on standard output after a usage error");
        return 0;
    }

    std::string expected_err;
    if (parsed != 0) {
        check_usage_report(parse_err, args);
        expected_err = parse_err;
    } else {
        require(parse_err.empty(), "messages after a good command line");
        expected_err = expected_range_report(options);
    }

    // A whole run must agree; only runs that end quickly are made.
    const int64_t cells = int64_t{options.xmax} * options.ymax;
    const bool usage_error = !expected_err.empty();
    const bool quick = options.nedges <= 40 && (options.ascii_output != 0 || cells <= 4096);
    if (!usage_error && !quick) return 0;
    const RunResult run = run_in_process(args, seed);
    if (usage_error) {
        require(run.status == 2, "usage error with status 2");
        require(run.out.empty(), "nothing on standard output after a usage error");
        require(run.err == expected_err, "the run's usage report equals the parser's");
        return 0;
    }
    require(run.status == 0 || run.status == 1, "a run ends with 0 or 1");
    if (run.status == 0) {
        require(run.err.empty(), "a complete run writes no messages");
        require(!run.out.empty(), "a complete run writes its product");
    } else {
        require(run.err == "Nonconvergence\n" || starts_with(run.err, "gridpoly: all "),
                "a failed run says why");
    }
    if (options.ascii_output == 0 && run.status == 0) {
        require(run.out.size() == 3 * static_cast<size_t>(cells) + 206, "image length");
    }
    return 0;
}
