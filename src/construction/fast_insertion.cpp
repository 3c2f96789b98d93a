#include "construction/fast_insertion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "construction/predicates.h"
#include "construction/random_source.h"

namespace gridpoly {
namespace {

constexpr uint32_t LCG_MUL = 214013u;
constexpr uint32_t LCG_ADD = 2531011u;
// Two steps at once: x -> LCG_MUL2 x + LCG_ADD2.
constexpr uint32_t LCG_MUL2 = LCG_MUL * LCG_MUL;
constexpr uint32_t LCG_ADD2 = LCG_MUL * LCG_ADD + LCG_ADD;
constexpr uint32_t NONE = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Ranks: counts of live pending points by original position in a Fenwick
// tree (1-based), so that a point's position among the live pool entries is
// a prefix count.

void ranks_fill(std::vector<uint32_t>& tree, uint32_t n) {
    tree.assign(n + 1, 0);
    for (uint32_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const uint32_t parent = i + (i & (0u - i));
        if (parent <= n) tree[parent] += tree[i];
    }
}

// Live entries below position j.
uint32_t ranks_below(const std::vector<uint32_t>& tree, uint32_t j) {
    uint32_t sum = 0;
    for (uint32_t i = j; i > 0; i -= i & (0u - i)) sum += tree[i];
    return sum;
}

void ranks_remove(std::vector<uint32_t>& tree, uint32_t j) {
    const auto n = static_cast<uint32_t>(tree.size() - 1);
    for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) --tree[i];
}

void ranks_add(std::vector<uint32_t>& tree, uint32_t j) {
    const auto n = static_cast<uint32_t>(tree.size() - 1);
    for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) ++tree[i];
}

// The position j of the live entry with rank live entries below it.
uint32_t ranks_select(const std::vector<uint32_t>& tree, uint32_t rank) {
    const auto n = static_cast<uint32_t>(tree.size() - 1);
    uint32_t step = 1;
    while (step * 2 <= n) step *= 2;
    uint32_t at = 0;
    for (; step != 0; step /= 2) {
        if (at + step <= n && tree[at + step] <= rank) {
            at += step;
            rank -= tree[at];
        }
    }
    return at;
}

// ---------------------------------------------------------------------------
// A triangulation of the polygon's inside whose vertices are the polygon's
// vertices and the pending points; the polygon's edges are edges of it. It
// starts as the Delaunay triangulation of the hull and its points; each
// insertion cuts off the triangle of the new vertex with the edge it goes
// into and triangulates the two pockets that this leaves (so that it stays
// the constrained Delaunay triangulation). Triangles are counter-clockwise
// (y up); edge i of a triangle runs from its corner i to corner i + 1.

struct Mesh {
    std::vector<uint32_t> corner;  // 3 per triangle
    std::vector<uint32_t> across;  // 3 per triangle: the neighbour over edge i, NONE outside
    std::vector<uint32_t> spare;   // triangle slots free for reuse
    std::vector<uint32_t> inside;  // per vertex v: the triangle inside polygon edge v -> next
};

constexpr uint32_t ccw(uint32_t i) { return i == 2 ? 0 : i + 1; }
constexpr uint32_t cw(uint32_t i) { return i == 0 ? 2 : i - 1; }

// The position of vertex v among the corners of triangle t: the edge that
// starts at v.
uint32_t corner_of(const Mesh& mesh, uint32_t t, uint32_t v) {
    const uint32_t* c = &mesh.corner[3 * size_t{t}];
    return c[0] == v ? 0 : c[1] == v ? 1 : 2;
}

uint32_t corner_at(const Mesh& mesh, uint32_t t, uint32_t i) {
    return mesh.corner[3 * size_t{t} + i];
}
uint32_t& across_at(Mesh& mesh, uint32_t t, uint32_t i) { return mesh.across[3 * size_t{t} + i]; }

uint32_t make_triangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    uint32_t t = 0;
    if (mesh.spare.empty()) {
        t = static_cast<uint32_t>(mesh.corner.size() / 3);
        mesh.corner.insert(mesh.corner.end(), {a, b, c});
        mesh.across.insert(mesh.across.end(), {NONE, NONE, NONE});
    } else {
        t = mesh.spare.back();
        mesh.spare.pop_back();
        uint32_t* corner = &mesh.corner[3 * size_t{t}];
        corner[0] = a;
        corner[1] = b;
        corner[2] = c;
        std::fill_n(&mesh.across[3 * size_t{t}], 3, NONE);
    }
    return t;
}

// Makes neighbour n, which pointed at old_t, point at new_t.
void repoint(Mesh& mesh, uint32_t n, uint32_t old_t, uint32_t new_t) {
    if (n == NONE) return;
    for (uint32_t k = 0; k < 3; ++k) {
        if (across_at(mesh, n, k) == old_t) across_at(mesh, n, k) = new_t;
    }
}

// 128-bit products, for the circle test and the window's corner.
__extension__ typedef __int128 Wide;

int64_t cross(int64_t ux, int64_t uy, int64_t vx, int64_t vy) { return ux * vy - uy * vx; }

// True when d lies strictly inside the circle through the
// counter-clockwise triangle a, b, c; exact (the lifted terms stay below
// 2^59, the areas below 2^31).
bool in_circle(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int64_t adx = int64_t{a.x} - d.x, ady = int64_t{a.y} - d.y;
    const int64_t bdx = int64_t{b.x} - d.x, bdy = int64_t{b.y} - d.y;
    const int64_t cdx = int64_t{c.x} - d.x, cdy = int64_t{c.y} - d.y;
    const Wide lift_a = adx * adx + ady * ady;
    const Wide lift_b = bdx * bdx + bdy * bdy;
    const Wide lift_c = cdx * cdx + cdy * cdy;
    const Wide det = lift_a * cross(bdx, bdy, cdx, cdy) + lift_b * cross(cdx, cdy, adx, ady) +
                     lift_c * cross(adx, ady, bdx, bdy);
    return det > 0;
}

