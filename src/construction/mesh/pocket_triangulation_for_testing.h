#pragma once

// The two forms of the pocket triangulation one by one, for the tests and
// benchmarks that compare them; the construction calls triangulate_pocket.

#include <vector>

#include "construction/core/point.h"
#include "construction/mesh/pocket_triangulation.h"

namespace gridpoly {

// Triangulates the pocket outline[0..m] (m >= 2) into work.triangles by
// taking, for each edge from the closing one inwards, the outline point whose
// circle with it holds no other point between its ends. Quadratic in m when
// the splits are unbalanced (a fan); the plain form that the others are
// checked against, and the faster one for small pockets.
void triangulate_pocket_by_scan(const std::vector<Point>& outline, PocketWork& work);

// The same triangulation, triangle for triangle and in the same order (ties
// between points on one circle go as the scan takes them; only where two
// copies of a point lie on one circle with two other points may the other
// diagonal be taken, an equally valid one), in expected time
// linear in m: the outline points leave the chain in a shuffled order (of a
// private generator, never the random source) and come back in the reverse
// order, each one an ear on the chain and a few flips. Returns false, with
// work.triangles empty, when the result fails its final check of orientation
// and empty circles, a safeguard for what the flips leave folded now and then
// (about one long pocket in 50 on tall thin grids, fewer elsewhere); the
// caller then takes the scan.
[[nodiscard]] bool triangulate_pocket_by_flips(const std::vector<Point>& outline, PocketWork& work);

}  // namespace gridpoly
