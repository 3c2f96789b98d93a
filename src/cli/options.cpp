#include "cli/options.h"

#include <cstring>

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

// The last lines of a usage error about letter: the usage line and the web
// address for the letters that usage line shows (and for an illegal one,
// reported by illegal_option); a pointer to -h, which shows them all, for
// every letter added since.
void write_usage_tail(const char* program, char letter, std::FILE* err) {
    if (letter == 'a' || letter == 'n' || letter == 's') {
        write_usage(program, err);
    } else {
        std::fprintf(err, messages::HELP_HINT, program);
    }
}

int32_t usage_error(const char* format, const char* program, char letter, std::FILE* err) {
    std::fprintf(err, format, program, letter);
    write_usage_tail(program, letter, err);
    return -1;
}

int32_t illegal_option(const char* program, char letter, std::FILE* err) {
    std::fprintf(err, messages::ILLEGAL_OPTION, program, letter);
    write_usage(program, err);
    return -1;
}

int32_t range_error(const char* program, char letter, const char* text, std::FILE* err) {
    std::fprintf(err, messages::OUT_OF_RANGE, program, letter, text);
    write_usage(program, err);
    return -1;
}

// Letters added for test suites whose value is read strictly, with what each
// takes as the usage error words it.
struct StrictOption {
    char letter;
    uint32_t low;
    uint32_t high;
    const char* takes;
};

constexpr StrictOption STRICT_OPTIONS[] = {
    {'r', 0, 4294967295u, "a seed from 0 to 4294967295"},
    {'c', 1, 4294967295u, "a count from 1 to 4294967295"},
    {'j', 1, MAX_THREADS, "a thread count from 1 to 1024"},
    {'k', 1, 4294967295u, "a number of tries from 1 to 4294967295"},
    {'m', 1, 4096, "a number of parts from 1 to 4096"},
};

constexpr const char* HOLES_TAKES =
    "holes[:low[:high]], 0 to 100000 holes of 3 to 1048576 vertices";

struct FormatName {
    const char* name;
    Format format;
};

constexpr FormatName FORMAT_NAMES[] = {
    {"list", Format::LIST},       {"tiff", Format::TIFF}, {"wkt", Format::WKT},
    {"geojson", Format::GEOJSON}, {"svg", Format::SVG},   {"geojsonseq", Format::GEOJSONSEQ},
};

int32_t bad_value(const char* program, char letter, const char* takes, const char* text,
                  std::FILE* err) {
    std::fprintf(err, messages::BAD_VALUE, program, letter, takes, text);
    write_usage_tail(program, letter, err);
    return -1;
}

// Stores the strictly read value of letter, whose text is given.
int32_t take_strict_value(char letter, const char* text, const char* program, Options& options,
                          std::FILE* err) {
    if (letter == 'f') {
        for (const FormatName& entry : FORMAT_NAMES) {
            if (std::strcmp(text, entry.name) != 0) continue;
            options.format = entry.format;
            options.format_given = 1;
            options.ascii_output = entry.format == Format::LIST ? 1 : 0;
            return 0;
        }
        return bad_value(program, letter, "list, tiff, wkt, geojson, geojsonseq or svg", text, err);
    }
    if (letter == 'H') {
        if (read_holes_value(text, options) == 0) return 0;
        return bad_value(program, letter, HOLES_TAKES, text, err);
    }
    for (const StrictOption& option : STRICT_OPTIONS) {
        if (option.letter != letter) continue;
        uint32_t value = 0;
        if (read_strict_number(text, option.low, option.high, value) != 0) {
            return bad_value(program, letter, option.takes, text, err);
        }
        if (letter == 'r') {
            options.seed = value;
            options.seed_given = 1;
        } else if (letter == 'c') {
            options.count = value;
        } else if (letter == 'j') {
            options.threads = value;
        } else if (letter == 'm') {
            options.parts = static_cast<int32_t>(value);
        } else {
            options.tries = value;
        }
        return 0;
    }
    return -1;  // not reached: only the letters above come here
}

bool takes_strict_value(char letter) {
    return letter == 'r' || letter == 'c' || letter == 'j' || letter == 'k' || letter == 'f' ||
           letter == 'H' || letter == 'm';
}

// The argument vector and the index of the next argument not yet read.
struct Arguments {
    int32_t argc;
    char** argv;
    int32_t next;
};