// Flips edge i of triangle t = (a, b, c) with its neighbour n = (b, a, d):
// t becomes (c, a, d) and n becomes (d, b, c).
void flip(Mesh& mesh, uint32_t t, uint32_t i) {
    const uint32_t a = corner_at(mesh, t, i);
    const uint32_t b = corner_at(mesh, t, ccw(i));
    const uint32_t c = corner_at(mesh, t, cw(i));
    const uint32_t n = across_at(mesh, t, i);
    const uint32_t j = corner_of(mesh, n, b);
    const uint32_t d = corner_at(mesh, n, cw(j));
    const uint32_t t_bc = across_at(mesh, t, ccw(i));
    const uint32_t t_ca = across_at(mesh, t, cw(i));
    const uint32_t n_ad = across_at(mesh, n, ccw(j));
    const uint32_t n_db = across_at(mesh, n, cw(j));
    uint32_t* tc = &mesh.corner[3 * size_t{t}];
    uint32_t* nc = &mesh.corner[3 * size_t{n}];
    uint32_t* ta = &mesh.across[3 * size_t{t}];
    uint32_t* na = &mesh.across[3 * size_t{n}];
    tc[0] = c, tc[1] = a, tc[2] = d;
    ta[0] = t_ca, ta[1] = n_ad, ta[2] = n;
    nc[0] = d, nc[1] = b, nc[2] = c;
    na[0] = n_db, na[1] = t_bc, na[2] = t;
    repoint(mesh, n_ad, n, t);
    repoint(mesh, t_bc, t, n);
}

// Restores the Delaunay property around new vertex p, starting from the
// triangles on the work stack, each of which has p as a corner.
void legalize(Mesh& mesh, const std::vector<Point>& vertex, uint32_t p,
              std::vector<uint32_t>& work) {
    while (!work.empty()) {
        const uint32_t t = work.back();
        work.pop_back();
        const uint32_t k = corner_of(mesh, t, p);
        const uint32_t i = ccw(k);
        const uint32_t n = across_at(mesh, t, i);
        if (n == NONE) continue;
        const uint32_t u = corner_at(mesh, t, i);
        const uint32_t v = corner_at(mesh, t, cw(k));
        const uint32_t d = corner_at(mesh, n, cw(corner_of(mesh, n, v)));
        if (!in_circle(vertex[p], vertex[u], vertex[v], vertex[d])) continue;
        flip(mesh, t, i);
        work.push_back(t);
        work.push_back(n);
    }
}

// 1 when the hull turns at v between u and w, 0 at a straight angle.
uint8_t turns(const std::vector<Point>& vertex, uint32_t u, uint32_t v, uint32_t w) {
    return orient(vertex[u], vertex[v], vertex[w]) != 0 ? 1 : 0;
}

// Triangulates the hull (clockwise, straight angles allowed, not all on one
// line) by cutting off ears at vertices with a strict turn, never one that
// would leave a flat rest; the triangles are linked afterwards.
void triangulate_hull(Mesh& mesh, const std::vector<Point>& vertex, uint32_t h) {
    std::vector<uint32_t> before(h), after(h);
    std::vector<uint8_t> strict(h);
    std::vector<uint32_t> ears;
    uint32_t strict_count = 0;
    for (uint32_t v = 0; v < h; ++v) {
        before[v] = (v + h - 1) % h;
        after[v] = (v + 1) % h;
    }
    for (uint32_t v = 0; v < h; ++v) {
        strict[v] = turns(vertex, before[v], v, after[v]);
        strict_count += strict[v];
        if (strict[v] != 0) ears.push_back(v);
    }
    uint32_t size = h;
    while (size > 3 && !ears.empty()) {
        const uint32_t v = ears.back();
        ears.pop_back();
        if (strict[v] == 0 || after[v] == NONE) continue;
        const uint32_t u = before[v], w = after[v];
        const uint8_t u_turns = turns(vertex, before[u], u, w);
        const uint8_t w_turns = turns(vertex, u, w, after[w]);
        const uint32_t rest = strict_count - 1 - strict[u] - strict[w] + u_turns + w_turns;
        if (rest == 0) {
            // Every other vertex lies on the line u-w: a fan from v.
            for (uint32_t x = w; x != u; x = after[x]) make_triangle(mesh, after[x], x, v);
            size = 0;
            break;
        }
        make_triangle(mesh, w, v, u);
        after[u] = w;
        before[w] = u;
        after[v] = NONE;
        strict_count = rest;
        strict[v] = 0;
        strict[u] = u_turns;
        strict[w] = w_turns;
        if (u_turns != 0) ears.push_back(u);
        if (w_turns != 0) ears.push_back(w);
        --size;
    }
    if (size == 3) {
        uint32_t v = 0;
        while (after[v] == NONE) ++v;
        make_triangle(mesh, after[after[v]], after[v], v);
    }
    // Links the triangles by their shared edges: each half-edge (u, v) finds
    // its twin (v, u) in the sorted list.
    const auto count = static_cast<uint32_t>(mesh.corner.size() / 3);
    std::vector<std::pair<uint64_t, uint32_t>> half;
    half.reserve(3 * size_t{count});
    for (uint32_t t = 0; t < count; ++t) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint64_t u = corner_at(mesh, t, i), v = corner_at(mesh, t, ccw(i));
            half.emplace_back(u << 32 | v, 3 * t + i);
        }
    }
    std::sort(half.begin(), half.end());
    for (const auto& [key, at] : half) {
        const uint64_t twin = key << 32 | key >> 32;
        const auto found = std::lower_bound(half.begin(), half.end(), std::make_pair(twin, 0u));
        if (found != half.end() && found->first == twin) mesh.across[at] = found->second / 3;
    }
    // Lawson's flips, from every edge, until the triangulation is Delaunay.
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t t = 0; t < count; ++t) {
        for (uint32_t i = 0; i < 3; ++i) edges.emplace_back(t, i);
    }
    while (!edges.empty()) {
        const auto [t, i] = edges.back();
        edges.pop_back();
        const uint32_t n = across_at(mesh, t, i);
        if (n == NONE) continue;
        const uint32_t b = corner_at(mesh, t, ccw(i));
        const uint32_t d = corner_at(mesh, n, cw(corner_of(mesh, n, b)));
        if (!in_circle(vertex[corner_at(mesh, t, 0)], vertex[corner_at(mesh, t, 1)],
                       vertex[corner_at(mesh, t, 2)], vertex[d])) {
            continue;
        }
        flip(mesh, t, i);
        edges.emplace_back(t, 0);
        edges.emplace_back(t, 1);
        edges.emplace_back(n, 0);
        edges.emplace_back(n, 1);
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

// Finds the triangle that holds p (strictly inside the triangulated area),
// walking from triangle t; on return edge is the edge that p lies on, or
// NONE. The edge to leave by is tried from a varying start, so that the
// walk cannot circle.
uint32_t locate(const Mesh& mesh, const std::vector<Point>& vertex, uint32_t t, const Point& p,
                uint32_t& edge, uint32_t& stir) {
    for (;;) {
        stir = stir * 1103515245u + 12345u;
        const uint32_t first = (stir >> 16) % 3;
        uint32_t leave = NONE;
        edge = NONE;
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t i = (first + k) % 3;
            const int32_t side =
                orient(vertex[corner_at(mesh, t, i)], vertex[corner_at(mesh, t, ccw(i))], p);
            if (side < 0) {
                leave = i;
                break;
            }
            if (side == 0) edge = i;
        }
        if (leave == NONE) return t;
        t = mesh.across[3 * size_t{t} + leave];
    }
}

