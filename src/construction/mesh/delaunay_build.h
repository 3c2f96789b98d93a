#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "construction/core/point.h"
#include "construction/mesh/triangle_mesh.h"

namespace gridpoly {

// The polygon and its pending points under a triangulation of the polygon's
// inside whose vertices are exactly those points and whose edges include
// every polygon edge. Vertices have stable numbers: the polygon's vertices on
// entry are 0 .. first_pending - 1 in order, the pending points follow in the
// order of a curve through the plane, so that a walk through neighbouring
// triangles reads nearby points (in the order they were drawn, a walk waits
// on the load of each apex's point). pending_vertex and pending_position map
// a pending point's position on entry to its number and back.
constexpr uint32_t NOT_PENDING = 0xFFFFFFFFu;

struct PolygonMesh {
    std::vector<Point> vertex;
    std::vector<uint32_t> next;  // per polygon vertex: the one after it
    uint32_t first_pending = 0;
    std::vector<uint32_t> pending_vertex;  // per position on entry
    // Per vertex: its position on entry while it is a pending point, else
    // NOT_PENDING.
    std::vector<uint32_t> pending_position;
    TriangleMesh mesh;
};

inline bool is_pending(const PolygonMesh& shape, uint32_t v) {
    return shape.pending_position[v] != NOT_PENDING;
}

// Sets up shape for the hull polygon[0..vertex_count-1] (clockwise, y up,
// straight angles allowed, not all on one line) and the pending points
// points[0..remaining-1], all strictly inside: the Delaunay triangulation of
// the hull and its points, with mesh.inside for every hull edge. Allocates
// linear in vertex_count + remaining and may throw std::bad_alloc; consumes
// no random values. Reads cancel (when not null) every few thousand points
// and returns early once it is set, shape then of no account.
void build_polygon_mesh(const Point* polygon, uint32_t vertex_count, const Point* points,
                        uint32_t remaining, PolygonMesh& shape,
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
