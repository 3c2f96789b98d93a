#pragma once

#include <cstdint>
#include <vector>

#include "construction/mesh/triangle_strip.h"
#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/pocket_triangulation.h"
#include "construction/mesh/triangle_mesh.h"

namespace gridpoly {

// A side of the strip cut away: the edge u -> v as its triangle held it, and
// what lies over it (NO_TRIANGLE at a polygon edge).
struct StripSide {
    uint32_t u, v;
    uint32_t outer, outer_edge;
};

// Scratch of one insertion, kept between insertions so that it is allocated
// once.
struct PocketScratch {
    std::vector<StripStep> strip;
    std::vector<uint32_t> chain_a, chain_b;  // the pockets' outlines
    std::vector<StripSide> sides;
    std::vector<uint32_t> new_triangles;
    std::vector<Point> outline;  // the pocket's points in chain order
    PocketWork pocket;
    HalfEdges halves;
    std::vector<std::pair<uint64_t, uint32_t>> side_order;
};

// Makes pending vertex p the vertex after a, in place of the polygon edge
// a -> B (B = shape.next[a]), which must accept p (can_insert would give 1):
// the strip of triangles that the triangle A, P, B crosses is cut away, the
// two pockets between its sides and the new edges A-P and P-B are
// triangulated afresh, and p leaves the pending points. On return the mesh is
// again a triangulation of the polygon's inside with the pending points as
// vertices, constrained Delaunay when it was on entry, and mesh.inside names
// the triangles inside A-P and P-B. Slots of the cut triangles are reused.
// May throw std::bad_alloc.
void insert_into_edge(PolygonMesh& shape, uint32_t a, uint32_t p, PocketScratch& scratch);

}  // namespace gridpoly
