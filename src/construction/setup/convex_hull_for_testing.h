#pragma once

// The heap step of the angular sort, for the test that builds the heap from
// other slots.

#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// Moves the point in slot k down the heap of slots 1..last (children of k are
// 2k and 2k + 1) until its subtree is in rank order again; points[0] is the
// anchor. smallest_angle is a point on the smallest angle around the anchor
// present in the set, which decides the order along that one ray.
void sift_down(uint32_t k, Point* points, uint32_t last, const Point& smallest_angle);

}  // namespace gridpoly
