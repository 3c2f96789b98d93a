#pragma once

// Every text the program writes to standard error.
namespace gridpoly::messages {

constexpr const char* ILLEGAL_OPTION = "%s: illegal option -- %c\n";
constexpr const char* MISSING_VALUE = "%s: option requires an argument -- %c\n";
constexpr const char* OUT_OF_RANGE = "%s: value out of range for -%c: %s\n";
constexpr const char* USAGE = "Usage: %s [-n nedges] [-a | -s xmax [ymax]]\n";
constexpr const char* WEB_ADDRESS = "(%s)";  // no line end after it

constexpr const char* GRID_TOO_NARROW = "%s: xmax is %d, must be at least 2\n";
constexpr const char* GRID_TOO_LOW = "%s: ymax is %d, must be at least 2\n";
constexpr const char* GRID_TOO_LARGE =
    "%s: grid of %d x %d has %lld cells, must have fewer than 1073741824\n";
constexpr const char* TOO_FEW_EDGES = "%s: nedges is %d, must be at least 3\n";
constexpr const char* TOO_MANY_EDGES =
    "%s: nedges is %d, must be at most the %lld cells of the %d x %d grid"
    " (without -n it is drawn from 3 to 99)\n";

constexpr const char* NONCONVERGENCE = "Nonconvergence\n";
constexpr const char* ON_ONE_LINE = "%s: all %d points lie on one line; no polygon can be built\n";
constexpr const char* OUT_OF_MEMORY = "%s: out of memory\n";
constexpr const char* WRITE_ERROR = "%s: write error: %s\n";

}  // namespace gridpoly::messages
