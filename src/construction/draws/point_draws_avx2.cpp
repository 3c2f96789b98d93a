#include <cstdint>

#include "construction/draws/draw_replay.h"
#include "construction/draws/point_draws_lanes.h"
#include "construction/draws/point_draws_vector.h"

namespace gridpoly {

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

namespace {

using lanes::BLOCK_JUMPS;
using lanes::Jump;
using lanes::jump_of;

GRIDPOLY_TARGET_AVX2 inline __m256i mul_high_256(__m256i a, __m256i b) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, b), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// The positions of draws d0 .. d0 + LANES - 1 of the block that starts at
// state start with count live.
GRIDPOLY_TARGET_AVX2 __attribute__((always_inline)) inline __m256i block_positions_256(
    __m256i start, uint32_t count, uint32_t d0, const uint32_t* reciprocal) {
    constexpr uint32_t LANES = 8;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i low15 = _mm256_set1_epi32(0x7FFF);
    const auto* fm = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.first_mul + d0);
    const auto* fa = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.first_add + d0);
    const auto* sm = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.second_mul + d0);
    const auto* sa = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.second_add + d0);
    const __m256i first =
        _mm256_add_epi32(_mm256_mullo_epi32(start, _mm256_loadu_si256(fm)), _mm256_loadu_si256(fa));
    const __m256i second =
        _mm256_add_epi32(_mm256_mullo_epi32(start, _mm256_loadu_si256(sm)), _mm256_loadu_si256(sa));
    const __m256i r1 = _mm256_and_si256(_mm256_srli_epi32(first, 16), low15);
    const __m256i r2 = _mm256_and_si256(_mm256_srli_epi32(second, 16), low15);
    const __m256i product = _mm256_madd_epi16(r1, r2);
    const uint32_t top = count - d0;
    const __m256i counts = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(top)), lane);
    const __m256i inverse = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reciprocal + (top - (LANES - 1)))),
        reverse);
    const __m256i quotient = mul_high_256(product, inverse);
    const __m256i rest = _mm256_sub_epi32(product, _mm256_mullo_epi32(quotient, counts));
    return _mm256_min_epu32(rest, _mm256_sub_epi32(rest, counts));
}

// One bit per lane where a is greater than b (as signed numbers).
GRIDPOLY_TARGET_AVX2 __attribute__((always_inline)) inline uint64_t greater_lanes(__m256i a,
                                                                                  __m256i b) {
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(a, b)));
    return uint64_t{static_cast<uint32_t>(mask)};
}

}  // namespace

GRIDPOLY_TARGET_AVX2 uint32_t play_point_draws_avx2(uint32_t& state, uint32_t& live,
                                                    uint32_t* ranks, uint32_t k) {
    constexpr uint32_t LANES = 8;
    constexpr uint32_t VECTORS = 4;
    constexpr uint32_t BLOCK = LANES * VECTORS;
    uint32_t covered = 0;
    const uint32_t* reciprocal = lanes::reciprocals_for(live, covered);
    if (reciprocal == nullptr || k > VECTOR_RANKS_LIMIT)
        return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
    uint32_t s = state;
    uint32_t count = live;
    const uint32_t early = lanes::draw_down_to(covered, s, count, ranks, k);
    if (early != k) {
        state = s;
        live = count;
        return early;
    }
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    alignas(32) uint32_t position[BLOCK];
    uint32_t saved[VECTOR_RANKS_LIMIT];
    constexpr Jump STEP = jump_of(2 * BLOCK);
    while (count >= BLOCK) {
        const __m256i start = _mm256_set1_epi32(static_cast<int32_t>(s));
        __m256i pos[VECTORS];
        __m256i reach[VECTORS];
        for (uint32_t v = 0; v < VECTORS; ++v) {
            const uint32_t d0 = v * LANES;
            pos[v] = block_positions_256(start, count, d0, reciprocal);
            reach[v] = _mm256_add_epi32(
                pos[v], _mm256_add_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(d0))));
            _mm256_store_si256(reinterpret_cast<__m256i*>(position + d0), pos[v]);
        }
        uint32_t hit_rank = 0;
        uint32_t hit_draw = BLOCK;
        for (uint32_t m = 0; m < k; ++m) {
            const uint32_t r = ranks[m];
            // Positions and reaches stay below 2^31, so signed compares do.
            const __m256i rv = _mm256_set1_epi32(static_cast<int32_t>(r));
            uint64_t below = 0;
            uint64_t above = 0;
            for (uint32_t v = 0; v < VECTORS; ++v) {
                below |= greater_lanes(rv, reach[v]) << (v * LANES);
                above |= greater_lanes(pos[v], rv) << (v * LANES);
            }
            const uint64_t ambiguous = ~(below | above) & ((uint64_t{1} << BLOCK) - 1);
            lanes::settle_rank(ranks, saved, m, below, ambiguous, position, BLOCK, hit_draw,
                               hit_rank);
        }
        if (hit_draw != BLOCK) {
            return lanes::finish_block(s, count, position, hit_draw, hit_rank, saved, state, live,
                                       ranks, k);
        }
        s = s * STEP.mul + STEP.add;
        count -= BLOCK;
    }
    state = s;
    live = count;
    return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
}

#else

uint32_t play_point_draws_avx2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
}

#endif

}  // namespace gridpoly
