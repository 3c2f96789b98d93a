#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_scalar.h"
#include "construction/draws/point_draws_vector.h"

namespace gridpoly {

#if defined(__SSE2__)

namespace {

constexpr uint32_t NO_HIT = 0xFFFFFFFFu;

// Up to eight ranks in two vectors, unused lanes far above every position
// (ranks stay below 2^30, so signed lanes compare as unsigned would).
// The loops work on local copies of state and count, as the plain form does.
uint32_t play_eight_ranks(uint32_t& state_out, uint32_t& count_out, uint32_t* ranks, uint32_t k) {
    uint32_t state = state_out;
    uint32_t count = count_out;
    alignas(16) int32_t lane[8];
    for (uint32_t m = 0; m < 8; ++m) lane[m] = m < k ? static_cast<int32_t>(ranks[m]) : INT32_MAX;
    __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lane));
    __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(lane + 4));
    for (;;) {
        const uint32_t i = draw_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        const __m128i hit_low = _mm_cmpeq_epi32(low, position);
        const __m128i hit_high = _mm_cmpeq_epi32(high, position);
        // The ranks above the drawn position move down one place.
        low = _mm_add_epi32(low, _mm_cmpgt_epi32(low, position));
        high = _mm_add_epi32(high, _mm_cmpgt_epi32(high, position));
        if (_mm_movemask_epi8(_mm_or_si128(hit_low, hit_high)) == 0) continue;
        const int mask_low = _mm_movemask_ps(_mm_castsi128_ps(hit_low));
        const int mask_high = _mm_movemask_ps(_mm_castsi128_ps(hit_high));
        const auto hit = static_cast<uint32_t>(
            mask_low != 0 ? __builtin_ctz(static_cast<unsigned>(mask_low))
                          : 4 + __builtin_ctz(static_cast<unsigned>(mask_high)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(lane + 4), high);
        for (uint32_t m = 0; m < k; ++m) ranks[m] = static_cast<uint32_t>(lane[m]);
        state_out = state;
        count_out = count;
        return hit;
    }
}

// More ranks: four to a vector in place, the rest one by one.
uint32_t play_many_ranks(uint32_t& state_out, uint32_t& count_out, uint32_t* ranks, uint32_t k) {
    uint32_t state = state_out;
    uint32_t count = count_out;
    const uint32_t whole = k - k % 4;
    for (;;) {
        const uint32_t i = draw_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        uint32_t hit = NO_HIT;
        for (uint32_t m = 0; m < whole; m += 4) {
            auto* lanes = reinterpret_cast<__m128i*>(ranks + m);
            const __m128i value = _mm_loadu_si128(lanes);
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(value, position)));
            if (equal != 0) {
                hit = m + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(equal)));
            }
            _mm_storeu_si128(lanes, _mm_add_epi32(value, _mm_cmpgt_epi32(value, position)));
        }
        for (uint32_t m = whole; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit == NO_HIT) continue;
        state_out = state;
        count_out = count;
        return hit;
    }
}

}  // namespace

uint32_t play_point_draws_sse2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return k == 1   ? play_point_draws_scalar(0, state, live, ranks, k)
           : k <= 8 ? play_eight_ranks(state, live, ranks, k)
                    : play_many_ranks(state, live, ranks, k);
}

#else  // a processor without SSE2: the plain form

uint32_t play_point_draws_sse2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_scalar(0, state, live, ranks, k);
}

#endif

}  // namespace gridpoly
