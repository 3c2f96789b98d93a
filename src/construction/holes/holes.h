#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "construction/core/point.h"

namespace gridpoly {

// Holes in a finished outer ring, from the generator's current state: the
// sites of choose_hole_sites (least_room = sizes.low), then, site by site in
// arc order, the hole's vertex count and its points:
// - the count k = low + floor((m - low + 1) * r1 * r2 / 2^30) of two
//   generator values r1, r2, m being the smaller of high and the site's room;
//   the product of two uniform values leans toward small counts, so most
//   holes are small and a few reach m;
// - k distinct grid points strictly inside the site's triangle, drawn as
//   random_points draws cells (two values a point) from the triangle's
//   interior points numbered row by row;
// - the ring through them by build_ring.
// A draw whose points lie on one line, or whose ring leaves points over, is
// drawn again, up to HOLE_DRAWS draws in all; after the last one a ring
// that left points over is kept as it is (a simple ring of fewer vertices,
// its leftover points inside it), and points on one line give no hole.

constexpr uint32_t HOLE_DRAWS = 4;

struct HoleSizes {
    uint32_t low;   // at least 3
    uint32_t high;  // at least low
};

struct HolesBuilt {
    uint32_t made = 0;     // rings appended
    uint32_t partial = 0;  // of them, rings that left points over
    bool out_of_memory = false;
    bool cancelled = false;  // the caller's flag was set: rings and leftover of no account
};

// Appends the holes of ring[0..n-1] (simple, counter-clockwise with y up,
// obstacles strictly inside it) to rings, each clockwise with y up from its
// hull's anchor (a vertex on its lowest row), and the points of a kept
// partial ring to leftover. Never throws. Reads cancel (when not null) as
// choose_hole_sites and build_ring read it, and between holes.
[[nodiscard]] HolesBuilt build_holes(const Point* ring, uint32_t n, const Point* obstacles,
                                     uint32_t obstacle_count, uint32_t holes, HoleSizes sizes,
                                     std::vector<std::vector<Point>>& rings,
                                     std::vector<Point>& leftover,
                                     const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
