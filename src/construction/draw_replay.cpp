/*
 * Simulates random draws without replacement by following only the pool positions of a few points
 * of interest, not the pool itself, and replays such draws from a recorded trace. play_point_draws
 * picks the scalar or the SSE2 routine by a per-thread choice; either one takes the generator
 * state once, plays on a local copy until a rank is hit and then puts the state back.
 * append_draw_record writes the flat records that replay_draws reads, so the two must keep one
 * layout. A replay matches the traced run only if the generator starts where that run had it.
 */
#include "construction/draw_replay.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>

#include "construction/random_source.h"

namespace gridpoly {
namespace {

constexpr uint32_t NO_HIT = 0xFFFFFFFFu;

PointDrawForm best_draw_form() {
#if defined(__SSE2__)
    return PointDrawForm::SSE2;
#else
    return PointDrawForm::SCALAR;
#endif
}

thread_local PointDrawForm chosen_form = best_draw_form();

// One rank of interest: the draws until it is hit, the rank moving down past
// every position drawn below it.
// The helpers work on local copies of state and count: through the
// references, which may alias each other and the ranks, every draw would go
// through memory.
uint32_t play_single_rank(uint32_t& state_out, uint32_t& count_out, uint32_t rank) {
    uint32_t state = state_out;
    uint32_t count = count_out;
    for (;;) {
        const uint32_t i = draw_position(state, count);
        --count;
        if (i == rank) break;
        // Rank 5 with draws 2, 7, 4: the 2 lies below and makes the rank 4, the 7 leaves it alone,
        // and the 4 hits after three draws.
        rank -= i < rank ? 1u : 0u;
    }
    state_out = state;
    count_out = count;
    return 0;
}

#if defined(__SSE2__)

// Up to eight ranks in two vectors, unused lanes far above every position
// (ranks stay below 2^30, so signed lanes compare as unsigned would).
uint32_t play_eight_ranks(uint32_t& state_out, uint32_t& count_out, uint32_t* ranks, uint32_t k) {
    uint32_t state = state_out;
    uint32_t count = count_out;
    alignas(16) int32_t lane[8];
    // Unused lanes also lose 1 per draw. From INT32_MAX, with fewer than 2^30 draws possible, they
    // stay at 2^30 or more and cannot be hit.
    for (uint32_t m = 0; m < 8; ++m) lane[m] = m < k ? static_cast<int32_t>(ranks[m]) : INT32_MAX;
    __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lane));
    __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(lane + 4));
    for (;;) {
        const uint32_t i = draw_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        // Compare for hits before moving the ranks: with position 4, a rank of 5 moves to 4 and
        // would then pass for a hit.
        const __m128i hit_low = _mm_cmpeq_epi32(low, position);
        const __m128i hit_high = _mm_cmpeq_epi32(high, position);
        // The ranks above the drawn position move down one place.
        low = _mm_add_epi32(low, _mm_cmpgt_epi32(low, position));
        // The compare yields -1 in lanes that are greater, so adding it subtracts 1; a lane equal
        // to the position keeps its value.
        high = _mm_add_epi32(high, _mm_cmpgt_epi32(high, position));
        if (_mm_movemask_epi8(_mm_or_si128(hit_low, hit_high)) == 0) continue;
        const int mask_low = _mm_movemask_ps(_mm_castsi128_ps(hit_low));
        const int mask_high = _mm_movemask_ps(_mm_castsi128_ps(hit_high));
        // Distinct ranks stay distinct until a hit, so one lane at most is set. If mask_low is
        // zero, mask_high cannot be, which __builtin_ctz needs. Lane 2 of high gives 4 + 2 = 6.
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
    // k = 11 gives 8 ranks in two vectors and 3 in the scalar tail.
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
                // No break here: ranks in later vectors and in the tail still have to move down
                // for this draw.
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

#endif

}  // namespace

uint32_t play_point_draws_scalar(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_get_state();
    uint32_t count = live;
    uint32_t hit = NO_HIT;
    if (k == 1) {
        // The rank goes in by value, so ranks[0] keeps the value the caller gave it.
        hit = play_single_rank(state, count, ranks[0]);
    } else {
        // Only a hit ends the loop, so k must be at least 1.
        while (hit == NO_HIT) {
            const uint32_t i = draw_position(state, count);
            --count;
            for (uint32_t m = 0; m < k; ++m) {
                if (ranks[m] == i) hit = m;
                ranks[m] -= ranks[m] > i ? 1u : 0u;
            }
        }
    }
    rng_set_state(state);
    live = count;
    return hit;
}

#if defined(__SSE2__)
uint32_t play_point_draws_sse2(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_get_state();
    uint32_t count = live;
    const uint32_t hit = k == 1   ? play_single_rank(state, count, ranks[0])
                         : k <= 8 ? play_eight_ranks(state, count, ranks, k)
                                  : play_many_ranks(state, count, ranks, k);
    rng_set_state(state);
    live = count;
    return hit;
}
#else
// Keeps the function callable in builds without SSE2, with the same results.
uint32_t play_point_draws_sse2(uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_scalar(live, ranks, k);
}
#endif

bool draw_form_available(PointDrawForm form) {
#if defined(__SSE2__)
    return form == PointDrawForm::SCALAR || form == PointDrawForm::SSE2;
#else
    return form == PointDrawForm::SCALAR;
#endif
}

void select_draw_form(PointDrawForm form) {
    chosen_form = draw_form_available(form) ? form : PointDrawForm::SCALAR;
}

PointDrawForm selected_draw_form() { return chosen_form; }

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    switch (chosen_form) {
        case PointDrawForm::SSE2:
            return play_point_draws_sse2(live, ranks, k);
        case PointDrawForm::SCALAR:
            break;
    }
    return play_point_draws_scalar(live, ranks, k);
}

// Widened before multiplying, since twice a live of 2^31 or more does not fit in 32 bits.
void skip_point_draws(uint32_t live) { rng_skip(uint64_t{2} * live); }

void append_draw_record(std::vector<uint32_t>& trace, uint32_t pool_live, uint32_t pending,
                        const std::vector<uint32_t>& accepted_ranks) {
    // Pool count 40, pending 12 and ranks {3, 7} append 40, 12, 2, 3, 7; an empty set appends just
    // the first three words, the last of them 0.
    trace.push_back(pool_live);
    trace.push_back(pending);
    trace.push_back(static_cast<uint32_t>(accepted_ranks.size()));
    trace.insert(trace.end(), accepted_ranks.begin(), accepted_ranks.end());
}

uint64_t replay_draws(const std::vector<uint32_t>& trace) {
    uint64_t checksum = 0;
    std::vector<uint32_t> ranks;
    size_t at = 0;
    // Goes on only while a whole three-word header is left; an empty trace returns 0.
    while (at + 3 <= trace.size()) {
        const uint32_t pool_live = trace[at];
        uint32_t pending = trace[at + 1];
        const uint32_t k = trace[at + 2];
        at += 3;
        // The edge draw is stored back at once because the point draws below start from the
        // thread's stored state.
        uint32_t state = rng_get_state();
        checksum += draw_position(state, pool_live);
        rng_set_state(state);
        if (k == 0) {
            skip_point_draws(pending);
            continue;
        }
        // Copied because the play shifts ranks in place and the trace is const.
        ranks.assign(trace.begin() + static_cast<std::ptrdiff_t>(at),
                     trace.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
        // Adds the index of the rank that was hit, not its position. The lowered pending is
        // dropped, as the next record brings its own.
        checksum += play_point_draws(pending, ranks.data(), k);
    }
    return checksum;
}

}  // namespace gridpoly
