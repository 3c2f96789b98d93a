#include "construction/delaunay_build.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "construction/predicates.h"

// The first triangulation: the hull is cut into ears, Lawson's flips make
// that Delaunay, and the pending points go in one by one along a Hilbert
// curve, each split followed by flips around the new vertex.

namespace gridpoly {
namespace {

// The ear cutting's picture of the hull still to be cut.
struct HullRing {
    std::vector<uint32_t> before, after;  // neighbours on the ring; after is NO_TRIANGLE once cut
    std::vector<uint8_t> turns;           // 1 where the ring turns strictly at the vertex
    std::vector<uint32_t> ears;           // vertices to try as ears
    uint32_t turning = 0;                 // vertices with a strict turn
    uint32_t size = 0;                    // vertices on the ring
};

uint8_t turns_at(const std::vector<Point>& vertex, uint32_t u, uint32_t v, uint32_t w) {
    return orient(vertex[u], vertex[v], vertex[w]) != 0 ? 1 : 0;
}

void start_ring(HullRing& ring, const std::vector<Point>& vertex, uint32_t h) {
    ring.before.resize(h);
    ring.after.resize(h);
    ring.turns.resize(h);
    for (uint32_t v = 0; v < h; ++v) {
        ring.before[v] = (v + h - 1) % h;
        ring.after[v] = (v + 1) % h;
    }
    for (uint32_t v = 0; v < h; ++v) {
        ring.turns[v] = turns_at(vertex, ring.before[v], v, ring.after[v]);
        ring.turning += ring.turns[v];
        if (ring.turns[v] != 0) ring.ears.push_back(v);
    }
    ring.size = h;
}

// Cuts ear v off the ring; when every other vertex lies on the line u-w, the
// rest becomes a fan from v and the ring is done.
void cut_ear(HullRing& ring, TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t v) {
    const uint32_t u = ring.before[v], w = ring.after[v];
    const uint8_t u_turns = turns_at(vertex, ring.before[u], u, w);
    const uint8_t w_turns = turns_at(vertex, u, w, ring.after[w]);
    const uint32_t rest = ring.turning - 1 - ring.turns[u] - ring.turns[w] + u_turns + w_turns;
    if (rest == 0) {
        for (uint32_t x = w; x != u; x = ring.after[x]) add_triangle(mesh, ring.after[x], x, v);
        ring.size = 0;
        return;
    }
    add_triangle(mesh, w, v, u);
    ring.after[u] = w;
    ring.before[w] = u;
    ring.after[v] = NO_TRIANGLE;
    ring.turning = rest;
    ring.turns[v] = 0;
    ring.turns[u] = u_turns;
    ring.turns[w] = w_turns;
    if (u_turns != 0) ring.ears.push_back(u);
    if (w_turns != 0) ring.ears.push_back(w);
    --ring.size;
}

// Triangulates the hull by cutting off ears at vertices with a strict turn,
// never one that would leave a flat rest.
void cut_hull_into_ears(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t h) {
    HullRing ring;
    start_ring(ring, vertex, h);
    while (ring.size > 3 && !ring.ears.empty()) {
        const uint32_t v = ring.ears.back();
        ring.ears.pop_back();
        if (ring.turns[v] == 0 || ring.after[v] == NO_TRIANGLE) continue;
        cut_ear(ring, mesh, vertex, v);
    }
    if (ring.size == 3) {
        uint32_t v = 0;
        while (ring.after[v] == NO_TRIANGLE) ++v;
        add_triangle(mesh, ring.after[ring.after[v]], ring.after[v], v);
    }
}

// Links every triangle to its neighbours by their shared edges.
void link_all_triangles(TriangleMesh& mesh) {
    std::vector<uint32_t> all(triangle_slots(mesh));
    std::iota(all.begin(), all.end(), 0u);
    HalfEdges halves;
    sort_half_edges(mesh, all, halves);
    for (const auto& [key, at] : halves) {
        const auto u = static_cast<uint32_t>(key >> 32), v = static_cast<uint32_t>(key);
        mesh.neighbour[at] = triangle_with_edge(halves, v, u);
    }
}

// Whether the edge shared by s.t and s.n is illegal: d inside t's circle.
bool illegal(const std::vector<Point>& vertex, const EdgeSurroundings& s) {
    return in_circle(vertex[s.a], vertex[s.b], vertex[s.c], vertex[s.d]) > 0;
}

// Lawson's flips, from every edge, until the triangulation is Delaunay.
void flip_until_delaunay(TriangleMesh& mesh, const std::vector<Point>& vertex) {
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t t = 0; t < triangle_slots(mesh); ++t) {
        for (uint32_t i = 0; i < 3; ++i) edges.emplace_back(t, i);
    }
    while (!edges.empty()) {
        const auto [t, i] = edges.back();
        edges.pop_back();
        if (neighbour_at(mesh, t, i) == NO_TRIANGLE) continue;
        const EdgeSurroundings s = edge_surroundings(mesh, t, i);
        if (!illegal(vertex, s)) continue;
        flip_edge(mesh, t, i);
        edges.insert(edges.end(), {{t, 0}, {t, 1}, {s.n, 0}, {s.n, 1}});
    }
}

// The position of (x, y) along a Hilbert curve over 2^bits x 2^bits.
uint64_t hilbert_key(uint32_t x, uint32_t y, uint32_t bits) {
    const uint32_t mask = (1u << bits) - 1;
    uint64_t key = 0;
    for (uint32_t s = 1u << (bits - 1); s != 0; s >>= 1) {
        const uint32_t rx = (x & s) != 0 ? 1 : 0;
        const uint32_t ry = (y & s) != 0 ? 1 : 0;
        key += uint64_t{s} * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = mask - x;
                y = mask - y;
            }
            std::swap(x, y);
        }
    }
    return key;
}

