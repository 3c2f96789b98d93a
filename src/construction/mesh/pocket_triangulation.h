#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "construction/core/point.h"
#include "construction/mesh/triangle_mesh.h"

namespace gridpoly {

// A pocket left by cutting a strip out of the triangulation: the polygon
// outline[0..m], counter-clockwise (y up), closed by the edge outline[m] ->
// outline[0], with outline[1..m-1] strictly on the inner side of that edge's
// line and every point of the pocket visible from some point of that edge.
// Where the strip touched itself the outline runs out to a point and back
// (x, y, x: y is a tip), so a point can appear twice; the edge x-y then has
// the pocket on both sides. The triangulations below are constrained
// Delaunay: no outline point lies strictly inside the circle of a triangle
// that it can see. Triangles come as three outline positions each,
// counter-clockwise.

// Scratch of the pocket triangulations, kept between pockets so that it is
// allocated once.
struct PocketWork {
    std::vector<uint32_t> triangles;                     // 3 per triangle: outline positions
    TriangleMesh local;                                  // corners are outline positions
    std::vector<uint32_t> order;                         // positions in shuffled order
    std::vector<std::pair<uint32_t, uint32_t>> removal;  // (position, position before it)
    std::vector<uint32_t> before, after, inner;
    std::vector<uint32_t> work, spans;
    uint32_t random_state = 0;
};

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

// The pocket's triangulation: scanned until the scans have looked at 8 times
// its length in points, then by the flips for every span of more than 32
// points (the scan for the rest, and for a step of a span that the flips
// turned down). Linear in m in expectation but for those steps.
void triangulate_pocket(const std::vector<Point>& outline, PocketWork& work);

}  // namespace gridpoly