// Puts vertex p into the triangulation: splits the triangle or the edge it
// lies in, then flips until it is Delaunay again. Returns a triangle at p.
uint32_t insert_vertex_into(Mesh& mesh, const std::vector<Point>& vertex, uint32_t p, uint32_t t,
                            uint32_t edge, std::vector<uint32_t>& work) {
    work.clear();
    if (edge == NONE) {
        // t = (a, b, c) becomes (a, b, p), (b, c, p), (c, a, p).
        const uint32_t a = corner_at(mesh, t, 0), b = corner_at(mesh, t, 1),
                       c = corner_at(mesh, t, 2);
        const uint32_t n_bc = across_at(mesh, t, 1), n_ca = across_at(mesh, t, 2);
        const uint32_t t1 = make_triangle(mesh, b, c, p);
        const uint32_t t2 = make_triangle(mesh, c, a, p);
        mesh.corner[3 * size_t{t} + 2] = p;
        across_at(mesh, t, 1) = t1;
        across_at(mesh, t, 2) = t2;
        across_at(mesh, t1, 0) = n_bc, across_at(mesh, t1, 1) = t2, across_at(mesh, t1, 2) = t;
        across_at(mesh, t2, 0) = n_ca, across_at(mesh, t2, 1) = t, across_at(mesh, t2, 2) = t1;
        repoint(mesh, n_bc, t, t1);
        repoint(mesh, n_ca, t, t2);
        work.insert(work.end(), {t, t1, t2});
    } else {
        // p on edge a -> b of t = (a, b, c) and n = (b, a, d): t becomes
        // (a, p, c), n becomes (b, p, d), with (p, b, c) and (p, a, d).
        const uint32_t a = corner_at(mesh, t, edge), b = corner_at(mesh, t, ccw(edge)),
                       c = corner_at(mesh, t, cw(edge));
        const uint32_t n = across_at(mesh, t, edge);
        const uint32_t j = corner_of(mesh, n, b);
        const uint32_t d = corner_at(mesh, n, cw(j));
        const uint32_t t_bc = across_at(mesh, t, ccw(edge)), t_ca = across_at(mesh, t, cw(edge));
        const uint32_t n_ad = across_at(mesh, n, ccw(j)), n_db = across_at(mesh, n, cw(j));
        const uint32_t t2 = make_triangle(mesh, p, b, c);
        const uint32_t n2 = make_triangle(mesh, p, a, d);
        uint32_t* tc = &mesh.corner[3 * size_t{t}];
        uint32_t* nc = &mesh.corner[3 * size_t{n}];
        tc[0] = a, tc[1] = p, tc[2] = c;
        nc[0] = b, nc[1] = p, nc[2] = d;
        across_at(mesh, t, 0) = n2, across_at(mesh, t, 1) = t2, across_at(mesh, t, 2) = t_ca;
        across_at(mesh, t2, 0) = n, across_at(mesh, t2, 1) = t_bc, across_at(mesh, t2, 2) = t;
        across_at(mesh, n, 0) = t2, across_at(mesh, n, 1) = n2, across_at(mesh, n, 2) = n_db;
        across_at(mesh, n2, 0) = t, across_at(mesh, n2, 1) = n_ad, across_at(mesh, n2, 2) = n;
        repoint(mesh, t_bc, t, t2);
        repoint(mesh, n_ad, n, n2);
        work.insert(work.end(), {t, t2, n, n2});
    }
    const uint32_t at_p = work.front();
    legalize(mesh, vertex, p, work);
    return at_p;
}

// The Delaunay triangulation of the hull's vertices 0 .. h-1 and the pending
// points h .. h+r-1 (all strictly inside), with inside[] for the hull's edges.
void mesh_build(Mesh& mesh, const std::vector<Point>& vertex, uint32_t h, uint32_t r) {
    const uint32_t total = h + r;
    mesh.corner.clear();
    mesh.across.clear();
    mesh.spare.clear();
    mesh.corner.reserve(6 * size_t{total});
    mesh.across.reserve(6 * size_t{total});
    triangulate_hull(mesh, vertex, h);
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
    // Inserted along a Hilbert curve, so that each walk starts close by.
    std::vector<std::pair<uint64_t, uint32_t>> order(r);
    for (uint32_t j = 0; j < r; ++j) {
        const Point& p = vertex[h + j];
        order[j] = {
            hilbert_key(static_cast<uint32_t>(p.x - x0), static_cast<uint32_t>(p.y - y0), bits),
            h + j};
    }
    std::sort(order.begin(), order.end());
    std::vector<uint32_t> work;
    uint32_t t = 0;
    uint32_t stir = 1;
    for (const auto& [key, p] : order) {
        uint32_t edge = NONE;
        t = locate(mesh, vertex, t, vertex[p], edge, stir);
        t = insert_vertex_into(mesh, vertex, p, t, edge, work);
    }
    mesh.inside.assign(total, NONE);
    const auto count = static_cast<uint32_t>(mesh.corner.size() / 3);
    for (uint32_t k = 0; k < count; ++k) {
        for (uint32_t i = 0; i < 3; ++i) {
            // Edge u -> v on the boundary is polygon edge v -> u.
            if (across_at(mesh, k, i) == NONE) mesh.inside[corner_at(mesh, k, ccw(i))] = k;
        }
    }
}

