#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/line_fans.h"
#include "construction/mesh/pocket_fill.h"
#include "construction/mesh/triangle_strip.h"
#include "construction/search/grid_lines.h"

namespace gridpoly {

// A pending point P is accepted by polygon edge A -> B (can_insert gives 1)
// exactly when the closed triangle A, B, P holds no other vertex and no
// polygon edge crosses it. Such a triangle lies inside the polygon, and the
// triangulation's edges that cross it form a strip of triangles from the one
// inside A -> B to the one with corner P. The search walks every strip that
// can still lead to such a P, outwards from A -> B.

// A triangle the search has still to enter, with the tightest limits on the
// angles at A and at B that the portals crossed so far set (a vertex number,
// NO_TRIANGLE when none).
struct SearchNode {
    uint32_t triangle;
    uint32_t entry;
    uint32_t depth;  // triangles on the strip before this one
    uint32_t upper_a, lower_a, upper_b, lower_b;
};

// The search's state; it can stop after a budget of triangles and go on later.
struct AcceptedSearch {
    GridLines lines;
    LineFans fans;  // walks round long fans, on grids a few lines thick
    std::vector<SearchNode> stack;
    size_t entered = 0;  // triangles entered so far
    // Per vertex: the last query that took it. Two bytes, with a clearing
    // every 65,535 queries: 2 MB less at a million vertices.
    std::vector<uint16_t> seen_in;
    uint16_t query = 0;
    uint32_t longest_strip = 0;      // no strip is longer than the triangulation
    std::vector<uint32_t> accepted;  // pending positions found so far
};

// Sizes search for shape, right after build_polygon_mesh. May throw
// std::bad_alloc.
void prepare_accepted_search(AcceptedSearch& search, const PolygonMesh& shape);

// Starts the search for the pending points that edge a -> shape.next[a]
// accepts: accepted empties.
void start_accepted_search(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a);

// Goes on with the search of edge a -> next, appending to search.accepted
// (each pending position once, in no particular order): true when complete,
// false once it has entered budget triangles in all (it can go on later).
bool continue_accepted_search(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a,
                              size_t budget);

// After insert_into_edge with pockets: forgets what search kept of the
// triangles that the insertion changed. Between searches only.
void forget_changed_triangles(AcceptedSearch& search, const PocketScratch& pockets);

// After a complete search: whether it accepted pending vertex p.
inline bool was_accepted(const AcceptedSearch& search, uint32_t p) {
    return search.seen_in[p] == search.query;
}

}  // namespace gridpoly