// The pending vertices h .. h+r-1 in the order of a Hilbert curve over the
// hull's bounding box, so that each search for a point starts close by.
std::vector<uint32_t> hilbert_order(const std::vector<Point>& vertex, uint32_t h, uint32_t r) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (uint32_t v = 0; v < h; ++v) {
        x0 = std::min(x0, vertex[v].x);
        y0 = std::min(y0, vertex[v].y);
        x1 = std::max(x1, vertex[v].x);
        y1 = std::max(y1, vertex[v].y);
    }
    uint32_t bits = 1;
    while (bits < 31 &&
           ((int64_t{1} << bits) <= int64_t{x1} - x0 || (int64_t{1} << bits) <= int64_t{y1} - y0)) {
        ++bits;
    }
    std::vector<std::pair<uint64_t, uint32_t>> keyed(r);
    for (uint32_t j = 0; j < r; ++j) {
        const Point& p = vertex[h + j];
        keyed[j] = {
            hilbert_key(static_cast<uint32_t>(p.x - x0), static_cast<uint32_t>(p.y - y0), bits),
            h + j};
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<uint32_t> order(r);
    for (uint32_t j = 0; j < r; ++j) order[j] = keyed[j].second;
    return order;
}

// Finds the triangle that holds p (strictly inside the triangulated area),
// walking from triangle t; on return on_edge is the edge that p lies on, or
// NO_TRIANGLE. The edge to leave by is tried from a varying start, drawn from
// a private generator (never the random source), so that the search cannot
// circle.
uint32_t locate(const TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t t,
                const Point& p, uint32_t& on_edge, uint32_t& start_state) {
    for (;;) {
        start_state = start_state * 1103515245u + 12345u;
        const uint32_t first = (start_state >> 16) % 3;
        uint32_t leave = NO_TRIANGLE;
        on_edge = NO_TRIANGLE;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t i = (first + k) % 3;
            const int32_t side = orient(vertex[corner_at(mesh, t, i)],
                                        vertex[corner_at(mesh, t, next_corner(i))], p);
            if (side < 0) {
                leave = i;
                break;
            }
            if (side == 0) on_edge = i;
        }
        if (leave == NO_TRIANGLE) return t;
        t = neighbour_at(mesh, t, leave);
    }
}