// ---------------------------------------------------------------------------
// The search for one edge's accepted points.
//
// A pending point P is accepted by edge A -> B exactly when the closed
// triangle A, B, P holds no other vertex (pending or of the polygon) and no
// edge of the polygon crosses it: a pending point there fails step 3 of
// can_insert, a polygon vertex or a crossing edge fails step 2, and else
// both new edges are clear. Such a triangle lies inside the polygon, and the
// triangulation's edges that cross it run from side A-P to side P-B, one
// after the other: the triangles from the one inside A-B to the one with
// corner P form a strip. The search walks all such strips outwards from A-B.
// A strip enters each triangle over an edge (a portal) from its end x on A's
// side to its end y on B's side; a point P beyond qualifies when every
// portal end x lies strictly on the far side of the line A-P from B, and
// every y strictly on the far side of B-P from A. These are half-planes
// through A and through B: an x on the inner side of A -> B caps P's angle
// at A from above, an x on the outer side from below, so the tightest cap of
// each kind (and the same at B) stands for all of them.

struct WalkNode {
    uint32_t tri;
    uint32_t entry;  // the portal: edge entry of tri, from its y to its x
    uint32_t via;    // strip_to only: 1 when entered over the edge after the portal before
    uint32_t depth;  // triangles on the strip before this one
    uint32_t upper_a, lower_a, upper_b, lower_b;  // tightest limits, NONE if none
};

// A search that enters more triangles than this (an edge that sees far,
// such as a very short one) gives way to testing the drawn points one by one.
constexpr size_t WALK_BUDGET = 256;
// Drawn points that fail before such a search is completed after all.
constexpr size_t LAZY_TRIES = 16;

struct FastState {
    // Vertices with stable identities: the polygon's vertices on entry are
    // 0 .. V-1, pending point j is vertex V + j.
    std::vector<Point> vertex;
    std::vector<uint32_t> next;
    std::vector<uint8_t> pending_vertex;  // 1 while the vertex is a pending point
    uint32_t first_pending = 0;           // V

    std::vector<Point> pending;  // by original position
    std::vector<uint32_t> live;  // ranks of the live pending positions
    Mesh mesh;

    std::vector<WalkNode> stack;        // the walk's triangles still to enter
    size_t visited = 0;                 // triangles the walk has entered
    std::vector<WalkNode> probe;        // the strip to one point
    std::vector<uint32_t> set_aside;    // points drawn for the current edge, out of live
    std::vector<uint32_t> vertex_seen;  // per vertex: the last query that took it
    uint32_t triangle_count = 0;
    uint32_t query = 0;

    // The accepted points of one edge: pending position, rank.
    std::vector<uint32_t> candidate_id;
    std::vector<uint32_t> candidate_rank;

    // Scratch of one insertion.
    std::vector<uint32_t> chain_a;
    std::vector<uint32_t> chain_b;
    struct Rim {
        uint32_t u, v;   // the edge u -> v, counter-clockwise in its triangle
        uint32_t outer;  // the triangle over it, NONE at a polygon edge
        uint32_t outer_edge;
    };
    std::vector<Rim> rim;
    std::vector<uint32_t> made;
    std::vector<uint32_t> spans;
    std::vector<std::pair<uint64_t, uint32_t>> halves;     // new edges by (u, v)
    std::vector<std::pair<uint64_t, uint32_t>> rim_order;  // rim entries by (u, v)
};

// Adds portal end x on A's side to the limits; false when no point on the
// inner side of a -> b can then qualify.
bool limit_from_a(const FastState& st, const Point& a, const Point& b, uint32_t a_id, uint32_t x_id,
                  uint32_t& upper, uint32_t& lower) {
    if (x_id == a_id) return true;
    const Point& x = st.vertex[x_id];
    const int32_t side = orient(b, a, x);
    if (side > 0) {
        if (upper == NONE || orient(a, st.vertex[upper], x) > 0) upper = x_id;
    } else if (side < 0) {
        if (lower == NONE || orient(a, st.vertex[lower], x) < 0) lower = x_id;
    } else {
        // On the line: ahead of A towards B nothing passes, behind A all does.
        const int64_t along = (int64_t{x.x} - a.x) * (int64_t{b.x} - a.x) +
                              (int64_t{x.y} - a.y) * (int64_t{b.y} - a.y);
        if (along > 0) return false;
    }
    return true;
}

// The same for portal end y on B's side (the mirror image).
bool limit_from_b(const FastState& st, const Point& a, const Point& b, uint32_t b_id, uint32_t y_id,
                  uint32_t& upper, uint32_t& lower) {
    if (y_id == b_id) return true;
    const Point& y = st.vertex[y_id];
    const int32_t side = orient(b, a, y);
    if (side > 0) {
        if (upper == NONE || orient(b, st.vertex[upper], y) < 0) upper = y_id;
    } else if (side < 0) {
        if (lower == NONE || orient(b, st.vertex[lower], y) > 0) lower = y_id;
    } else {
        const int64_t along = (int64_t{y.x} - b.x) * (int64_t{a.x} - b.x) +
                              (int64_t{y.y} - b.y) * (int64_t{a.y} - b.y);
        if (along > 0) return false;
    }
    return true;
}

// Whether point w qualifies under the limits of walk node n.
bool qualifies(const FastState& st, const WalkNode& n, const Point& a, const Point& b,
               const Point& w) {
    if (orient(b, a, w) <= 0) return false;
    if (n.upper_a != NONE && orient(a, st.vertex[n.upper_a], w) <= 0) return false;
    if (n.lower_a != NONE && orient(a, st.vertex[n.lower_a], w) <= 0) return false;
    if (n.upper_b != NONE && orient(b, st.vertex[n.upper_b], w) >= 0) return false;
    if (n.lower_b != NONE && orient(b, st.vertex[n.lower_b], w) >= 0) return false;
    return true;
}

// A direction as a vector.
struct Heading {
    int64_t x, y;
};

Heading heading(const Point& from, const Point& to) {
    return Heading{int64_t{to.x} - from.x, int64_t{to.y} - from.y};
}

int64_t cross(const Heading& u, const Heading& v) { return cross(u.x, u.y, v.x, v.y); }

