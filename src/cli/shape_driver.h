#pragma once

#include <cstdint>
#include <cstdio>

#include "cli/options.h"

namespace gridpoly {

// Whether the run makes shapes (-H, -m or -g) rather than plain polygons.
[[nodiscard]] bool makes_shapes(const Options& options);

// The run of shapes from seed on, after the options and the grid were
// checked: one shape, or -c of them; with -k, or with -g, a seed whose shape
// is not complete (or, with -g, has three consecutive vertices of a ring on
// one line) is passed over and the next one tried, up to -k tries (1,000
// with -g alone), each written shape's seed going to err as "seed S".
// Returns the exit status.
int run_shapes(const Options& options, uint32_t seed, const char* program, std::FILE* out,
               std::FILE* err);

}  // namespace gridpoly
