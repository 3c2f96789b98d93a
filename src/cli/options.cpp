#include "cli/options.h"

#include "cli/messages.h"

#ifndef GRIDPOLY_WEB_ADDRESS
#define GRIDPOLY_WEB_ADDRESS "https://gridpoly.org/"
#endif

namespace gridpoly {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void write_usage(const char* program, std::FILE* err) {
    std::fprintf(err, messages::USAGE, program);
    std::fprintf(err, messages::WEB_ADDRESS, GRIDPOLY_WEB_ADDRESS);
}

int32_t usage_error(const char* format, const char* program, char letter, std::FILE* err) {
    std::fprintf(err, format, program, letter);
    write_usage(program, err);
    return -1;
}

int32_t range_error(const char* program, char letter, const char* text, std::FILE* err) {
    std::fprintf(err, messages::OUT_OF_RANGE, program, letter, text);
    write_usage(program, err);
    return -1;
}

}  // namespace

int32_t read_number(const char* text, int32_t& value) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = (*text++ == '-');
    // Accumulate in 64 bits and stop as soon as the value leaves 32 bits.
    int64_t magnitude = 0;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit) return -1;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return 0;
}

int32_t parse_options(int32_t argc, char** argv, Options& options, std::FILE* err) {
    const char* program = argv[0];
    int32_t next = 1;
    while (next < argc && argv[next][0] == '-') {
        const char* group = argv[next++];
        for (const char* letter = group + 1; *letter != '\0'; ++letter) {
            if (*letter == 'a') {
                options.ascii_output = 1;
                continue;
            }
            if (*letter != 'n' && *letter != 's') {
                return usage_error(messages::ILLEGAL_OPTION, program, *letter, err);
            }
            // A value of 0 attached to the letter (or none) means the value
            // is the next argument, whatever it holds.
            const char* text = letter + 1;
            int32_t value = 0;
            if (read_number(text, value) != 0) return range_error(program, *letter, text, err);
            if (value == 0) {
                if (next >= argc) {
                    return usage_error(messages::MISSING_VALUE, program, *letter, err);
                }
                text = argv[next++];
                if (read_number(text, value) != 0) {
                    return range_error(program, *letter, text, err);
                }
            }
            if (*letter == 'n') {
                options.nedges = value;
                break;
            }
            options.xmax = value;
            options.ymax = value;
            if (next < argc) {
                // An optional ymax: a candidate that reads 0 is given back
                // and scanned as an ordinary argument.
                int32_t candidate = 0;
                if (read_number(argv[next], candidate) != 0) {
                    return range_error(program, 's', argv[next], err);
                }
                if (candidate != 0) {
                    options.ymax = candidate;
                    ++next;
                }
            }
            break;
        }
    }
    return 0;
}

}  // namespace gridpoly
