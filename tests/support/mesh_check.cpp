/*
 * Judges a triangulated polygon by brute force in exact integers. Everything is read from one
 * PolygonMesh: its next links give the polygon, its pending list the points still to insert, its
 * mesh the triangles. The two fault checks return an empty string or the first fault met; the
 * circle check relies on counter-clockwise triangles, so the triangulation check belongs before
 * it. Other functions build such a mesh from a seed, or lay it out as plain arrays and put them to
 * can_insert.
 */
#include "support/mesh_check.h"

#include <algorithm>

#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"

namespace gridpoly::testing {

// Operands are widened before subtracting, so no difference or product is formed in 32 bits. For
// (0,0), (2,0), (0,3) this gives 2 * 3 - 0 * 0 = 6, twice the area of 3.
int64_t doubled_triangle_area(const Point& a, const Point& b, const Point& c) {
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) -
           (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

// The 4 x 4 lifted determinant with absolute coordinates, expanded along the
// lift column.
int circle_side(const Point& a, const Point& b, const Point& c, const Point& d) {
    __extension__ typedef __int128 Wide;
    auto lift = [](const Point& p) { return Wide{p.x} * p.x + Wide{p.y} * p.y; };
    auto det3 = [](const Point& p, const Point& q, const Point& r) {
        return Wide{doubled_triangle_area(p, q, r)};
    };
    // Lift times area is of fourth degree in the coordinates, hence the 128 bits. For a (0,0), b
    // (2,0), c (0,2), d (1,1) the terms are 0 + 8 + 8 - 8 = 8, so d is inside; a clockwise a, b, c
    // would turn the sign round.
    const Wide det = lift(a) * det3(b, c, d) - lift(b) * det3(a, c, d) + lift(c) * det3(a, b, d) -
                     lift(d) * det3(a, b, c);
    return (det > 0) - (det < 0);
}

namespace {

// Slots on the spare list still count in triangle_slots, so loops over the slots must skip them.
bool is_live(const TriangleMesh& mesh, uint32_t t) {
    return std::find(mesh.spare.begin(), mesh.spare.end(), t) == mesh.spare.end();
}

int64_t polygon_doubled_area(const std::vector<Point>& polygon) {
    int64_t sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % polygon.size()];
        sum += int64_t{p.x} * q.y - int64_t{q.x} * p.y;
    }
    return sum;
}

}  // namespace

std::vector<uint32_t> polygon_ids(const PolygonMesh& shape) {
    std::vector<uint32_t> ids;
    uint32_t v = 0;
    // The walk ends on coming back to vertex 0. The size test stops links that loop without
    // reaching 0, leaving one id more than there are vertices.
    do {
        ids.push_back(v);
        v = shape.next[v];
    } while (v != 0 && ids.size() <= shape.vertex.size());
    return ids;
}

std::vector<uint32_t> pending_ids(const PolygonMesh& shape) {
    std::vector<uint32_t> ids;
    for (const uint32_t v : shape.pending_vertex) {
        if (is_pending(shape, v)) ids.push_back(v);
    }
    return ids;
}

std::vector<Point> polygon_of(const PolygonMesh& shape) {
    std::vector<Point> points;
    // Going through polygon_ids keeps position i the same vertex in both lists, which
    // accepted_by_can_insert depends on.
    for (const uint32_t v : polygon_ids(shape)) points.push_back(shape.vertex[v]);
    return points;
}

std::vector<Point> pending_of(const PolygonMesh& shape) {
    std::vector<Point> points;
    for (const uint32_t v : pending_ids(shape)) points.push_back(shape.vertex[v]);
    return points;
}