// Of two headings into the inner side of a -> b, whether u makes the smaller
// angle with the ray from A through B.
bool sooner(const Heading& u, const Heading& v) { return cross(v, u) > 0; }

// Whether a point that qualifies under the limits of walk node n can lie
// strictly beyond portal x -> y (on its right). The qualifying points are
// those whose angle at A and angle at B each lie in an open range; lying
// beyond the portal is kept when either angle grows. So the question is
// whether the point with both angles at their upper ends lies beyond, or,
// when those rays do not meet, whether the headings along which the
// qualifying points run off do.
bool window_reaches(const FastState& st, const WalkNode& n, const Point& a, const Point& b,
                    const Point& x, const Point& y) {
    // The triangle of a qualifying point crosses every portal from the side of
    // A and B.
    if (orient(x, y, a) < 0 || orient(x, y, b) < 0) return false;
    const Heading forward = heading(a, b);
    const Heading back{-forward.x, -forward.y};
    // The rays that bound the angles, as headings; at B the angle grows the
    // other way round, so its upper ray comes first in A's order.
    const Heading low_a = n.lower_a != NONE ? heading(st.vertex[n.lower_a], a) : forward;
    const Heading high_a = n.upper_a != NONE ? heading(a, st.vertex[n.upper_a]) : back;
    const Heading low_b = n.lower_b != NONE ? heading(st.vertex[n.lower_b], b) : back;
    const Heading high_b = n.upper_b != NONE ? heading(b, st.vertex[n.upper_b]) : forward;
    if ((n.lower_a != NONE || n.upper_a != NONE) && !sooner(low_a, high_a)) return false;
    if ((n.lower_b != NONE || n.upper_b != NONE) && !sooner(high_b, low_b)) return false;
    const Heading portal = heading(x, y);
    const int64_t den = cross(high_a, high_b);
    const int64_t s_num = cross(forward, high_b);
    const int64_t t_num = cross(forward, high_a);
    if (den == 0 && high_a.x * high_b.x + high_a.y * high_b.y > 0) {
        // Parallel upper rays: a half-strip that runs off along them.
        return cross(portal, high_a) <= 0;
    }
    const bool meet = den != 0 && s_num != 0 && t_num != 0 && (s_num > 0) == (den > 0) &&
                      (t_num > 0) == (den > 0);
    if (meet) {
        // They meet at Q = A + (s_num / den) high_a: is orient(x, y, Q) < 0?
        const Wide scaled = static_cast<Wide>(den) * cross(portal, heading(x, a)) +
                            static_cast<Wide>(s_num) * cross(portal, high_a);
        return den > 0 ? scaled < 0 : scaled > 0;
    }
    // The headings at infinity: from the later of the two lower bounds to the
    // sooner of the two upper ones.
    const Heading from = sooner(low_a, high_b) ? high_b : low_a;
    const Heading to = sooner(high_a, low_b) ? high_a : low_b;
    if (cross(from, to) == 0 && from.x * to.x + from.y * to.y < 0) return true;
    if (!sooner(from, to)) return false;
    // Parallel to the portal counts as reaching it: an answer on the safe side.
    return cross(portal, from) <= 0 || cross(portal, to) <= 0;
}

// Starts the search for the accepted points of edge a_id -> next.
void start_walk(FastState& st, uint32_t a_id) {
    const uint32_t b_id = st.next[a_id];
    st.candidate_id.clear();
    st.stack.clear();
    st.visited = 0;
    if (++st.query == 0) {
        std::fill(st.vertex_seen.begin(), st.vertex_seen.end(), 0u);
        st.query = 1;
    }
    const uint32_t first = st.mesh.inside[a_id];
    st.stack.push_back(
        WalkNode{first, corner_of(st.mesh, first, b_id), 0, 0, NONE, NONE, NONE, NONE});
}

// Goes on with the search until it is complete (true) or it has entered
// budget triangles (false; it can go on later): the accepted points into
// st.candidate_id. Depth first, so that its stack stays short.
bool walk(FastState& st, uint32_t a_id, size_t budget) {
    const uint32_t b_id = st.next[a_id];
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    while (!st.stack.empty()) {
        if (st.visited >= budget) return false;
        ++st.visited;
        const WalkNode node = st.stack.back();
        st.stack.pop_back();
        const uint32_t t = node.tri;
        const uint32_t e = node.entry;
        const uint32_t y_id = corner_at(st.mesh, t, e);
        const uint32_t x_id = corner_at(st.mesh, t, ccw(e));
        const uint32_t w_id = corner_at(st.mesh, t, cw(e));
        const Point& w = st.vertex[w_id];
        if (st.pending_vertex[w_id] != 0 && st.vertex_seen[w_id] != st.query &&
            qualifies(st, node, a, b, w)) {
            st.vertex_seen[w_id] = st.query;
            st.candidate_id.push_back(w_id - st.first_pending);
        }
        for (const uint32_t via : {1u, 2u}) {
            // Over x -> w the new portal is (x, w), over w -> y it is (w, y).
            const uint32_t edge = via == 1 ? ccw(e) : cw(e);
            const uint32_t n = st.mesh.across[3 * size_t{t} + edge];
            if (n == NONE) continue;
            WalkNode child = node;
            const bool open =
                via == 1 ? limit_from_b(st, a, b, b_id, w_id, child.upper_b, child.lower_b)
                         : limit_from_a(st, a, b, a_id, w_id, child.upper_a, child.lower_a);
            if (!open) continue;
            const uint32_t px = via == 1 ? x_id : w_id;
            const uint32_t py = via == 1 ? w_id : y_id;
            if (!window_reaches(st, child, a, b, st.vertex[px], st.vertex[py])) continue;
            // A strip never enters a triangle twice (the points it can still
            // lead to lie beyond every portal it has crossed), so no strip is
            // longer than the triangulation; the bound only makes sure of
            // an end.
            if (child.depth == st.triangle_count) continue;
            ++child.depth;
            child.tri = n;
            child.entry = corner_of(st.mesh, n, py);
            st.stack.push_back(child);
        }
    }
    return true;
}

