#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gridpoly {

// Triangle topology only: triangles as three vertex numbers, counter-clockwise
// (y up), with the neighbour over each edge. Edge i of a triangle runs from its
// corner i to corner i + 1 (mod 3); the neighbour over it holds the same two
// vertices the other way round. Slots of removed triangles are reused. Which
// points the vertex numbers stand for is the caller's.
constexpr uint32_t NO_TRIANGLE = 0xFFFFFFFFu;

// Per slot, its three corners and then the triangles over its three edges
// (NO_TRIANGLE outside), side by side: a walk then reads one place of memory
// for each triangle it enters, not two.
constexpr size_t SLOT_WORDS = 6;

struct TriangleMesh {
    std::vector<uint32_t> slots;  // SLOT_WORDS per triangle slot
    std::vector<uint32_t> spare;  // slots free for reuse
    // Per vertex v, when v -> next is a boundary edge (a polygon edge, which
    // the mesh holds as next -> v): the triangle inside it.
    std::vector<uint32_t> inside;
};

constexpr uint32_t next_corner(uint32_t i) { return i == 2 ? 0 : i + 1; }
constexpr uint32_t previous_corner(uint32_t i) { return i == 0 ? 2 : i - 1; }

// Triangle slots in use or spare.
inline uint32_t triangle_slots(const TriangleMesh& mesh) {
    return static_cast<uint32_t>(mesh.slots.size() / SLOT_WORDS);
}

// The corners of triangle t, counter-clockwise.
inline const uint32_t* corners_of(const TriangleMesh& mesh, uint32_t t) {
    return &mesh.slots[SLOT_WORDS * t];
}

inline uint32_t corner_at(const TriangleMesh& mesh, uint32_t t, uint32_t i) {
    return mesh.slots[SLOT_WORDS * t + i];
}

inline void set_corner(TriangleMesh& mesh, uint32_t t, uint32_t i, uint32_t v) {
    mesh.slots[SLOT_WORDS * t + i] = v;
}

inline uint32_t neighbour_at(const TriangleMesh& mesh, uint32_t t, uint32_t i) {
    return mesh.slots[SLOT_WORDS * t + 3 + i];
}

inline void set_neighbour(TriangleMesh& mesh, uint32_t t, uint32_t i, uint32_t n) {
    mesh.slots[SLOT_WORDS * t + 3 + i] = n;
}

// The place of vertex v among the corners of triangle t, which holds it: the
// edge that starts at v.
inline uint32_t corner_index(const TriangleMesh& mesh, uint32_t t, uint32_t v) {
    const uint32_t* c = corners_of(mesh, t);
    return c[0] == v ? 0 : c[1] == v ? 1 : 2;
}

// The two triangles at an inner edge: t = (a, b, c) with the edge a -> b as
// its edge i, and n = (b, a, d) over it with the edge b -> a as its edge j;
// and the four triangles over their other sides (NO_TRIANGLE outside).
struct EdgeSurroundings {
    uint32_t t, i, n, j;
    uint32_t a, b, c, d;
    uint32_t over_bc, over_ca, over_ad, over_db;
};

// Gathers the surroundings of edge i of triangle t, which must have a
// neighbour over it.
inline EdgeSurroundings edge_surroundings(const TriangleMesh& mesh, uint32_t t, uint32_t i) {
    EdgeSurroundings s{};
    s.t = t;
    s.i = i;
    s.a = corner_at(mesh, t, i);
    s.b = corner_at(mesh, t, next_corner(i));
    s.c = corner_at(mesh, t, previous_corner(i));
    s.over_bc = neighbour_at(mesh, t, next_corner(i));
    s.over_ca = neighbour_at(mesh, t, previous_corner(i));
    s.n = neighbour_at(mesh, t, i);
    s.j = corner_index(mesh, s.n, s.b);
    s.d = corner_at(mesh, s.n, previous_corner(s.j));
    s.over_ad = neighbour_at(mesh, s.n, next_corner(s.j));
    s.over_db = neighbour_at(mesh, s.n, previous_corner(s.j));
    return s;
}

// A new triangle (a, b, c) with no neighbours, in a spare slot if there is one.
// Returns its slot.
uint32_t add_triangle(TriangleMesh& mesh, uint32_t a, uint32_t b, uint32_t c);

// Makes triangle n, if any, which had old_t as a neighbour, have new_t instead.
void replace_neighbour(TriangleMesh& mesh, uint32_t n, uint32_t old_t, uint32_t new_t);

// Flips edge i of t = (a, b, c) with its neighbour n = (b, a, d): t becomes
// (c, a, d) and n becomes (d, b, c), with all links kept.
void flip_edge(TriangleMesh& mesh, uint32_t t, uint32_t i);

// Splits t = (a, b, c) at vertex p inside it into (a, b, p) in slot t and two
// new triangles (b, c, p), (c, a, p). Writes the three slots to pieces[0..2].
void split_triangle(TriangleMesh& mesh, uint32_t t, uint32_t p, uint32_t pieces[3]);

// Splits edge i of t = (a, b, c) and its neighbour n = (b, a, d) at vertex p on
// that edge: t becomes (a, p, c), n becomes (b, p, d), and two new triangles
// (p, b, c), (p, a, d). Writes t, (p, b, c), n, (p, a, d) to pieces[0..3].
void split_edge(TriangleMesh& mesh, uint32_t t, uint32_t i, uint32_t p, uint32_t pieces[4]);

// Edges of the given triangles as (edge_key(start, end), 3 * slot + edge),
// sorted, for finding an edge's twin by triangle_with_edge.
using HalfEdges = std::vector<std::pair<uint64_t, uint32_t>>;
void sort_half_edges(const TriangleMesh& mesh, const std::vector<uint32_t>& triangles,
                     HalfEdges& halves);

inline uint64_t edge_key(uint32_t u, uint32_t v) { return uint64_t{u} << 32 | v; }

// The triangle among halves that holds edge u -> v, or NO_TRIANGLE.
inline uint32_t triangle_with_edge(const HalfEdges& halves, uint32_t u, uint32_t v) {
    const uint64_t key = edge_key(u, v);
    const auto found = std::lower_bound(halves.begin(), halves.end(), std::make_pair(key, 0u));
    return found != halves.end() && found->first == key ? found->second / 3 : NO_TRIANGLE;
}

// Empty when every link of the triangles in use (slots not spare) is
// symmetric: the neighbour over edge u -> v of t holds v -> u and has t over
// it. Otherwise the first fault found. For tests.
std::string mesh_fault(const TriangleMesh& mesh);

}  // namespace gridpoly
