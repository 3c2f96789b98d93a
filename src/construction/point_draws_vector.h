#pragma once

#include <cstdint>

namespace gridpoly {

// The point draws of one candidate edge played many at a time in vector
// lanes. Every form returns exactly what the plain loop returns: the same
// hit, the same state, live and ranks.
//
// The lanes of a vector hold consecutive draws, each lane's generator state
// reached from the first with a fixed jump-ahead multiplier and increment, so
// a block of draws costs a few multiplies per vector. The remainder
// (r1 * r2) mod count comes from a per-thread table of reciprocals of the
// counts: a lane's count is one below its left neighbour's, so one vector
// load fetches them all; the quotient is exact after one correction step. A
// rank r at the start of a block can only be hit by draw j of the block when
// its position falls in [r - j, r]: a position below certainly moves the rank
// down, one above changes nothing, so a block without such a lane moves each
// rank by one popcount, and only the lanes in that window are followed in
// order.
enum class DrawForm : uint8_t {
    SCALAR,  // one draw at a time, every rank compared: the reference
    AVX2,    // blocks of 32 draws, 8 lanes
    AVX512,  // blocks of 64 draws, 16 lanes
};

// 1 when this processor (and its operating system) can run form, else 0;
// SCALAR always can. Checked once per process.
int32_t draw_form_supported(DrawForm form);

// The widest form that draw_form_supported allows.
DrawForm widest_draw_form();

// Plays point draws of one candidate edge from generator state state: live
// is the point pool's live count, ranks[0..k-1] (k >= 1, distinct, each below
// live, live below 2^30) the pool positions of the points of interest. Each
// draw takes two generator values r1, r2 (bits 16 to 30 of the state after
// each step of x -> 214013 x + 2531011 mod 2^32) and the position
// (r1 * r2) mod live, after which every rank above the position moves down
// one and live drops by one; the draw hits rank m when the position equals
// ranks[m]. Draws until a draw hits and returns that m in 0..k-1. On return state
// has advanced by two steps per draw, live has dropped by the number of draws
// (the hitting one included), the other ranks are their positions in the
// pool that is left, and ranks[m] holds the hitting position.
// form is played as given when this processor supports it, otherwise with
// the widest supported form below it. The vector forms grow a per-thread
// table of reciprocals, 4 bytes per count up to the largest live they were
// called with (at most 2^24 counts); draws at counts above it, and the last
// draws below one block's length, are played one at a time. Calls with more
// than 256 ranks, and all calls when the table cannot be allocated, are
// played one draw at a time.
uint32_t play_point_draws_in(DrawForm form, uint32_t& state, uint32_t& live, uint32_t* ranks,
                             uint32_t k);

// play_point_draws_in with the form that is fastest for this call on this
// processor: the widest supported one, or SCALAR where that measured faster:
// live below 256 x min(k, 32), or k above 256.
uint32_t play_point_draws_fastest(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k);

}  // namespace gridpoly
