#pragma once

#include <cstdint>

// The point draws in one family, the arrows one way: this dispatcher picks a
// form per call; the forms (point_draws_vector.h: SSE2, and AVX2 and AVX512
// over one block body) play it; all keep the one plain rule
// (point_draws_scalar.h), which plays what the lanes do not cover and is the
// plain form itself. The forms give the very same results, so the choice
// changes only the speed. Tests and benchmarks choose a form through
// point_draws_for_testing.h.

namespace gridpoly {

// The point draws of one candidate edge, played against the pool positions
// (ranks) of the points of interest alone: live is the point pool's live
// count, ranks[0..k-1] (k >= 1, distinct, below live, live below 2^30) the
// positions of the points of interest. Draws from the thread's generator (two
// values each, as pool_draw) until a draw hits one of them and returns its m
// in 0..k-1. On return live has dropped by the number of draws (the hitting
// one included), the other ranks are their positions in the pool that is
// left, and ranks[m] holds the hitting position. Plays in the widest form
// this processor runs where its lanes pay off for the call, else in SSE2.
uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k);

// The draws of an edge that accepts none of the live pending points: all
// live of them drawn and rejected, two generator steps each, jumped at once.
void skip_point_draws(uint32_t live);

}  // namespace gridpoly
