#pragma once

#include <cstdint>
#include <cstdio>

namespace gridpoly {

// The most threads -j accepts.
constexpr uint32_t MAX_THREADS = 1024;

// What goes to standard output; -a is the same as -f list.
enum class Format : int32_t { TIFF, LIST, WKT, GEOJSON, SVG, GEOJSONSEQ };

// The run's settings. The caller sets the first four fields; the others start
// at their defaults here. parse_options changes only what the command line
// names.
struct Options {
    int32_t ascii_output;  // 1: the vertex list is written (format is LIST)
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
    Format format = Format::TIFF;  // the last of -a and -f
    int32_t format_given = 0;      // 1: -f was given (so a TIFF was asked for by name)
    int32_t nedges_given = 0;      // 1: -n was given
    int32_t seed_given = 0;        // 1: -r was given
    uint32_t seed = 0;             // -r: used instead of the clock second
    uint32_t count = 0;            // -c: polygons of consecutive seeds; 0 without -c
    uint32_t threads = 0;          // -j: threads of a batch; 0 means one per core
    uint32_t tries = 0;            // -k: seeds tried per written polygon; 0 without -k
    int32_t help = 0;              // -h
    int32_t version = 0;           // -V
    int32_t holes = -1;            // -H: holes per polygon; -1 without -H
    int32_t hole_low = 0;          // -H holes:low[:high]; 0: the default sizes
    int32_t hole_high = 0;
    int32_t parts = 0;         // -m: parts of a multipolygon; 0 without -m
    int32_t no_collinear = 0;  // -g
};

// Reads a value of -H, "holes[:low[:high]]": decimal digits only, holes from
// 0 to MAX_HOLES, sizes from 3 to MAX_HOLE_SIZE with low <= high (":low"
// alone sets both). Returns 0 and sets the three fields, or -1 and leaves
// them.
[[nodiscard]] int32_t read_holes_value(const char* text, Options& options);

// Reads a number the way option values are read: leading white space, one
// optional sign, decimal digits; the first other character ends it and no
// digits read 0. Returns 0 and sets value, or -1 when the number lies outside
// the signed 32-bit range.
[[nodiscard]] int32_t read_number(const char* text, int32_t& value);

// Reads a value of -r, -c, -j or -k: the whole text must be decimal digits
// (no sign, no blanks) naming a number from low to high. Returns 0 and sets
// value, or -1 and leaves it.
[[nodiscard]] int32_t read_strict_number(const char* text, uint32_t low, uint32_t high,
                                         uint32_t& value);

// Reads the options from argv[1..argc-1] into options: -a, -n nedges,
// -s xmax [ymax] as they always were, and -r seed, -c count, -j threads,
// -f format, -k tries, -h, -V, whose values are read strictly. Option
// processing stops at the first argument that does not begin with '-'.
// Returns 0, or -1 after a usage error (an illegal option, a missing value, a
// number out of range, a value that is not what its option takes), when the
// messages, with argv[0] as the program name, are written to err.
[[nodiscard]] int32_t parse_options(int32_t argc, char** argv, Options& options, std::FILE* err);

}  // namespace gridpoly
