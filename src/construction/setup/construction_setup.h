#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "construction/core/point.h"

namespace gridpoly {

// The arrays and counts of one construction, as the insertion phase takes
// them: points (pending points first), polygon, edge_pool with nedges entries
// each, and the counts remaining, vertex_count and edge_count.
struct ConstructionRun {
    std::vector<Point> points;
    std::vector<Point> polygon;
    std::vector<uint32_t> edge_pool;
    uint32_t remaining = 0;
    uint32_t vertex_count = 0;
    uint32_t edge_count = 0;
};

enum class SetupStatus {
    READY,          // hull built, edge pool filled: the insertion phase can run
    ON_ONE_LINE,    // the points all lie on one line: no hull with an inside
    OUT_OF_MEMORY,  // the arrays or the point draws' memory could not be allocated
    CANCELLED,      // the caller's cancel flag was set: run's contents are of no account
};

// A run's set-up before its insertion phase: seeds the generator with seed,
// takes the first value (the command's default vertex count, drawn on every
// run), then as set_up_construction_from_current_state.
[[nodiscard]] SetupStatus set_up_construction(uint32_t seed, int32_t nedges, int32_t xmax,
                                              int32_t ymax, ConstructionRun& run,
                                              const std::atomic<bool>* cancel = nullptr);

// From the generator's current state: allocates the arrays with nedges
// zeroed entries each (3 <= nedges <= xmax * ymax < 2^30), draws the points
// (random_points), and unless they all lie on one line builds the hull
// (convex_hull) with vertex_count = edge_count = h and the edge pool holding
// 0 .. h - 1. After ON_ONE_LINE the points are drawn and the counts are 0;
// after OUT_OF_MEMORY run's contents are of no account. The point draws and
// the hull read cancel (when not null) every few thousand steps: CANCELLED
// once it is set.
[[nodiscard]] SetupStatus set_up_construction_from_current_state(
    int32_t nedges, int32_t xmax, int32_t ymax, ConstructionRun& run,
    const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
