#pragma once

// What the block forms of the point draws (AVX2, AVX512) share apart from
// their block body (point_draws_block.h): the lane constants of a block, the
// reciprocal table and the steps that settle a block's ranks.

#include <cstdint>

#include "construction/core/random_source.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// g++ 12 warns inside its own AVX-512 headers (their "undefined" vectors
// read themselves) wherever the intrinsics are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define GRIDPOLY_HAVE_VECTOR_DRAWS 1
#endif

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

// Per-function targets, so that the product builds for any x86-64 and picks
// a form when it runs.
#define GRIDPOLY_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,popcnt")))
#define GRIDPOLY_TARGET_AVX2 __attribute__((target("avx2,popcnt")))

namespace gridpoly::lanes {

// x -> mul x + add, mod 2^32: a number of generator steps at once.
struct Jump {
    uint32_t mul;
    uint32_t add;
};

constexpr Jump jump_of(uint32_t steps) {
    Jump j{1u, 0u};
    for (uint32_t s = 0; s < steps; ++s) {
        j = Jump{j.mul * RNG_MULTIPLIER, j.add * RNG_MULTIPLIER + RNG_INCREMENT};
    }
    return j;
}

// The longest block of any form. Draw d of a block (from 0) that starts at
// state s takes r1 from first_mul[d] s + first_add[d] and r2 from
// second_mul[d] s + second_add[d]: lane constants, so no lane waits for
// another.
constexpr uint32_t MAX_BLOCK = 64;

struct BlockJumps {
    uint32_t first_mul[MAX_BLOCK];
    uint32_t first_add[MAX_BLOCK];
    uint32_t second_mul[MAX_BLOCK];
    uint32_t second_add[MAX_BLOCK];
};

constexpr BlockJumps make_block_jumps() {
    BlockJumps b{};
    for (uint32_t d = 0; d < MAX_BLOCK; ++d) {
        const Jump first = jump_of(2 * d + 1);
        const Jump second = jump_of(2 * d + 2);
        b.first_mul[d] = first.mul;
        b.first_add[d] = first.add;
        b.second_mul[d] = second.mul;
        b.second_add[d] = second.add;
    }
    return b;
}

alignas(64) inline constexpr BlockJumps BLOCK_JUMPS = make_block_jumps();

// The reciprocals of the counts, value[c] = floor((2^32 - 1) / c): for p
// below 2^30 the high half of p * value[c] is floor(p / c) or one less. The
// table, shared by every thread, is grown to hold count live when it can;
// covered receives how many counts it holds (0 when there is none, and then
// the result is null). The result stays valid for the life of the process.
const uint32_t* reciprocals_for(uint32_t live, uint32_t& covered);

// After a vector form found its first hit at draw hit_draw of the block that
// started at state, count and the ranks in saved: the ranks played up to
// that draw, and the state and live count after it.
uint32_t finish_block(uint32_t state, uint32_t count, const uint32_t* position, uint32_t hit_draw,
                      uint32_t hit_rank, const uint32_t* saved, uint32_t& state_out, uint32_t& live,
                      uint32_t* ranks, uint32_t k);

// The draws of a block against one rank r whose window lanes are ambiguous:
// below holds the draws certainly below r, ambiguous those whose position is
// in [r - d, r]. Returns the draw that hits the rank, or block when none
// does; decrement receives how far the rank moves over the block (when none
// hits).
uint32_t resolve_rank(uint32_t r, uint64_t below, uint64_t ambiguous, const uint32_t* position,
                      uint32_t block, uint32_t& decrement);

// Moves rank m over a block, given the draws certainly below it and those in
// its window, keeping its value at the block's start in saved[m]; a hit
// before hit_draw becomes the first hit. Inlined into each form, whose
// target gives the popcounts their instruction.
__attribute__((always_inline)) inline void settle_rank(uint32_t* ranks, uint32_t* saved, uint32_t m,
                                                       uint64_t below, uint64_t ambiguous,
                                                       const uint32_t* position, uint32_t block,
                                                       uint32_t& hit_draw, uint32_t& hit_rank) {
    const uint32_t r = ranks[m];
    saved[m] = r;
    if (ambiguous == 0) {
        ranks[m] = r - static_cast<uint32_t>(__builtin_popcountll(below));
        return;
    }
    uint32_t decrement = 0;
    const uint32_t d = resolve_rank(r, below, ambiguous, position, block, decrement);
    if (d < hit_draw) {
        hit_draw = d;
        hit_rank = m;
    }
    ranks[m] = r - decrement;
}

}  // namespace gridpoly::lanes

#endif  // GRIDPOLY_HAVE_VECTOR_DRAWS
