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

GRIDPOLY_TARGET_AVX512 inline __m512i mul_high_512(__m512i a, __m512i b) {
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(a, b), 32);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

// The positions of draws d0 .. d0 + LANES - 1 of the block that starts at
// state start with count live.
GRIDPOLY_TARGET_AVX512 __attribute__((always_inline)) inline __m512i block_positions_512(
    __m512i start, uint32_t count, uint32_t d0, const uint32_t* reciprocal) {
    constexpr uint32_t LANES = 16;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i low15 = _mm512_set1_epi32(0x7FFF);
    const auto* fm = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.first_mul + d0);
    const auto* fa = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.first_add + d0);
    const auto* sm = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.second_mul + d0);
    const auto* sa = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.second_add + d0);
    const __m512i first =
        _mm512_add_epi32(_mm512_mullo_epi32(start, _mm512_loadu_si512(fm)), _mm512_loadu_si512(fa));
    const __m512i second =
        _mm512_add_epi32(_mm512_mullo_epi32(start, _mm512_loadu_si512(sm)), _mm512_loadu_si512(sa));
    const __m512i r1 = _mm512_and_si512(_mm512_srli_epi32(first, 16), low15);
    const __m512i r2 = _mm512_and_si512(_mm512_srli_epi32(second, 16), low15);
    const __m512i product = _mm512_madd_epi16(r1, r2);  // r1, r2 below 2^15
    const uint32_t top = count - d0;                    // this vector's first count
    const __m512i counts = _mm512_sub_epi32(_mm512_set1_epi32(static_cast<int32_t>(top)), lane);
    const __m512i inverse =
        _mm512_permutexvar_epi32(reverse, _mm512_loadu_si512(reciprocal + (top - (LANES - 1))));
    const __m512i quotient = mul_high_512(product, inverse);
    const __m512i rest =
        _mm512_sub_epi32(product, _mm512_mullo_epi32(quotient, counts));  // [0, 2 count)
    return _mm512_min_epu32(rest, _mm512_sub_epi32(rest, counts));
}

}  // namespace

GRIDPOLY_TARGET_AVX512 uint32_t play_point_draws_avx512(uint32_t& state, uint32_t& live,
                                                        uint32_t* ranks, uint32_t k) {
    constexpr uint32_t LANES = 16;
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
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    alignas(64) uint32_t position[BLOCK];
    uint32_t saved[VECTOR_RANKS_LIMIT];
    constexpr Jump STEP = jump_of(2 * BLOCK);
    while (count >= BLOCK) {
        const __m512i start = _mm512_set1_epi32(static_cast<int32_t>(s));
        __m512i pos[VECTORS];
        __m512i reach[VECTORS];  // position + draw index: below r means certainly below
        for (uint32_t v = 0; v < VECTORS; ++v) {
            const uint32_t d0 = v * LANES;
            pos[v] = block_positions_512(start, count, d0, reciprocal);
            reach[v] = _mm512_add_epi32(
                pos[v], _mm512_add_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(d0))));
            _mm512_store_si512(reinterpret_cast<__m512i*>(position + d0), pos[v]);
        }
        uint32_t hit_rank = 0;
        uint32_t hit_draw = BLOCK;
        for (uint32_t m = 0; m < k; ++m) {
            const uint32_t r = ranks[m];
            const __m512i rv = _mm512_set1_epi32(static_cast<int32_t>(r));
            uint64_t below = 0;
            uint64_t at_or_below = 0;
            for (uint32_t v = 0; v < VECTORS; ++v) {
                below |= uint64_t{_mm512_cmplt_epu32_mask(reach[v], rv)} << (v * LANES);
                at_or_below |= uint64_t{_mm512_cmple_epu32_mask(pos[v], rv)} << (v * LANES);
            }
            lanes::settle_rank(ranks, saved, m, below, at_or_below ^ below, position, BLOCK,
                               hit_draw, hit_rank);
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

uint32_t play_point_draws_avx512(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
}

#endif

}  // namespace gridpoly
