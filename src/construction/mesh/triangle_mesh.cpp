/*
 * Builds and rewires triangles stored as flat slots of six words, working on vertex and slot
 * numbers alone, never on coordinates. The flip and the two splits first copy the corners and
 * outer links, then overwrite the slots, and last redirect the outside neighbours whose triangle
 * changed slot. None of them touches mesh.inside, so a caller that moves a boundary edge into
 * another slot has to renew that entry.
 */
#include "construction/mesh/triangle_mesh.h"

#include <algorithm>

namespace gridpoly {

uint32_t add_triangle(TriangleMesh& mesh, uint32_t a, uint32_t b, uint32_t c) {
    uint32_t t = 0;
    if (mesh.spare.empty()) {
        // With 12 words held, the new slot is 2 and the array grows to 18.
        t = triangle_slots(mesh);
        mesh.slots.resize(mesh.slots.size() + SLOT_WORDS);
    } else {
        t = mesh.spare.back();
        mesh.spare.pop_back();
    }
    // Taken only after the resize, which may move the array.
    uint32_t* slot = &mesh.slots[SLOT_WORDS * t];
    slot[0] = a, slot[1] = b, slot[2] = c;
    slot[3] = NO_TRIANGLE, slot[4] = NO_TRIANGLE, slot[5] = NO_TRIANGLE;
    return t;
}

void replace_neighbour(TriangleMesh& mesh, uint32_t n, uint32_t old_t, uint32_t new_t) {
    if (n == NO_TRIANGLE) return;
    for (uint32_t k = 0; k < 3; ++k) {
        if (neighbour_at(mesh, n, k) == old_t) set_neighbour(mesh, n, k, new_t);
    }
}

namespace {

void set_triangle(TriangleMesh& mesh, uint32_t t, uint32_t a, uint32_t b, uint32_t c,
                  uint32_t over_ab, uint32_t over_bc, uint32_t over_ca) {
    uint32_t* slot = &mesh.slots[SLOT_WORDS * t];
    slot[0] = a, slot[1] = b, slot[2] = c;
    slot[3] = over_ab, slot[4] = over_bc, slot[5] = over_ca;
}

}  // namespace

// Sides a-d and b-c change slot, so only their outer neighbours need new links; c-a stays in t and
// d-b in n. The new diagonal is edge 2 of both.
void flip_edge(TriangleMesh& mesh, uint32_t t, uint32_t i) {
    const EdgeSurroundings s = edge_surroundings(mesh, t, i);
    set_triangle(mesh, t, s.c, s.a, s.d, s.over_ca, s.over_ad, s.n);
    set_triangle(mesh, s.n, s.d, s.b, s.c, s.over_db, s.over_bc, t);
    replace_neighbour(mesh, s.over_ad, s.n, t);
    replace_neighbour(mesh, s.over_bc, t, s.n);
}

// Each piece has one old side as its edge 0 and p as corner 2, so pieces[k] lies on old edge k.
void split_triangle(TriangleMesh& mesh, uint32_t t, uint32_t p, uint32_t pieces[3]) {
    const uint32_t a = corner_at(mesh, t, 0), b = corner_at(mesh, t, 1), c = corner_at(mesh, t, 2);
    const uint32_t over_ab = neighbour_at(mesh, t, 0);
    const uint32_t over_bc = neighbour_at(mesh, t, 1), over_ca = neighbour_at(mesh, t, 2);
    const uint32_t t1 = add_triangle(mesh, b, c, p);
    const uint32_t t2 = add_triangle(mesh, c, a, p);
    set_triangle(mesh, t, a, b, p, over_ab, t1, t2);
    set_triangle(mesh, t1, b, c, p, over_bc, t2, t);
    set_triangle(mesh, t2, c, a, p, over_ca, t, t1);
    replace_neighbour(mesh, over_bc, t, t1);
    replace_neighbour(mesh, over_ca, t, t2);
    pieces[0] = t, pieces[1] = t1, pieces[2] = t2;
}

void split_edge(TriangleMesh& mesh, uint32_t t, uint32_t i, uint32_t p, uint32_t pieces[4]) {
    const EdgeSurroundings s = edge_surroundings(mesh, t, i);
    // Both new slot numbers must be known before the links between the four pieces can be written.
    // s holds values, not pointers, so growth of the array leaves it intact.
    const uint32_t t2 = add_triangle(mesh, p, s.b, s.c);
    const uint32_t n2 = add_triangle(mesh, p, s.a, s.d);
    set_triangle(mesh, t, s.a, p, s.c, n2, t2, s.over_ca);
    set_triangle(mesh, t2, p, s.b, s.c, s.n, s.over_bc, t);
    set_triangle(mesh, s.n, s.b, p, s.d, t2, n2, s.over_db);
    set_triangle(mesh, n2, p, s.a, s.d, t, s.over_ad, s.n);
    replace_neighbour(mesh, s.over_bc, t, t2);
    replace_neighbour(mesh, s.over_ad, s.n, n2);
    pieces[0] = t, pieces[1] = t2, pieces[2] = s.n, pieces[3] = n2;
}

void sort_half_edges(const TriangleMesh& mesh, const std::vector<uint32_t>& triangles,
                     HalfEdges& halves) {
    halves.clear();
    for (const uint32_t t : triangles) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t u = corner_at(mesh, t, i), v = corner_at(mesh, t, next_corner(i));
            // Edge 2 of slot 5 is stored as 17: 17 / 3 gives back the slot, 17 % 3 the edge.
            halves.emplace_back(edge_key(u, v), 3 * t + i);
        }
    }
    std::sort(halves.begin(), halves.end());
}

std::string mesh_fault(const TriangleMesh& mesh) {
    std::vector<uint8_t> is_spare(triangle_slots(mesh), 0);
    for (const uint32_t t : mesh.spare) is_spare[t] = 1;
    for (uint32_t t = 0; t < triangle_slots(mesh); ++t) {
        if (is_spare[t] != 0) continue;
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t n = neighbour_at(mesh, t, i);
            // A link missing on this side only is still found, when the loop reaches the triangle
            // that points here.
            if (n == NO_TRIANGLE) continue;
            const std::string at = "triangle " + std::to_string(t) + " edge " + std::to_string(i);
            if (n >= triangle_slots(mesh) || is_spare[n] != 0) return at + ": dead neighbour";
            const uint32_t u = corner_at(mesh, t, i), v = corner_at(mesh, t, next_corner(i));
            const uint32_t j = corner_index(mesh, n, v);
            // corner_index answers 2 also for a vertex that n lacks, so the corner itself is
            // compared too.
            if (corner_at(mesh, n, j) != v || corner_at(mesh, n, next_corner(j)) != u) {
                return at + ": neighbour lacks the reversed edge";
            }
            if (neighbour_at(mesh, n, j) != t) return at + ": link not returned";
        }
    }
    return "";
}

}  // namespace gridpoly