// Restores the Delaunay property around new vertex p, starting from the
// triangles on the work stack, each of which has p as a corner.
void legalize(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t p,
              std::vector<uint32_t>& work) {
    while (!work.empty()) {
        const uint32_t t = work.back();
        work.pop_back();
        const uint32_t i = next_corner(corner_index(mesh, t, p));  // the edge facing p
        if (neighbour_at(mesh, t, i) == NO_TRIANGLE) continue;
        const EdgeSurroundings s = edge_surroundings(mesh, t, i);
        if (in_circle(vertex[p], vertex[s.a], vertex[s.b], vertex[s.d]) <= 0) continue;
        flip_edge(mesh, t, i);
        work.push_back(t);
        work.push_back(s.n);
    }
}

// Puts vertex p into the triangulation at triangle t (on_edge as locate
// leaves it), then flips until it is Delaunay again. Returns a triangle at p.
uint32_t insert_vertex_into(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t p,
                            uint32_t t, uint32_t on_edge, std::vector<uint32_t>& work) {
    uint32_t pieces[4];
    if (on_edge == NO_TRIANGLE) {
        split_triangle(mesh, t, p, pieces);
        work.assign(pieces, pieces + 3);
    } else {
        split_edge(mesh, t, on_edge, p, pieces);
        work.assign(pieces, pieces + 4);
    }
    legalize(mesh, vertex, p, work);
    return pieces[0];
}

void note_boundary(TriangleMesh& mesh, uint32_t total) {
    mesh.inside.assign(total, NO_TRIANGLE);
    for (uint32_t t = 0; t < triangle_slots(mesh); ++t) {
        for (uint32_t i = 0; i < 3; ++i) {
            // Edge u -> v on the boundary is polygon edge v -> u.
            if (neighbour_at(mesh, t, i) == NO_TRIANGLE) {
                mesh.inside[corner_at(mesh, t, next_corner(i))] = t;
            }
        }
    }
}

}  // namespace

void build_polygon_mesh(const Point* polygon, uint32_t vertex_count, const Point* points,
                        uint32_t remaining, PolygonMesh& shape) {
    const uint32_t h = vertex_count;
    const uint32_t total = h + remaining;
    shape.first_pending = h;
    shape.vertex.assign(polygon, polygon + h);
    shape.vertex.insert(shape.vertex.end(), points, points + remaining);
    shape.next.assign(total, NO_TRIANGLE);
    for (uint32_t i = 0; i < h; ++i) shape.next[i] = (i + 1) % h;
    shape.is_pending.assign(total, 0);
    std::fill(shape.is_pending.begin() + h, shape.is_pending.end(), uint8_t{1});

    TriangleMesh& mesh = shape.mesh;
    mesh = TriangleMesh{};
    mesh.corner.reserve(6 * size_t{total});
    mesh.neighbour.reserve(6 * size_t{total});
    cut_hull_into_ears(mesh, shape.vertex, h);
    link_all_triangles(mesh);
    flip_until_delaunay(mesh, shape.vertex);
    std::vector<uint32_t> work;
    uint32_t t = 0;
    uint32_t start_state = 1;
    for (const uint32_t p : hilbert_order(shape.vertex, h, remaining)) {
        uint32_t on_edge = NO_TRIANGLE;
        t = locate(mesh, shape.vertex, t, shape.vertex[p], on_edge, start_state);
        t = insert_vertex_into(mesh, shape.vertex, p, t, on_edge, work);
    }
    note_boundary(mesh, total);
}

}  // namespace gridpoly
