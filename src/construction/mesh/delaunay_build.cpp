#include "construction/mesh/delaunay_build.h"

#include <algorithm>
#include <array>
#include <utility>

#include "construction/core/cancel_flag.h"
#include "construction/core/predicates.h"

// The first triangulation: the hull's by Chew's method, then the pending
// points one by one along a Hilbert curve, each split followed by flips
// around the new vertex.

namespace gridpoly {
namespace {

// Below this many vertices the mesh stays in the first cache levels in any
// order, and renumbering its triangles costs more than the walks gain.
constexpr uint32_t CURVE_ORDER_MIN = 2048;

// Notes, after a flip or a split, which triangle now lies inside each
// boundary edge of t: per vertex v, when the mesh edge next -> v of t has
// no neighbour (the polygon edge v -> next), boundary[v] = t.
void note_boundary_of(const TriangleMesh& mesh, uint32_t t, std::vector<uint32_t>& boundary) {
    for (uint32_t i = 0; i < 3; ++i) {
        if (neighbour_at(mesh, t, i) == NO_TRIANGLE)
            boundary[corner_at(mesh, t, next_corner(i))] = t;
    }
}

// Restores the Delaunay property around new vertex p, starting from the
// triangles on the work stack, each of which has p as a corner. With
// boundary, keeps it up to date (see note_boundary_of).
void legalize(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t p,
              std::vector<uint32_t>& work, std::vector<uint32_t>* boundary) {
    while (!work.empty()) {
        const uint32_t t = work.back();
        work.pop_back();
        const uint32_t i = next_corner(corner_index(mesh, t, p));  // the edge facing p
        if (neighbour_at(mesh, t, i) == NO_TRIANGLE) continue;
        const EdgeSurroundings s = edge_surroundings(mesh, t, i);
        if (in_circle(vertex[p], vertex[s.a], vertex[s.b], vertex[s.d]) <= 0) continue;
        flip_edge(mesh, t, i);
        if (boundary != nullptr) {
            note_boundary_of(mesh, t, *boundary);
            note_boundary_of(mesh, s.n, *boundary);
        }
        work.push_back(t);
        work.push_back(s.n);
    }
}

// A fixed shuffle of the vertex numbers, apart from the random source: the
// order in which the hull gives up its vertices.
uint32_t shuffle_key(uint32_t v) {
    uint32_t x = v * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

// Vertex v back onto the ring between u and w, where it was taken out: an
// ear (w, v, u) over the chord u -> w, or, when v lies on that chord, a split
// of the triangle inside it; then flips around v.
void put_back(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t u, uint32_t v,
              uint32_t w, std::vector<uint32_t>& boundary, std::vector<uint32_t>& work) {
    const uint32_t t = boundary[u];
    const uint32_t i = corner_index(mesh, t, w);  // the mesh edge w -> u
    if (orient(vertex[u], vertex[v], vertex[w]) != 0) {
        const uint32_t ear = add_triangle(mesh, w, v, u);
        set_neighbour(mesh, ear, 2, t);
        set_neighbour(mesh, t, i, ear);
        boundary[u] = ear;
        boundary[v] = ear;
        work.assign(1, ear);
    } else {
        // t = (w, u, x) becomes (w, v, x) beside the new (v, u, x).
        const uint32_t x = corner_at(mesh, t, previous_corner(i));
        const uint32_t over_ux = neighbour_at(mesh, t, next_corner(i));
        const uint32_t half = add_triangle(mesh, v, u, x);
        set_corner(mesh, t, next_corner(i), v);
        set_neighbour(mesh, t, next_corner(i), half);
        set_neighbour(mesh, half, 1, over_ux);
        set_neighbour(mesh, half, 2, t);
        replace_neighbour(mesh, over_ux, t, half);
        note_boundary_of(mesh, t, boundary);
        note_boundary_of(mesh, half, boundary);
        work.assign({t, half});
    }
    legalize(mesh, vertex, v, work, &boundary);
}

// The Delaunay triangulation of the hull's vertices 0 .. h-1 (clockwise, y
// up, straight angles allowed) by Chew's method for convex polygons: the
// vertices leave the ring in a fixed shuffled order down to a triangle, then
// come back in the reverse order, each one a few expected flips. Linear in h
// on average, also where most of the hull lies on two long lines. Stops
// early once cancel is set.
void triangulate_hull(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t h,
                      const std::atomic<bool>* cancel) {
    uint32_t c = 2;
    while (orient(vertex[0], vertex[1], vertex[c]) == 0) ++c;
    std::vector<std::pair<uint32_t, uint32_t>> order;
    order.reserve(h);
    for (uint32_t v = 0; v < h; ++v) {
        if (v != 0 && v != 1 && v != c) order.emplace_back(shuffle_key(v), v);
    }
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> before(h), after(h);
    for (uint32_t v = 0; v < h; ++v) {
        before[v] = (v + h - 1) % h;
        after[v] = (v + 1) % h;
    }
    for (auto& [key, v] : order) {
        after[before[v]] = after[v];
        before[after[v]] = before[v];
        key = before[v];  // where it goes back
    }
    std::vector<uint32_t> boundary(h, NO_TRIANGLE);
    const uint32_t first = add_triangle(mesh, after[after[0]], after[0], 0);
    note_boundary_of(mesh, first, boundary);
    std::vector<uint32_t> work;
    uint32_t returned = 0;
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        if ((returned++ & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return;
        const uint32_t v = at->second, u = at->first;
        put_back(mesh, vertex, u, v, after[u], boundary, work);
        after[u] = v;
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

// The hull's lowest corner, and the bits of a Hilbert curve over its
// bounding box.
struct CurveBox {
    int32_t x0, y0;
    uint32_t bits;
};

CurveBox curve_box(const std::vector<Point>& vertex, uint32_t h) {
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
    return CurveBox{x0, y0, bits};
}

// The positions 0 .. r-1 of points in the order of a Hilbert curve over the
// hull's bounding box (ties by position), so that each search for a point
// starts close by.
std::vector<uint32_t> hilbert_order(const std::vector<Point>& vertex, uint32_t h,
                                    const Point* points, uint32_t r) {
    const CurveBox box = curve_box(vertex, h);
    std::vector<std::pair<uint64_t, uint32_t>> keyed(r);
    for (uint32_t j = 0; j < r; ++j) {
        const Point& p = points[j];
        keyed[j] = {hilbert_key(static_cast<uint32_t>(p.x - box.x0),
                                static_cast<uint32_t>(p.y - box.y0), box.bits),
                    j};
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
    legalize(mesh, vertex, p, work, nullptr);
    return pieces[0];
}

// Renumbers the triangles in the order of a Hilbert curve over their
// centroids, so that a walk through neighbouring triangles reads nearby
// memory (the hull's triangles come in a shuffled order, and a walk through
// a long fan of slivers waits on the load of each next triangle). Pocket
// fills reuse the slots they cut, so a new triangle takes the place of one
// from the same strip. The curve is coarse (16 bits a side), so that a key and its slot
// fit one word, and the slots are moved in place: the working memory is 13
// bytes a triangle. Stops early, the mesh then of no account, once cancel is
// set.
void order_triangles_along_curve(TriangleMesh& mesh, const std::vector<Point>& vertex, uint32_t h,
                                 const std::atomic<bool>* cancel) {
    const CurveBox box = curve_box(vertex, h);
    const uint32_t shift = box.bits > 16 ? box.bits - 16 : 0;
    const uint32_t slots = triangle_slots(mesh);
    std::vector<uint64_t> keyed(slots, uint64_t{0xFFFFFFFFu} << 32);  // spare slots go last
    std::vector<uint8_t> spare(slots, 0);
    for (const uint32_t t : mesh.spare) spare[t] = 1;
    for (uint32_t t = 0; t < slots; ++t) {
        keyed[t] |= t;
        if (spare[t] != 0) continue;
        const uint32_t* c = corners_of(mesh, t);
        int64_t sx = 0, sy = 0;
        for (uint32_t k = 0; k < 3; ++k) sx += vertex[c[k]].x, sy += vertex[c[k]].y;
        // The centroid, in the hull's box.
        const auto cx = static_cast<uint32_t>(sx / 3 - box.x0) >> shift;
        const auto cy = static_cast<uint32_t>(sy / 3 - box.y0) >> shift;
        keyed[t] = uint64_t{hilbert_key(cx, cy, box.bits - shift)} << 32 | t;
    }
    if (cancel_requested(cancel)) return;
    std::sort(keyed.begin(), keyed.end());
    if (cancel_requested(cancel)) return;
    std::vector<uint32_t> renamed(slots);
    for (uint32_t r = 0; r < slots; ++r) renamed[static_cast<uint32_t>(keyed[r])] = r;
    keyed = std::vector<uint64_t>{};
    for (uint32_t t = 0; t < slots; ++t) {
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t n = neighbour_at(mesh, t, k);
            if (n != NO_TRIANGLE) set_neighbour(mesh, t, k, renamed[n]);
        }
    }
    // Each cycle of the permutation: the slot at t goes to renamed[t].
    std::vector<uint8_t>& placed = spare;
    std::fill(placed.begin(), placed.end(), uint8_t{0});
    for (uint32_t t = 0; t < slots; ++t) {
        if ((t & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return;
        if (placed[t] != 0) continue;
        std::array<uint32_t, SLOT_WORDS> carried;
        std::copy_n(&mesh.slots[SLOT_WORDS * t], SLOT_WORDS, carried.begin());
        for (uint32_t at = renamed[t]; at != t; at = renamed[at]) {
            std::swap_ranges(carried.begin(), carried.end(), &mesh.slots[SLOT_WORDS * at]);
            placed[at] = 1;
        }
        std::copy_n(carried.begin(), SLOT_WORDS, &mesh.slots[SLOT_WORDS * t]);
        placed[t] = 1;
    }
    mesh.slots.resize(SLOT_WORDS * (slots - mesh.spare.size()));
    mesh.spare.clear();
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
                        uint32_t remaining, PolygonMesh& shape, const std::atomic<bool>* cancel) {
    const uint32_t h = vertex_count;
    const uint32_t total = h + remaining;
    shape.first_pending = h;
    shape.vertex.assign(polygon, polygon + h);
    shape.vertex.resize(total);
    shape.pending_vertex.resize(remaining);
    shape.pending_position.assign(total, NOT_PENDING);
    {
        // The pending points take their numbers in the order they go in.
        const std::vector<uint32_t> order = hilbert_order(shape.vertex, h, points, remaining);
        for (uint32_t k = 0; k < remaining; ++k) {
            const uint32_t j = order[k];
            shape.vertex[h + k] = points[j];
            shape.pending_vertex[j] = h + k;
            shape.pending_position[h + k] = j;
        }
    }
    shape.next.assign(total, NO_TRIANGLE);
    for (uint32_t i = 0; i < h; ++i) shape.next[i] = (i + 1) % h;

    TriangleMesh& mesh = shape.mesh;
    // Cleared, not replaced: a caller's mesh from an earlier build keeps its capacity.
    mesh.slots.clear();
    mesh.spare.clear();
    mesh.inside.clear();
    mesh.slots.reserve(2 * SLOT_WORDS * total);
    triangulate_hull(mesh, shape.vertex, h, cancel);
    if (cancel_requested(cancel)) return;
    std::vector<uint32_t> work;
    uint32_t t = 0;
    uint32_t start_state = 1;
    uint32_t inserted = 0;
    for (uint32_t p = h; p < total; ++p) {
        if ((inserted++ & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return;
        uint32_t on_edge = NO_TRIANGLE;
        t = locate(mesh, shape.vertex, t, shape.vertex[p], on_edge, start_state);
        t = insert_vertex_into(mesh, shape.vertex, p, t, on_edge, work);
    }
    if (total >= CURVE_ORDER_MIN) {
        order_triangles_along_curve(mesh, shape.vertex, h, cancel);
        if (cancel_requested(cancel)) return;
    }
    note_boundary(mesh, total);
}

}  // namespace gridpoly
