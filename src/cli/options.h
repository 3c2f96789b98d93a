#pragma once

#include <cstdint>
#include <cstdio>

namespace gridpoly {

// The run's settings. The caller sets every field; parse_options changes only
// what the command line names.
struct Options {
    int32_t ascii_output;  // 1: write the vertex list instead of the image
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
};

// Reads a number the way option values are read: leading white space, one
// optional sign, decimal digits; the first other character ends it and no
// digits read 0. Returns 0 and sets value, or -1 when the number lies outside
// the signed 32-bit range.
[[nodiscard]] int32_t read_number(const char* text, int32_t& value);

// Reads the options -a, -n nedges and -s xmax [ymax] from argv[1..argc-1] into
// options; option processing stops at the first argument that does not begin
// with '-'. Returns 0, or -1 after a usage error (an illegal option, a missing
// value, a number out of range), when the messages, with argv[0] as the
// program name, are written to err.
[[nodiscard]] int32_t parse_options(int32_t argc, char** argv, Options& options, std::FILE* err);

}  // namespace gridpoly
