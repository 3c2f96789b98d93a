#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "construction/mesh/delaunay_build.h"

namespace gridpoly::testing {

// Brute-force checks of a triangulated polygon (PolygonMesh), written apart
// from the construction: 64- and 128-bit arithmetic of their own, every
// triangle against every vertex.

// Twice the signed area of triangle a, b, c (positive when counter-clockwise,
// y up).
int64_t doubled_triangle_area(const Point& a, const Point& b, const Point& c);

// 1 when d lies strictly inside the circle of the counter-clockwise a, b, c,
// 0 on it, -1 outside.
int circle_side(const Point& a, const Point& b, const Point& c, const Point& d);

// The polygon that shape's links describe, from vertex 0; and the pending
// points in their original order.
std::vector<Point> polygon_of(const PolygonMesh& shape);
std::vector<Point> pending_of(const PolygonMesh& shape);

// The vertex numbers of the polygon from vertex 0, and of the pending points.
std::vector<uint32_t> polygon_ids(const PolygonMesh& shape);
std::vector<uint32_t> pending_ids(const PolygonMesh& shape);

// Every (a, p) such that can_insert, run on the arrays that shape stands for,
// accepts pending vertex p into polygon edge a -> next, in the order of the
// polygon's edges and then of the pending points.
struct EdgeAndPoint {
    uint32_t a, p;
};
std::vector<EdgeAndPoint> accepted_by_can_insert(const PolygonMesh& shape);

// Sets up the construction of seed (as a run does) and shape for it; false
// when the points lie on one line.
bool polygon_mesh_for(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
                      PolygonMesh& shape);

// Empty when shape's mesh triangulates the polygon's inside: every triangle
// strictly counter-clockwise, the triangles' doubled areas adding up exactly
// to the polygon's, every polygon vertex and pending point a corner, no other
// vertex used, and mesh.inside naming for every polygon edge a triangle that
// holds it as its boundary. Otherwise the first fault found.
std::string triangulation_fault(const PolygonMesh& shape);

// Empty when no vertex of the mesh lies strictly inside the circle of any
// triangle that it can see, every triangle against every vertex: for a
// convex polygon (the hull) that is the Delaunay property itself. For a
// polygon that is not convex it checks each inner edge's opposite corner
// (local Delaunay, which for the constrained triangulation is equivalent).
std::string empty_circle_fault(const PolygonMesh& shape, bool convex);

}  // namespace gridpoly::testing
