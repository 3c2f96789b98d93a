#pragma once

#include <atomic>
#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// The random source: a 32-bit linear congruential generator whose state,
// one per thread and 1 until seeded, lives in random_source.cpp. Nothing but
// the functions below reads or writes it.

// The generator's step, x -> x * RNG_MULTIPLIER + RNG_INCREMENT (mod 2^32),
// and two steps at once.
constexpr uint32_t RNG_MULTIPLIER = 214013u;
constexpr uint32_t RNG_INCREMENT = 2531011u;
constexpr uint32_t RNG_MULTIPLIER_TWICE = RNG_MULTIPLIER * RNG_MULTIPLIER;
constexpr uint32_t RNG_INCREMENT_TWICE = RNG_MULTIPLIER * RNG_INCREMENT + RNG_INCREMENT;

// The value a state yields: bits 16 to 30, 0 to 32767.
inline uint32_t rng_output(uint32_t state) { return (state >> 16) & 0x7FFFu; }

// Steps a state that the caller carries and returns the new state's value,
// as rng_next does for the thread's own state.
inline uint32_t rng_step(uint32_t& state) {
    state = state * RNG_MULTIPLIER + RNG_INCREMENT;
    return rng_output(state);
}

// The pool-draw rule: of count live entries (count >= 1), two generator values
// r1, r2 pick position (r1 * r2) mod count. r1 * r2 < 2^30: never wraps.
inline uint32_t pool_position(uint32_t r1, uint32_t r2, uint32_t count) {
    return (r1 * r2) % count;
}

// One pool draw's position from a carried state: two steps, then
// pool_position. The state after both steps is formed in one multiply, so
// that a loop of draws waits on one product per draw.
inline uint32_t draw_position(uint32_t& state, uint32_t count) {
    const uint32_t r1 = rng_output(state * RNG_MULTIPLIER + RNG_INCREMENT);
    state = state * RNG_MULTIPLIER_TWICE + RNG_INCREMENT_TWICE;
    return pool_position(r1, rng_output(state), count);
}

// Sets the generator state to seed.
void rng_seed(uint32_t seed);

// The thread's generator state, and setting it back: for callers that carry
// the state in a local across a loop of draws (rng_step, draw_position) and
// for tests that restart from a recorded state.
uint32_t rng_get_state();
void rng_set_state(uint32_t state);

// Steps the state (x 214013 + 2531011, mod 2^32) and returns bits 16 to 30 of
// the new state: a value from 0 to 32767.
int32_t rng_next();

// Advances the state by steps generator steps at once, as if rng_next had been
// called steps times (the values are not produced): O(log steps) time.
void rng_skip(uint64_t steps);

// Writes 0, 1, ..., n - 1 into values[0..n-1]; the caller sets the live count
// to n with it.
void pool_fill(uint32_t* values, uint32_t n);

// Draws from the pool whose live entries are values[0..count-1] (count >= 1):
// takes two generator values r1, r2, returns the entry at position
// (r1 * r2) mod count and removes it, moving the later entries down one place
// so that their order is kept. count drops by one.
uint32_t pool_draw(uint32_t* values, uint32_t& count);

// Writes nedges distinct grid points into points[0..nedges-1], the first drawn
// into the last slot. Each point is the draw of pool_draw from a pool of all
// xmax * ymax cell numbers (cell n is (n mod xmax, n div xmax)), two generator
// values per point; the pool is not materialised: the drawn position is
// resolved against the cells taken so far, in O(log nedges) time and O(nedges)
// memory. Requires 1 <= xmax, 0 <= nedges <= xmax * ymax < 2^32.
// Returns 0, or -1 when its working memory cannot be allocated (then points is
// partly written and the generator has advanced). Reads cancel (when not
// null) every few thousand points and returns -2 once it is set, points and
// the generator then as after -1.
[[nodiscard]] int32_t random_points(Point* points, int32_t nedges, int32_t xmax, int32_t ymax,
                                    const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
