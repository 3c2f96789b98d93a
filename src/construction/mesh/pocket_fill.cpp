#include "construction/mesh/pocket_fill.h"

#include <algorithm>

namespace gridpoly {
namespace {

// Notes side `side` of triangle t, a side of the strip, with what lies over it.
void note_side(PocketScratch& scratch, const TriangleMesh& mesh, uint32_t t, uint32_t side) {
    const uint32_t u = corner_at(mesh, t, side), v = corner_at(mesh, t, next_corner(side));
    const uint32_t outer = neighbour_at(mesh, t, side);
    const uint32_t outer_edge = outer == NO_TRIANGLE ? 0 : corner_index(mesh, outer, v);
    scratch.sides.push_back(StripSide{u, v, outer, outer_edge});
}

// Walks the strip to p: each apex joins the pocket on its side, and the
// strip's sides are noted; the strip's triangles become spare.
void gather_pockets(PocketScratch& scratch, TriangleMesh& mesh, uint32_t a, uint32_t b,
                    uint32_t p) {
    const std::vector<StripStep>& strip = scratch.strip;
    scratch.chain_a.assign(1, a);
    scratch.chain_b.assign(1, b);
    scratch.sides.clear();
    for (size_t k = 0; k < strip.size(); ++k) {
        const uint32_t t = strip[k].triangle;
        const uint32_t e = strip[k].entry;
        const uint32_t apex = corner_at(mesh, t, previous_corner(e));
        if (k + 1 == strip.size()) {
            note_side(scratch, mesh, t, next_corner(e));
            note_side(scratch, mesh, t, previous_corner(e));
            scratch.chain_a.push_back(p);
            scratch.chain_b.push_back(p);
        } else if (strip[k + 1].turn == StripTurn::APEX_ON_B_SIDE) {
            note_side(scratch, mesh, t, previous_corner(e));  // apex -> y
            scratch.chain_b.push_back(apex);
        } else {
            note_side(scratch, mesh, t, next_corner(e));  // x -> apex
            scratch.chain_a.push_back(apex);
        }
    }
    for (const StripStep& step : strip) mesh.spare.push_back(step.triangle);
    // B's side, gathered from B outwards, runs from P to B in the pocket.
    std::reverse(scratch.chain_b.begin(), scratch.chain_b.end());
}

// Triangulates the pocket chain[0..m] (counter-clockwise, closed by the new
// polygon edge from chain[0] to chain[m], whose inside it is) into
// new_triangles.
void fill_pocket(PocketScratch& scratch, PolygonMesh& shape, const std::vector<uint32_t>& chain) {
    scratch.outline.clear();
    for (const uint32_t v : chain) scratch.outline.push_back(shape.vertex[v]);
    triangulate_pocket(scratch.outline, scratch.pocket);
    const std::vector<uint32_t>& corner = scratch.pocket.triangles;
    for (size_t k = 0; k < corner.size(); k += 3) {
        scratch.new_triangles.push_back(
            add_triangle(shape.mesh, chain[corner[k]], chain[corner[k + 1]], chain[corner[k + 2]]));
    }
}

// A pocket of two vertices: the new polygon edge is an edge already, and the
// triangle over it lies inside.
void close_flat_pocket(PocketScratch& scratch, TriangleMesh& mesh,
                       const std::vector<uint32_t>& chain) {
    for (const StripSide& side : scratch.sides) {
        if (side.u != chain[0] || side.v != chain[1]) continue;
        set_neighbour(mesh, side.outer, side.outer_edge, NO_TRIANGLE);
        mesh.inside[side.u] = side.outer;
    }
}

// Links one edge u -> v (edge i of new triangle t) that has no twin among the
// new triangles: to what lay over that side of the strip, or, at a polygon
// edge, as the triangle inside it.
void link_to_side(PocketScratch& scratch, TriangleMesh& mesh, uint32_t t, uint32_t i, uint32_t u,
                  uint32_t v) {
    const auto found = std::lower_bound(scratch.side_order.begin(), scratch.side_order.end(),
                                        std::make_pair(edge_key(u, v), 0u));
    const StripSide& side = scratch.sides[found->second];
    if (side.outer == NO_TRIANGLE) {
        mesh.inside[v] = t;  // edge u -> v is polygon edge v -> u
        return;
    }
    set_neighbour(mesh, t, i, side.outer);
    set_neighbour(mesh, side.outer, side.outer_edge, t);
}

// Links the pockets' new triangles: each edge to its twin among them (the
// strip may touch itself, so a side of it can lie between the two pockets),
// else it is one of the new polygon edges a -> p and p -> b, else it is a
// side of the strip.
void link_pockets(PocketScratch& scratch, TriangleMesh& mesh, uint32_t a, uint32_t p, uint32_t b) {
    sort_half_edges(mesh, scratch.new_triangles, scratch.halves);
    scratch.side_order.clear();
    for (uint32_t k = 0; k < static_cast<uint32_t>(scratch.sides.size()); ++k) {
        scratch.side_order.emplace_back(edge_key(scratch.sides[k].u, scratch.sides[k].v), k);
    }
    std::sort(scratch.side_order.begin(), scratch.side_order.end());
    for (const auto& [key, at] : scratch.halves) {
        const uint32_t t = at / 3, i = at % 3;
        const auto u = static_cast<uint32_t>(key >> 32), v = static_cast<uint32_t>(key);
        const uint32_t twin = triangle_with_edge(scratch.halves, v, u);
        if (twin != NO_TRIANGLE) {
            set_neighbour(mesh, t, i, twin);
        } else if ((u == p && v == a) || (u == b && v == p)) {
            mesh.inside[v] = t;
        } else {
            link_to_side(scratch, mesh, t, i, u, v);
        }
    }
}

}  // namespace

void insert_into_edge(PolygonMesh& shape, uint32_t a, uint32_t p, PocketScratch& scratch) {
    TriangleMesh& mesh = shape.mesh;
    const uint32_t b = shape.next[a];
    static_cast<void>(trace_strip(shape, a, p, scratch.strip));
    gather_pockets(scratch, mesh, a, b, p);
    scratch.new_triangles.clear();
    for (const std::vector<uint32_t>* chain : {&scratch.chain_a, &scratch.chain_b}) {
        if (chain->size() > 2) {
            fill_pocket(scratch, shape, *chain);
        } else {
            close_flat_pocket(scratch, mesh, *chain);
        }
    }
    link_pockets(scratch, mesh, a, p, b);
    shape.next[a] = p;
    shape.next[p] = b;
    shape.pending_position[p] = NOT_PENDING;
}

}  // namespace gridpoly
