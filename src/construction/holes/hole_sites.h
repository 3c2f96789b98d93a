#pragma once

#include <atomic>
#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// Where holes go: ears of the outer ring. An ear is a convex corner b, with
// its neighbours a and c, whose closed triangle a, b, c holds no other vertex
// of the ring and no obstacle (the ring's leftover points); such a triangle
// lies inside the ring and touches it only along the sides a-b and b-c. Ears
// at corners that are not neighbours have disjoint insides, so holes drawn
// strictly inside different ears touch neither the ring nor each other.
struct HoleSite {
    Point a, b, c;    // counter-clockwise (y up)
    uint64_t room;    // grid points strictly inside
    uint32_t corner;  // b's position in the ring
};

// Ears looked at per arc, at most, before the roomiest of them is taken.
constexpr uint32_t SITE_CANDIDATES = 8;

// Chooses up to holes sites for the ring ring[0..n-1] (simple,
// counter-clockwise with y up), spread along it: from an offset o drawn from
// the generator, the ring's positions are cut into holes arcs of n / holes
// positions each (arc j starts at o + floor(j * n / holes)); an arc's last
// position is never taken, so that sites of neighbouring arcs are never
// neighbours. In each arc the scan starts at a drawn position and goes round
// the arc; of the first SITE_CANDIDATES ears met with at least least_room
// points inside, not all on one line, the one with the most is taken (the first of equals). An arc
// without one gives no site; when some arcs gave none, one lap round the ring
// from a drawn corner then takes, in order, every such ear that is neither a
// site nor a site's neighbour, until holes sites are found or the lap ends.
// Each draw is a wide value, r1 * 32768 + r2 of two generator values, modulo
// the range; an arc of no position draws nothing.
// Writes the sites in arc order to sites and returns how many; may throw
// std::bad_alloc (an index of the points, linear in n + obstacle_count).
// Reads cancel (when not null) at every arc and every few thousand corners of
// the lap, and once it is set returns early, the sites then of no account.
[[nodiscard]] uint32_t choose_hole_sites(const Point* ring, uint32_t n, const Point* obstacles,
                                         uint32_t obstacle_count, uint32_t holes,
                                         uint64_t least_room, HoleSite* sites,
                                         const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
