#pragma once

#include <cstdint>

namespace gridpoly {

// The vector forms of the point draws, each with play_point_draws's contract
// from a generator state the caller carries (state advances by two steps per
// draw). Every form returns exactly what the plain rule
// (point_draws_scalar.h) returns: the same hit, the same state, live and
// ranks.
//
// SSE2 draws one position at a time and compares it with up to eight ranks
// held in two vectors, or with four ranks to a vector in place.
//
// AVX2 and AVX512 play blocks of 32 and 64 draws in 8 and 16 lanes
// (point_draws_block.h). The lanes of a vector hold consecutive draws, each
// lane's generator state reached from the first with a fixed jump-ahead
// multiplier and increment, so a block of draws costs a few multiplies per
// vector. The remainder (r1 * r2) mod count comes from a table of
// reciprocals of the counts: a lane's count is one below its left
// neighbour's, so one vector load fetches them all; the quotient is exact
// after one correction step. A rank r at the start of a block can only be
// hit by draw j of the block when its position falls in [r - j, r]: a
// position below certainly moves the rank down, one above changes nothing,
// so a block without such a lane moves each rank by one popcount, and only
// the lanes in that window are followed in order.
//
// The table, one for the process, holds 4 bytes per count up to the largest
// live the forms were called with (at most 2^24 counts); draws at counts
// above it, and the last draws below one block's length, are played one at a
// time. Calls with more than VECTOR_RANKS_LIMIT ranks, and all calls when the
// table cannot be allocated, are played one draw at a time.

// Ranks kept at a block's start, so that a block with a hit can be played
// again up to it.
constexpr uint32_t VECTOR_RANKS_LIMIT = 256;

// Whether the processor (and its operating system) runs the AVX2 form, and
// the AVX512 form; 0 on builds for other processors.
int32_t processor_runs_avx2_draws();
int32_t processor_runs_avx512_draws();

// The forms themselves; call AVX2 and AVX512 only where the processor runs
// them. SSE2 plays the plain rule on builds for processors without it.
uint32_t play_point_draws_sse2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k);
uint32_t play_point_draws_avx2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k);
uint32_t play_point_draws_avx512(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k);

}  // namespace gridpoly
