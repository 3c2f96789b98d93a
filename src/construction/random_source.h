#pragma once

#include <cstdint>

#include "construction/point.h"

namespace gridpoly {

// The random source: a 32-bit linear congruential generator, one per thread,
// 1 until seeded. Nothing but the functions below reads or writes it.
extern thread_local uint32_t rng_state;

// Sets the generator state to seed.
void rng_seed(uint32_t seed);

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
// partly written and the generator has advanced).
[[nodiscard]] int32_t random_points(Point* points, int32_t nedges, int32_t xmax, int32_t ymax);

}  // namespace gridpoly
