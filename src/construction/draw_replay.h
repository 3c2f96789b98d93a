#pragma once

#include <cstdint>
#include <vector>

namespace gridpoly {

// The point draws of one candidate edge, played against the pool positions
// (ranks) of the points of interest alone: live is the point pool's live
// count, ranks[0..k-1] (k >= 1, distinct, below live) the positions of the
// points of interest. Draws from the thread's generator (two values each,
// as pool_draw) until a draw hits one of them and returns its m in 0..k-1. On
// return live has dropped by the number of draws and the other ranks are
// their positions in the pool that is left; ranks[m] is of no account. Plays
// in the form that select_draw_form chose.
uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k);

// The forms of play_point_draws: the scalar one, always compiled, and the
// vector ones beside it, which give the very same results.
enum class PointDrawForm { SCALAR, SSE2 };

// Whether this build and machine can play in form.
bool draw_form_available(PointDrawForm form);

// Chooses the form of play_point_draws on this thread (the best available
// until chosen); an unavailable form falls back to SCALAR.
void select_draw_form(PointDrawForm form);
PointDrawForm selected_draw_form();

// play_point_draws in one form. The SSE2 form exists only where
// draw_form_available says so.
uint32_t play_point_draws_scalar(uint32_t& live, uint32_t* ranks, uint32_t k);
uint32_t play_point_draws_sse2(uint32_t& live, uint32_t* ranks, uint32_t k);

// The draws of an edge that accepts none of the live pending points: all
// live of them drawn and rejected, two generator steps each, jumped at once.
void skip_point_draws(uint32_t live);

// A trace of the draws no exact method can skip, one record per candidate
// edge: the edge pool's live count before the edge draw, the pending count,
// the size k of the accepted set and the k ranks of its members.
void append_draw_record(std::vector<uint32_t>& trace, uint32_t pool_live, uint32_t pending,
                        const std::vector<uint32_t>& accepted_ranks);

// The floor of a run: performs from the current generator state only the
// draws recorded in trace (the edge draws, the point draws of edges with a
// nonempty accepted set, a jump-ahead for the others), with no geometry.
// Leaves the generator where the traced run left it; returns a checksum of
// the drawn positions.
uint64_t replay_draws(const std::vector<uint32_t>& trace);

}  // namespace gridpoly