std::string triangulation_fault(const PolygonMesh& shape) {
    const TriangleMesh& mesh = shape.mesh;
    std::vector<uint8_t> used(shape.vertex.size(), 0);
    int64_t area = 0;
    for (uint32_t t = 0; t < triangle_slots(mesh); ++t) {
        if (!is_live(mesh, t)) continue;
        const uint32_t* c = corners_of(mesh, t);
        const int64_t doubled =
            doubled_triangle_area(shape.vertex[c[0]], shape.vertex[c[1]], shape.vertex[c[2]]);
        if (doubled <= 0) return "triangle " + std::to_string(t) + " not counter-clockwise";
        area += doubled;
        for (uint32_t i = 0; i < 3; ++i) used[c[i]] = 1;
    }
    const std::vector<uint32_t> ring = polygon_ids(shape);
    // The polygon runs clockwise, so its shoelace sum is negative and is negated to match the
    // triangles' positive areas.
    if (area != -polygon_doubled_area(polygon_of(shape))) return "areas differ";
    std::vector<uint8_t> wanted(shape.vertex.size(), 0);
    for (const uint32_t v : ring) wanted[v] = 1;
    for (const uint32_t v : pending_ids(shape)) wanted[v] = 1;
    // Works both ways: a missing corner fails, and so does a corner that is neither on the polygon
    // nor pending.
    if (used != wanted) return "the corners are not the polygon's vertices and pending points";
    for (const uint32_t v : ring) {
        const uint32_t t = mesh.inside[v];
        if (t >= triangle_slots(mesh) || !is_live(mesh, t)) return "no triangle inside edge";
        bool holds = false;
        for (uint32_t i = 0; i < 3; ++i) {
            // The triangle is counter-clockwise and the polygon clockwise, so the edge v to
            // next[v] appears here reversed. Neighbour i lies across the edge from corner i to
            // corner i + 1, and NO_TRIANGLE there marks the boundary.
            holds = holds || (corner_at(mesh, t, i) == shape.next[v] &&
                              corner_at(mesh, t, (i + 1) % 3) == v &&
                              neighbour_at(mesh, t, i) == NO_TRIANGLE);
        }
        if (!holds) return "the triangle inside edge " + std::to_string(v) + " does not hold it";
    }
    return "";
}

std::string empty_circle_fault(const PolygonMesh& shape, bool convex) {
    const TriangleMesh& mesh = shape.mesh;
    for (uint32_t t = 0; t < triangle_slots(mesh); ++t) {
        if (!is_live(mesh, t)) continue;
        const uint32_t* c = corners_of(mesh, t);
        const Point& a = shape.vertex[c[0]];
        const Point& b = shape.vertex[c[1]];
        const Point& d = shape.vertex[c[2]];
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t n = neighbour_at(mesh, t, i);
            if (convex || n == NO_TRIANGLE) continue;
            // Two of these corners are shared with the triangle and lie on its circle, giving 0,
            // so only the opposite corner can trip the test.
            for (uint32_t k = 0; k < 3; ++k) {
                const Point& q = shape.vertex[corner_at(mesh, n, k)];
                if (circle_side(a, b, d, q) > 0) {
                    return "edge " + std::to_string(i) + " of triangle " + std::to_string(t) +
                           " not locally Delaunay";
                }
            }
        }
        if (!convex) continue;
        for (uint32_t v = 0; v < shape.vertex.size(); ++v) {
            if (circle_side(a, b, d, shape.vertex[v]) > 0) {
                return "vertex " + std::to_string(v) + " inside the circle of triangle " +
                       std::to_string(t);
            }
        }
    }
    return "";
}

std::vector<EdgeAndPoint> accepted_by_can_insert(const PolygonMesh& shape) {
    const std::vector<uint32_t> ring = polygon_ids(shape);
    const std::vector<uint32_t> pending = pending_ids(shape);
    const std::vector<Point> polygon = polygon_of(shape);
    const std::vector<Point> points = pending_of(shape);
    const auto vertex_count = static_cast<uint32_t>(ring.size());
    const auto remaining = static_cast<uint32_t>(pending.size());
    std::vector<EdgeAndPoint> pairs;
    for (uint32_t b = 0; b < vertex_count; ++b) {
        for (uint32_t c = 0; c < remaining; ++c) {
            if (can_insert(b, c, remaining, points.data(), vertex_count, polygon.data()) != 0) {
                // can_insert takes positions in the two arrays; the pair is turned back into
                // vertex numbers of shape.
                pairs.push_back(EdgeAndPoint{ring[b], pending[c]});
            }
        }
    }
    return pairs;
}

bool polygon_mesh_for(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
                      PolygonMesh& shape) {
    ConstructionRun run;
    // When the set-up is not READY, shape is left untouched.
    if (set_up_construction(seed, nedges, xmax, ymax, run) != SetupStatus::READY) return false;
    build_polygon_mesh(run.polygon.data(), run.vertex_count, run.points.data(), run.remaining,
                       shape);
    return true;
}

}  // namespace gridpoly::testing
