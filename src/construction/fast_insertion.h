#pragma once

#include <cstdint>
#include <vector>

#include "construction/point.h"

namespace gridpoly {

// The whole insertion phase, with exactly the contract and the results of
// insert_all_points (Part 2.4): the same final polygon, vertex_count,
// remaining, pending points in the same order, edge_count and live edge_pool
// entries, and the same generator state afterwards. Only the way the answers
// of can_insert are found differs:
// - per candidate edge, the pending points that it accepts (the accepted set)
//   are found once, from a k-d tree over the pending points and a bucket grid
//   over the polygon's edges, instead of trying every drawn point;
// - the point draws are then played against the ranks of that set alone, and
//   when the set is empty the generator jumps ahead 2 x remaining steps;
// - vertices are linked with stable identities, so the edge pool's
//   renumbering and the moves of the array tails stay implicit.
// Relies on what Part 2.3 and 2.4 guarantee between steps: the polygon is
// simple and clockwise (y up), every pending point strictly inside it.
// Returns 0 when every point is in the polygon, -1 after a nonconvergence
// (edge_count 0, the partial polygon and the pending points as the reference
// leaves them), -2 when its working memory (linear in vertex_count +
// remaining) cannot be allocated; after -2 the arrays are unspecified.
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
