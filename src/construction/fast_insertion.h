#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/point.h"

namespace gridpoly {

// The whole insertion phase, with exactly the contract and the results of
// insert_all_points: the same final polygon, vertex_count, remaining, pending
// points in the same order, edge_count and live edge_pool entries, and the
// same generator state afterwards. Only the way the answers of can_insert are
// found differs:
// - a triangulation of the polygon's inside, with the pending points as
//   vertices, is kept along; per drawn edge a walk through it from the edge
//   yields exactly the points whose triangles with the edge hold no other
//   vertex and cross no polygon edge, which are the points it accepts;
// - the point draws are played against the pool positions (ranks) of those
//   points alone, and when there is none the generator jumps ahead over the
//   rest of the draws (two steps each); for an edge that sees so far that
//   the walk grows long, the drawn points are tested one by one instead;
// - vertices are linked with stable identities, so the edge pool's
//   renumbering and the moves of the array tails stay implicit.
// Relies on what the hull and the insertion keep between steps: the polygon is
// simple and clockwise (y up), every pending point strictly inside it.
// Returns 0 when every point is in the polygon, -1 after a nonconvergence
// (edge_count 0, the partial polygon and the pending points as the reference
// leaves them), -2 when its working memory (linear in vertex_count +
// remaining) cannot be allocated; after -2 the arrays' contents are of no
// account. Consumes the generator exactly as insert_all_points does.
[[nodiscard]] int32_t fast_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                             uint32_t& remaining, Point* points,
                                             uint32_t& vertex_count, Point* polygon);

// fast_insert_all_points that also appends to draw_trace one record per
// candidate edge, for replay_draws (its walks always run to the end): the
// edge pool's live count before the edge draw, the pending count, the size k
// of the accepted set and the k positions of its members among the pending
// points.
[[nodiscard]] int32_t fast_insert_all_points_traced(uint32_t* edge_pool, uint32_t& edge_count,
                                                    uint32_t& remaining, Point* points,
                                                    uint32_t& vertex_count, Point* polygon,
                                                    std::vector<uint32_t>* draw_trace);

// fast_insert_all_points with the walk's length per edge set: past
// walk_budget steps an edge's drawn points are tested one by one (0: always).
// The results are the same for every budget; the tests use it to reach both
// ways.
[[nodiscard]] int32_t fast_insert_all_points_budgeted(uint32_t* edge_pool, uint32_t& edge_count,
                                                      uint32_t& remaining, Point* points,
                                                      uint32_t& vertex_count, Point* polygon,
                                                      size_t walk_budget);

// The floor of a run: performs from the current generator state only the
// draws that no exact method can skip, as recorded in draw_trace (the edge
// draws, the point draws of edges with a nonempty accepted set, a jump-ahead
// for the others), with no geometry. Leaves rng_state where the traced run
// left it; returns a checksum of the drawn positions.
uint64_t replay_draws(const std::vector<uint32_t>& draw_trace);

// Plays point draws of one candidate edge: live is the point pool's live
// count, ranks[0..k-1] (k >= 1, distinct, below live) the pool positions of
// the points of interest. Draws (two generator values each, as pool_draw)
// until a draw hits one of them and returns its m in 0..k-1. On return live
// has dropped by the number of draws and the other ranks are their positions
// in the pool that is left; ranks[m] is of no account.
uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k);

}  // namespace gridpoly
