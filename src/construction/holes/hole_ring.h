#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "construction/core/point.h"

namespace gridpoly {

enum class RingResult {
    COMPLETE,        // every point is a vertex of the ring
    NONCONVERGENCE,  // a simple ring through some of them; the rest are left over inside it
    ON_ONE_LINE,     // the points lie on one line: no ring
    OUT_OF_MEMORY,
    CANCELLED,  // the caller's cancel flag was set: ring, leftover and points of no account
};

// A simple polygon through points (at least three, pairwise distinct) by the
// construction's own means: their convex hull, then the triangulated
// insertion with the edge pool of the hull's edges, from the generator's
// current state. ring gets the vertices in the construction's order
// (clockwise with y up, from the hull's anchor), leftover the points that
// never became vertices. points is reordered. The hull and the insertion
// read cancel (when not null) as they read it in an outer ring's build.
[[nodiscard]] RingResult build_ring(std::vector<Point>& points, std::vector<Point>& ring,
                                    std::vector<Point>& leftover,
                                    const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