// Whether edge a_id -> next accepts pending vertex p_id: follows the one
// strip that the triangle A, B, P can cross (into st.probe, P in its last
// node), and fails at a corner inside that triangle or at a polygon edge.
bool strip_to(FastState& st, uint32_t a_id, uint32_t p_id) {
    const Mesh& mesh = st.mesh;
    const uint32_t b_id = st.next[a_id];
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    const Point p = st.vertex[p_id];
    st.probe.clear();
    if (orient(b, a, p) <= 0) return false;
    uint32_t t = mesh.inside[a_id];
    uint32_t e = corner_of(mesh, t, b_id);
    uint32_t via = 0;
    for (;;) {
        const auto at = static_cast<uint32_t>(st.probe.size());
        st.probe.push_back(WalkNode{t, e, via, at, NONE, NONE, NONE, NONE});
        const uint32_t w_id = corner_at(mesh, t, cw(e));
        if (w_id == p_id) return true;
        const Point& w = st.vertex[w_id];
        uint32_t edge = 0;
        if (orient(a, p, w) < 0) {
            // w beyond A-P: the strip goes on over w -> y.
            edge = cw(e);
            via = 2;
        } else if (orient(p, b, w) < 0) {
            edge = ccw(e);
            via = 1;
        } else {
            return false;
        }
        const uint32_t n = mesh.across[3 * size_t{t} + edge];
        if (n == NONE) return false;
        // The portal's end on B's side: y over w -> y, w over x -> w.
        const uint32_t py = via == 2 ? corner_at(mesh, t, e) : w_id;
        e = corner_of(mesh, n, py);
        t = n;
    }
}

// Triangulates the pocket chain[0..m] (counter-clockwise, closed by the new
// polygon edge from chain[0] to chain[m], whose inside it is) into st.made:
// each base edge takes the chain vertex whose circle with it holds no other.
void fill_pocket(FastState& st, const std::vector<uint32_t>& chain) {
    const auto m = static_cast<uint32_t>(chain.size() - 1);
    st.spans.clear();
    st.spans.insert(st.spans.end(), {0, m});
    while (!st.spans.empty()) {
        const uint32_t hi = st.spans.back();
        st.spans.pop_back();
        const uint32_t lo = st.spans.back();
        st.spans.pop_back();
        if (hi - lo < 2) continue;
        const Point& p = st.vertex[chain[lo]];
        const Point& q = st.vertex[chain[hi]];
        uint32_t best = lo + 1;
        for (uint32_t i = lo + 2; i < hi; ++i) {
            if (in_circle(p, st.vertex[chain[best]], q, st.vertex[chain[i]])) best = i;
        }
        st.made.push_back(make_triangle(st.mesh, chain[lo], chain[best], chain[hi]));
        st.spans.insert(st.spans.end(), {lo, best, best, hi});
    }
}

uint64_t edge_key(uint32_t u, uint32_t v) { return uint64_t{u} << 32 | v; }

// Links the pockets' new triangles: each edge to its twin among them (the
// strip may touch itself, so a side of it can lie between the two pockets),
// else to what lay over that side of the strip, else it is one of the new
// polygon edges a_id -> w_id and w_id -> b_id.
void link_pockets(FastState& st, uint32_t a_id, uint32_t w_id, uint32_t b_id) {
    Mesh& mesh = st.mesh;
    st.halves.clear();
    for (const uint32_t t : st.made) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t u = corner_at(mesh, t, i), v = corner_at(mesh, t, ccw(i));
            st.halves.emplace_back(edge_key(u, v), 3 * t + i);
        }
    }
    std::sort(st.halves.begin(), st.halves.end());
    st.rim_order.clear();
    for (uint32_t k = 0; k < static_cast<uint32_t>(st.rim.size()); ++k) {
        st.rim_order.emplace_back(edge_key(st.rim[k].u, st.rim[k].v), k);
    }
    std::sort(st.rim_order.begin(), st.rim_order.end());
    for (const auto& [key, at] : st.halves) {
        const uint32_t t = at / 3, i = at % 3;
        const auto u = static_cast<uint32_t>(key >> 32), v = static_cast<uint32_t>(key);
        const auto twin = std::lower_bound(st.halves.begin(), st.halves.end(),
                                           std::make_pair(edge_key(v, u), 0u));
        if (twin != st.halves.end() && twin->first == edge_key(v, u)) {
            mesh.across[at] = twin->second / 3;
            continue;
        }
        if ((u == w_id && v == a_id) || (u == b_id && v == w_id)) {
            mesh.inside[v] = t;
            continue;
        }
        const auto side =
            std::lower_bound(st.rim_order.begin(), st.rim_order.end(), std::make_pair(key, 0u));
        const FastState::Rim& r = st.rim[side->second];
        if (r.outer == NONE) {
            // Edge u -> v is polygon edge v -> u.
            mesh.inside[v] = t;
        } else {
            across_at(mesh, t, i) = r.outer;
            across_at(mesh, r.outer, r.outer_edge) = t;
        }
    }
}

// Notes edge `edge` of triangle t, a side of the strip, with what lies over it.
void add_rim(FastState& st, uint32_t t, uint32_t edge) {
    const Mesh& mesh = st.mesh;
    const uint32_t u = corner_at(mesh, t, edge), v = corner_at(mesh, t, ccw(edge));
    const uint32_t outer = mesh.across[3 * size_t{t} + edge];
    const uint32_t outer_edge = outer == NONE ? 0 : corner_of(mesh, outer, v);
    st.rim.push_back(FastState::Rim{u, v, outer, outer_edge});
}

