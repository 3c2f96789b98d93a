#pragma once

#include <cstdint>
#include <vector>

#include "construction/point.h"

namespace gridpoly {

// The whole insertion phase, with exactly the contract and the results of
// insert_all_points: the same final polygon, vertex_count, remaining, pending
// points in the same order, edge_count and live edge_pool entries, and the
// same generator state afterwards. Only the way the answers of can_insert are
// found differs:
// - per drawn edge, a k-d tree over the pending points yields the few points
//   whose triangles with the edge hold no other point (a staircase), skipping
//   whole boxes that such a point or a known blocking edge rules out; a
//   bucket grid over the polygon's edges tests their new edges;
// - the point draws are played against the pool positions (ranks) of those
//   candidates alone, and when none is left the generator jumps ahead over
//   the rest of the draws (two steps each);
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
// candidate edge, for replay_draws: the edge pool's live count before the
// edge draw, the pending count, the size k of the accepted set and the k
// positions of its members among the pending points.
[[nodiscard]] int32_t fast_insert_all_points_traced(uint32_t* edge_pool, uint32_t& edge_count,
                                                    uint32_t& remaining, Point* points,
                                                    uint32_t& vertex_count, Point* polygon,
                                                    std::vector<uint32_t>* draw_trace);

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
