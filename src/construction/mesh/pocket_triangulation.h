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

// Triangulates the pocket outline[0..m] (m >= 2) into work.triangles. Two
// forms give the same triangles: the scan takes, for each edge from the
// closing one inwards, the outline point whose circle with it holds no other
// point between its ends (quadratic in m for a fan, faster for small
// pockets); the flips take the outline points off the chain in a shuffled
// order and put them back as ears with a few flips (linear in m in
// expectation, checked at the end). The pocket is scanned until the scans
// have looked at 8 times its length in points, then taken by the flips for
// every span of more than 32 points (the scan for the rest, and for a step of
// a span that the flips turned down). Linear in m in expectation but for
// those steps.
void triangulate_pocket(const std::vector<Point>& outline, PocketWork& work);

}  // namespace gridpoly