// Cuts triangle A, B, P off the triangulation, where st.probe holds the strip
// to P (vertex w_id): the strip's triangles give way to A-P, P-B and the two
// pockets between those and the strip's sides.
void carve(FastState& st, uint32_t a_id, uint32_t w_id) {
    Mesh& mesh = st.mesh;
    const uint32_t b_id = st.next[a_id];
    const std::vector<WalkNode>& strip = st.probe;
    st.chain_a.assign(1, a_id);
    st.chain_b.assign(1, b_id);
    st.rim.clear();
    for (size_t k = 0; k < strip.size(); ++k) {
        const WalkNode& node = strip[k];
        const uint32_t t = node.tri;
        const uint32_t e = node.entry;
        const uint32_t w = corner_at(mesh, t, cw(e));
        if (k + 1 < strip.size()) {
            if (strip[k + 1].via == 1) {
                add_rim(st, t, cw(e));  // w -> y, on B's side
                st.chain_b.push_back(w);
            } else {
                add_rim(st, t, ccw(e));  // x -> w, on A's side
                st.chain_a.push_back(w);
            }
        } else {
            add_rim(st, t, ccw(e));
            add_rim(st, t, cw(e));
            st.chain_a.push_back(w_id);
            st.chain_b.push_back(w_id);
        }
    }
    for (const WalkNode& node : strip) mesh.spare.push_back(node.tri);
    // B's side, gathered from B outwards, runs from P to B in the pocket.
    std::reverse(st.chain_b.begin(), st.chain_b.end());
    st.made.clear();
    for (const std::vector<uint32_t>* chain : {&st.chain_a, &st.chain_b}) {
        if (chain->size() > 2) {
            fill_pocket(st, *chain);
            continue;
        }
        // The new polygon edge is an edge already: the triangle over it lies inside.
        for (const FastState::Rim& r : st.rim) {
            if (r.u != (*chain)[0] || r.v != (*chain)[1]) continue;
            across_at(mesh, r.outer, r.outer_edge) = NONE;
            mesh.inside[r.u] = r.outer;
        }
    }
    link_pockets(st, a_id, w_id, b_id);
}

void rebuild_arrays(FastState& st, uint32_t* edge_pool, uint32_t edge_count, uint32_t& remaining,
                    Point* points, uint32_t& vertex_count, Point* polygon) {
    std::vector<uint32_t> index_of(st.vertex.size(), NONE);
    uint32_t count = 0;
    uint32_t v = 0;
    do {
        polygon[count] = st.vertex[v];
        index_of[v] = count++;
        v = st.next[v];
    } while (v != 0);
    vertex_count = count;
    for (uint32_t i = 0; i < edge_count; ++i) edge_pool[i] = index_of[edge_pool[i]];
    uint32_t kept = 0;
    const auto total = static_cast<uint32_t>(st.pending.size());
    for (uint32_t j = 0; j < total; ++j) {
        if (st.pending_vertex[st.first_pending + j] != 0) points[kept++] = st.pending[j];
    }
    remaining = kept;
}

// The pool positions of the accepted points, among the live pending points,
// into st.candidate_rank; returns how many there are.
uint32_t rank_candidates(FastState& st) {
    const auto k = static_cast<uint32_t>(st.candidate_id.size());
    st.candidate_rank.resize(k);
    for (uint32_t m = 0; m < k; ++m) {
        st.candidate_rank[m] = ranks_below(st.live, st.candidate_id[m]);
    }
    return k;
}

// The point draws of an edge whose search ran over its budget: each drawn
// point is tested on its own until one is accepted; after LAZY_TRIES
// failures the search is completed and the rest of the draws are played
// against its set. The drawn points are set aside meanwhile, as the pool
// loses them. Returns the accepted pending position, or NONE when every
// point is drawn and rejected. Consumes exactly the reference's generator
// values.
uint32_t draw_lazily(FastState& st, uint32_t a_id, uint32_t pending_count) {
    uint32_t count = pending_count;
    uint32_t result = NONE;
    st.set_aside.clear();
    while (count != 0) {
        if (st.set_aside.size() == LAZY_TRIES) {
            walk(st, a_id, SIZE_MAX);
            const uint32_t k = rank_candidates(st);
            if (k == 0) {
                rng_skip(uint64_t{2} * count);
                break;
            }
            result = st.candidate_id[play_point_draws(count, st.candidate_rank.data(), k)];
            break;
        }
        const auto r1 = static_cast<uint32_t>(rng_next());
        const auto r2 = static_cast<uint32_t>(rng_next());
        const uint32_t id = ranks_select(st.live, (r1 * r2) % count);
        --count;
        if (strip_to(st, a_id, st.first_pending + id)) {
            result = id;
            break;
        }
        ranks_remove(st.live, id);
        st.set_aside.push_back(id);
    }
    for (const uint32_t id : st.set_aside) ranks_add(st.live, id);
    return result;
}

int32_t run_fast(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
                 uint32_t& vertex_count, Point* polygon, std::vector<uint32_t>* trace,
                 size_t walk_budget) {
    if (remaining == 0) return 0;
    FastState st;
    const uint32_t v0 = vertex_count;
    const uint32_t r0 = remaining;
    const uint32_t total = v0 + r0;
    st.first_pending = v0;
    st.vertex.resize(total);
    st.next.assign(total, NONE);
    for (uint32_t i = 0; i < v0; ++i) {
        st.vertex[i] = polygon[i];
        st.next[i] = (i + 1) % v0;
    }
    std::copy(points, points + r0, st.vertex.begin() + v0);
    st.pending_vertex.assign(total, 0);
    std::fill(st.pending_vertex.begin() + v0, st.pending_vertex.end(), uint8_t{1});
    st.pending.assign(points, points + r0);
    ranks_fill(st.live, r0);
    mesh_build(st.mesh, st.vertex, v0, r0);
    st.vertex_seen.assign(total, 0);
    st.triangle_count = static_cast<uint32_t>(st.mesh.corner.size() / 3);

    uint32_t pending_count = r0;
    uint32_t edges = edge_count;
    int32_t result = 0;
    for (;;) {
        // One step of insert_one_point.
        uint32_t a_id = 0;
        uint32_t chosen = NONE;
        while (chosen == NONE && edges != 0) {
            const uint32_t pool_live = edges;
            a_id = pool_draw(edge_pool, edges);
            start_walk(st, a_id);
            // A traced run completes every search, so that the trace holds
            // the accepted set itself.
            if (!walk(st, a_id, trace != nullptr ? SIZE_MAX : walk_budget)) {
                chosen = draw_lazily(st, a_id, pending_count);
                continue;
            }
            const uint32_t k = rank_candidates(st);
            if (trace != nullptr) {
                trace->push_back(pool_live);
                trace->push_back(pending_count);
                trace->push_back(k);
                trace->insert(trace->end(), st.candidate_rank.begin(), st.candidate_rank.end());
            }
            if (k == 0) {
                // Every point is drawn and rejected: the generator jumps ahead.
                rng_skip(uint64_t{2} * pending_count);
                continue;
            }
            uint32_t live = pending_count;
            const uint32_t m = play_point_draws(live, st.candidate_rank.data(), k);
            chosen = st.candidate_id[m];
        }
        if (chosen == NONE) {
            result = -1;
            break;
        }
        // insert_vertex, and the edge pool's renumbering kept implicit.
        const uint32_t id = chosen;
        const uint32_t b_id = st.next[a_id];
        const uint32_t w = v0 + id;
        // The strip to the point, traced once more: the walk keeps none.
        static_cast<void>(strip_to(st, a_id, w));
        carve(st, a_id, w);
        st.next[a_id] = w;
        st.next[w] = b_id;
        st.pending_vertex[w] = 0;
        ranks_remove(st.live, id);
        --pending_count;
        edge_pool[edges] = a_id;
        edge_pool[edges + 1] = w;
        edges += 2;
        if (pending_count == 0) break;
    }
    edge_count = edges;
    rebuild_arrays(st, edge_pool, edge_count, remaining, points, vertex_count, polygon);
    return result;
}

