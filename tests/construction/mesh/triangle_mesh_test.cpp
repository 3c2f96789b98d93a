/*
 * Checks the linked triangle mesh on a hand-made square of two triangles, which each test builds
 * afresh and then queries, flips, splits or damages. Edge k of a triangle runs from corner k to
 * the next one, cyclically, and a link is stored on both sides of an edge. mesh_fault is the
 * common check after a change, and is itself tried on broken links.
 */
#include "construction/mesh/triangle_mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gridpoly {
namespace {

// The square 0 (0,0), 1 (10,0), 2 (10,10), 3 (0,10) as (0, 1, 2) and (0, 2, 3),
// linked over their diagonal.
TriangleMesh square() {
    TriangleMesh mesh;
    EXPECT_EQ(add_triangle(mesh, 0, 1, 2), 0u);
    EXPECT_EQ(add_triangle(mesh, 0, 2, 3), 1u);
    // Each call writes one side only, so the shared diagonal takes two.
    set_neighbour(mesh, 0, 2, 1);  // edge 2 -> 0
    set_neighbour(mesh, 1, 0, 0);  // edge 0 -> 2
    return mesh;
}

// The stored order is kept, so a rotated triangle compares unequal: edge numbers follow corner
// positions.
std::vector<uint32_t> corners(const TriangleMesh& mesh, uint32_t t) {
    return {corner_at(mesh, t, 0), corner_at(mesh, t, 1), corner_at(mesh, t, 2)};
}

TEST(TriangleMesh, SurroundingsOfAnEdge) {
    const TriangleMesh mesh = square();
    const EdgeSurroundings s = edge_surroundings(mesh, 0, 2);
    EXPECT_EQ(s.a, 2u);
    EXPECT_EQ(s.b, 0u);
    EXPECT_EQ(s.c, 1u);
    EXPECT_EQ(s.n, 1u);
    EXPECT_EQ(s.j, 0u);
    EXPECT_EQ(s.d, 3u);
    EXPECT_EQ(s.over_bc, NO_TRIANGLE);
    EXPECT_EQ(s.over_ad, NO_TRIANGLE);
}

TEST(TriangleMesh, FlipTurnsTheDiagonal) {
    TriangleMesh mesh = square();
    flip_edge(mesh, 0, 2);
    EXPECT_EQ(mesh_fault(mesh), "");
    // t = (a, b, c) = (2, 0, 1) becomes (c, a, d) = (1, 2, 3), n becomes (3, 0, 1).
    EXPECT_EQ(corners(mesh, 0), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(corners(mesh, 1), (std::vector<uint32_t>{3, 0, 1}));
    EXPECT_EQ(neighbour_at(mesh, 0, 2), 1u);
    EXPECT_EQ(neighbour_at(mesh, 1, 2), 0u);
    // Edge 2 of triangle 0 is now 3 -> 1, so a = 3, b = 1, c = 2, d = 0: the diagonal 0-2 returns,
    // with (2, 3, 0) in slot 0.
    flip_edge(mesh, 0, 2);
    EXPECT_EQ(mesh_fault(mesh), "");
}

TEST(TriangleMesh, SplitsKeepEveryLinkSymmetric) {
    TriangleMesh mesh = square();
    uint32_t pieces[4];
    split_edge(mesh, 0, 2, 4, pieces);  // vertex 4 on the diagonal
    EXPECT_EQ(mesh_fault(mesh), "");
    EXPECT_EQ(triangle_slots(mesh), 4u);
    for (const uint32_t t : pieces) EXPECT_EQ(corner_at(mesh, t, corner_index(mesh, t, 4)), 4u);
    split_triangle(mesh, pieces[0], 5, pieces);
    EXPECT_EQ(mesh_fault(mesh), "");
    EXPECT_EQ(triangle_slots(mesh), 6u);
    // Each of the three holds vertex 5 and they are linked in a ring around it.
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t t = pieces[k];
        const uint32_t at = corner_index(mesh, t, 5);
        EXPECT_EQ(corner_at(mesh, t, at), 5u);
        // The edge numbered like vertex 5's corner leaves vertex 5, and across it lies the
        // previous piece of the ring: pieces[2] for k = 0.
        EXPECT_EQ(neighbour_at(mesh, t, at), pieces[(k + 2) % 3]);
    }
}

TEST(TriangleMesh, SpareSlotsAreReusedLastFirst) {
    TriangleMesh mesh = square();
    mesh.spare = {0, 1};
    EXPECT_EQ(add_triangle(mesh, 7, 8, 9), 1u);
    EXPECT_EQ(corners(mesh, 1), (std::vector<uint32_t>{7, 8, 9}));
    // Slot 1 linked to triangle 0 over this edge before; reuse must clear the old link.
    EXPECT_EQ(neighbour_at(mesh, 1, 0), NO_TRIANGLE);
    EXPECT_EQ(add_triangle(mesh, 1, 2, 3), 0u);
    // With no spare slot left, the mesh grows.
    EXPECT_EQ(add_triangle(mesh, 4, 5, 6), 2u);
}

TEST(TriangleMesh, FaultCheckFindsBrokenLinks) {
    TriangleMesh mesh = square();
    set_neighbour(mesh, 1, 0, NO_TRIANGLE);
    EXPECT_NE(mesh_fault(mesh), "");  // not returned
    mesh = square();
    set_neighbour(mesh, 0, 0, 1);
    EXPECT_NE(mesh_fault(mesh), "");  // the neighbour lacks edge 1 -> 0
    mesh = square();
    mesh.spare = {1};
    EXPECT_NE(mesh_fault(mesh), "");  // a link into a spare slot
}

TEST(TriangleMesh, HalfEdgesFindTheirTwins) {
    const TriangleMesh mesh = square();
    HalfEdges halves;
    sort_half_edges(mesh, {0, 1}, halves);
    ASSERT_EQ(halves.size(), 6u);
    EXPECT_EQ(triangle_with_edge(halves, 2, 0), 0u);
    EXPECT_EQ(triangle_with_edge(halves, 0, 2), 1u);
    EXPECT_EQ(triangle_with_edge(halves, 3, 0), 1u);
    // The lookup is directed: triangle 1 holds this outer side as 3 -> 0 only.
    EXPECT_EQ(triangle_with_edge(halves, 0, 3), NO_TRIANGLE);
}

}  // namespace
}  // namespace gridpoly