// What one letter of a group leaves: the next letter of the group to read,
// the group used up by the letter's value, or a usage error (reported).
enum class LetterStep { NEXT_LETTER, GROUP_DONE, FAILED };

// The text of a strict letter's value: the rest of the group, or else the
// next argument; an attached 0 is a value like any other.
int32_t strict_value_text(const char* letter, Arguments& arguments, const char*& text,
                          std::FILE* err) {
    text = letter + 1;
    if (*text != '\0') return 0;
    if (arguments.next >= arguments.argc) {
        return usage_error(messages::MISSING_VALUE, arguments.argv[0], *letter, err);
    }
    text = arguments.argv[arguments.next++];
    return 0;
}

// The value of -n or -s: attached to the letter, or in the next argument when
// the attached text reads 0 (or is empty), whatever that argument holds.
int32_t number_value(const char* letter, Arguments& arguments, int32_t& value, std::FILE* err) {
    const char* program = arguments.argv[0];
    const char* text = letter + 1;
    if (read_number(text, value) != 0) return range_error(program, *letter, text, err);
    if (value != 0) return 0;
    if (arguments.next >= arguments.argc) {
        return usage_error(messages::MISSING_VALUE, program, *letter, err);
    }
    text = arguments.argv[arguments.next++];
    if (read_number(text, value) != 0) return range_error(program, *letter, text, err);
    return 0;
}

// An optional ymax after -s xmax: a candidate that reads 0 is given back and
// scanned as an ordinary argument.
int32_t optional_ymax(Arguments& arguments, Options& options, std::FILE* err) {
    if (arguments.next >= arguments.argc) return 0;
    const char* text = arguments.argv[arguments.next];
    int32_t candidate = 0;
    if (read_number(text, candidate) != 0) return range_error(arguments.argv[0], 's', text, err);
    if (candidate != 0) {
        options.ymax = candidate;
        ++arguments.next;
    }
    return 0;
}

// Reads one letter of a group, and its value when it takes one.
LetterStep take_letter(const char* letter, Arguments& arguments, Options& options, std::FILE* err) {
    const char* program = arguments.argv[0];
    if (*letter == 'a') {
        options.ascii_output = 1;
        options.format = Format::LIST;
        return LetterStep::NEXT_LETTER;
    }
    if (*letter == 'g') {
        options.no_collinear = 1;
        return LetterStep::NEXT_LETTER;
    }
    if (*letter == 'h' || *letter == 'V') {
        (*letter == 'h' ? options.help : options.version) = 1;
        return LetterStep::NEXT_LETTER;
    }
    if (takes_strict_value(*letter)) {
        const char* text = nullptr;
        if (strict_value_text(letter, arguments, text, err) != 0) return LetterStep::FAILED;
        if (take_strict_value(*letter, text, program, options, err) != 0) {
            return LetterStep::FAILED;
        }
        return LetterStep::GROUP_DONE;
    }
    if (*letter != 'n' && *letter != 's') {
        illegal_option(program, *letter, err);
        return LetterStep::FAILED;
    }
    int32_t value = 0;
    if (number_value(letter, arguments, value, err) != 0) return LetterStep::FAILED;
    if (*letter == 'n') {
        options.nedges = value;
        options.nedges_given = 1;
        return LetterStep::GROUP_DONE;
    }
    options.xmax = value;
    options.ymax = value;
    if (optional_ymax(arguments, options, err) != 0) return LetterStep::FAILED;
    return LetterStep::GROUP_DONE;
}

}  // namespace

int32_t read_strict_number(const char* text, uint32_t low, uint32_t high, uint32_t& value) {
    if (*text == '\0') return -1;
    uint64_t number = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return -1;
        number = number * 10 + static_cast<uint64_t>(*text - '0');
        if (number > high) return -1;  // also keeps long digit strings from overflowing
    }
    if (number < low) return -1;
    value = static_cast<uint32_t>(number);
    return 0;
}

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
    Arguments arguments{argc, argv, 1};
    while (arguments.next < argc && argv[arguments.next][0] == '-') {
        const char* group = argv[arguments.next++];
        for (const char* letter = group + 1; *letter != '\0'; ++letter) {
            const LetterStep step = take_letter(letter, arguments, options, err);
            if (step == LetterStep::FAILED) return -1;
            if (step == LetterStep::GROUP_DONE) break;
        }
    }
    return 0;
}

}  // namespace gridpoly