// One point draw as pool_draw makes it from the generator state: two steps,
// the position (r1 * r2) mod count.
inline uint32_t next_position(uint32_t& state, uint32_t count) {
    const uint32_t r1 = ((state * LCG_MUL + LCG_ADD) >> 16) & 0x7FFFu;
    state = state * LCG_MUL2 + LCG_ADD2;
    const uint32_t r2 = (state >> 16) & 0x7FFFu;
    return (r1 * r2) % count;
}

}  // namespace

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_state;
    uint32_t count = live;
    if (k == 1) {
        uint32_t rank = ranks[0];
        for (;;) {
            const uint32_t i = next_position(state, count);
            --count;
            if (i == rank) break;
            rank -= i < rank ? 1u : 0u;
        }
        rng_state = state;
        live = count;
        return 0;
    }
#if defined(__SSE2__)
    if (k <= 8) {
        // Eight ranks in two vectors, unused lanes far above every position
        // (ranks stay below 2^30, so signed lanes compare as unsigned would).
        alignas(16) int32_t lane[8];
        for (uint32_t m = 0; m < 8; ++m) {
            lane[m] = m < k ? static_cast<int32_t>(ranks[m]) : INT32_MAX;
        }
        __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lane));
        __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(lane + 4));
        for (;;) {
            const uint32_t i = next_position(state, count);
            --count;
            const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
            const __m128i hit_low = _mm_cmpeq_epi32(low, position);
            const __m128i hit_high = _mm_cmpeq_epi32(high, position);
            // The ranks above the drawn position move down one place.
            low = _mm_add_epi32(low, _mm_cmpgt_epi32(low, position));
            high = _mm_add_epi32(high, _mm_cmpgt_epi32(high, position));
            if (_mm_movemask_epi8(_mm_or_si128(hit_low, hit_high)) == 0) continue;
            const int mask_low = _mm_movemask_ps(_mm_castsi128_ps(hit_low));
            const int mask_high = _mm_movemask_ps(_mm_castsi128_ps(hit_high));
            const auto hit = static_cast<uint32_t>(
                mask_low != 0 ? __builtin_ctz(static_cast<unsigned>(mask_low))
                              : 4 + __builtin_ctz(static_cast<unsigned>(mask_high)));
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), low);
            _mm_store_si128(reinterpret_cast<__m128i*>(lane + 4), high);
            for (uint32_t m = 0; m < k; ++m) ranks[m] = static_cast<uint32_t>(lane[m]);
            rng_state = state;
            live = count;
            return hit;
        }
    }
    // More ranks: four to a vector in place, the rest one by one.
    const uint32_t whole = k - k % 4;
    for (;;) {
        const uint32_t i = next_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        uint32_t hit = NONE;
        for (uint32_t m = 0; m < whole; m += 4) {
            auto* lanes = reinterpret_cast<__m128i*>(ranks + m);
            const __m128i value = _mm_loadu_si128(lanes);
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(value, position)));
            if (equal != 0)
                hit = m + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(equal)));
            _mm_storeu_si128(lanes, _mm_add_epi32(value, _mm_cmpgt_epi32(value, position)));
        }
        for (uint32_t m = whole; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit == NONE) continue;
        rng_state = state;
        live = count;
        return hit;
    }
#else
    for (;;) {
        const uint32_t i = next_position(state, count);
        --count;
        uint32_t hit = NONE;
        for (uint32_t m = 0; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit != NONE) {
            rng_state = state;
            live = count;
            return hit;
        }
    }
#endif
}

int32_t fast_insert_all_points_traced(uint32_t* edge_pool, uint32_t& edge_count,
                                      uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                      Point* polygon, std::vector<uint32_t>* draw_trace) {
    try {
        return run_fast(edge_pool, edge_count, remaining, points, vertex_count, polygon, draw_trace,
                        SIZE_MAX);
    } catch (const std::bad_alloc&) {
        return -2;
    }
}

int32_t fast_insert_all_points_budgeted(uint32_t* edge_pool, uint32_t& edge_count,
                                        uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                        Point* polygon, size_t walk_budget) {
    try {
        return run_fast(edge_pool, edge_count, remaining, points, vertex_count, polygon, nullptr,
                        walk_budget);
    } catch (const std::bad_alloc&) {
        return -2;
    }
}

int32_t fast_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining,
                               Point* points, uint32_t& vertex_count, Point* polygon) {
    return fast_insert_all_points_budgeted(edge_pool, edge_count, remaining, points, vertex_count,
                                           polygon, WALK_BUDGET);
}

uint64_t replay_draws(const std::vector<uint32_t>& draw_trace) {
    uint64_t checksum = 0;
    std::vector<uint32_t> ranks;
    size_t at = 0;
    while (at + 3 <= draw_trace.size()) {
        const uint32_t pool_live = draw_trace[at];
        uint32_t pending_count = draw_trace[at + 1];
        const uint32_t k = draw_trace[at + 2];
        at += 3;
        const auto r1 = static_cast<uint32_t>(rng_next());
        const auto r2 = static_cast<uint32_t>(rng_next());
        checksum += (r1 * r2) % pool_live;
        if (k == 0) {
            rng_skip(uint64_t{2} * pending_count);
            continue;
        }
        ranks.assign(draw_trace.begin() + static_cast<std::ptrdiff_t>(at),
                     draw_trace.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
        checksum += play_point_draws(pending_count, ranks.data(), k);
    }
    return checksum;
}

}  // namespace gridpoly
