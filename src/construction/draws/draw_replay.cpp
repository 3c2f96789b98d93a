/*
 * Plays random draws without replacement against a list of tracked pool positions, in scalar,
 * SSE2, AVX2 or AVX512 form. play_point_draws reads the thread's generator, lets draw_form_for
 * weigh the thread's chosen form against the size of the call, and passes a local state to
 * play_point_draws_in, which limits the form to one that can run. The generator is written back
 * only after the hit. replay_draws sends a recorded trace down the same path and relies on the
 * record layout of append_draw_record.
 */
#include "construction/draws/draw_replay.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>

#include "construction/draws/point_draws_vector.h"
#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// Marks a draw that hit no rank. Indices stay below k, a uint32_t, so none can equal it.
constexpr uint32_t NO_HIT = 0xFFFFFFFFu;

// One rank of interest: the draws until it is hit, the rank moving down past
// every position drawn below it.
// The helpers work on local copies of state and count: through the
// references, which may alias each other and the ranks, every draw would go
// through memory.
uint32_t play_single_rank(uint32_t& state_out, uint32_t& count_out, uint32_t* rank_out) {
    // Written back after the hit, so the caller finds the position at which the point was drawn:
    // rank 6 with draws 1, 3, 4 goes to 5, then 4, and ends as 4.
    uint32_t rank = *rank_out;
    uint32_t state = state_out;
    uint32_t count = count_out;
    for (;;) {
        const uint32_t i = draw_position(state, count);
        // Dropped before the hit test, so the hitting draw is counted too.
        --count;
        if (i == rank) break;
        rank -= i < rank ? 1u : 0u;
    }
    *rank_out = rank;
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
    // The padding shrinks by 1 per draw like any rank above the position, but fewer than 2^30
    // draws cannot bring it down to a position that can be drawn.
    for (uint32_t m = 0; m < 8; ++m) lane[m] = m < k ? static_cast<int32_t>(ranks[m]) : INT32_MAX;
    __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lane));
    __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(lane + 4));
    for (;;) {
        const uint32_t i = draw_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        // Must come before the ranks move, or a rank one above the position would land on it and
        // look like a hit.
        const __m128i hit_low = _mm_cmpeq_epi32(low, position);
        const __m128i hit_high = _mm_cmpeq_epi32(high, position);
        // The ranks above the drawn position move down one place.
        low = _mm_add_epi32(low, _mm_cmpgt_epi32(low, position));
        // Greater lanes compare to -1, so the addition takes 1 off them. The hit lane is equal,
        // not greater, and so still holds the drawn position when stored.
        high = _mm_add_epi32(high, _mm_cmpgt_epi32(high, position));
        if (_mm_movemask_epi8(_mm_or_si128(hit_low, hit_high)) == 0) continue;
        const int mask_low = _mm_movemask_ps(_mm_castsi128_ps(hit_low));
        const int mask_high = _mm_movemask_ps(_mm_castsi128_ps(hit_high));
        // The combined test above ensures that one of the masks is nonzero, and distinct ranks
        // allow only one set bit, so the lowest bit is the hit.
        const auto hit = static_cast<uint32_t>(
            mask_low != 0 ? __builtin_ctz(static_cast<unsigned>(mask_low))
                          : 4 + __builtin_ctz(static_cast<unsigned>(mask_high)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lane), low);
        _mm_store_si128(reinterpret_cast<__m128i*>(lane + 4), high);
        // Copies back k lanes only, since ranks need not have room for eight.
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
            // Unaligned, as ranks is only sure to have the alignment of uint32_t.
            const __m128i value = _mm_loadu_si128(lanes);
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(value, position)));
            if (equal != 0) {
                // The loop runs on after a hit so that the remaining ranks also move for this
                // draw.
                hit = m + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(equal)));
            }
            _mm_storeu_si128(lanes, _mm_add_epi32(value, _mm_cmpgt_epi32(value, position)));
        }
        for (uint32_t m = whole; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit == NO_HIT) continue;
        // The ranks were updated in place, so only state and count are left to hand back.
        state_out = state;
        count_out = count;
        return hit;
    }
}

uint32_t play_sse2(uint32_t& state, uint32_t& count, uint32_t* ranks, uint32_t k) {
    return k == 1   ? play_single_rank(state, count, ranks)
           : k <= 8 ? play_eight_ranks(state, count, ranks, k)
                    : play_many_ranks(state, count, ranks, k);
}

#endif

uint32_t play_scalar(uint32_t& state_out, uint32_t& count_out, uint32_t* ranks, uint32_t k) {
    if (k == 1) return play_single_rank(state_out, count_out, ranks);
    uint32_t state = state_out;
    uint32_t count = count_out;
    uint32_t hit = NO_HIT;
    // Without a rank to hit this would not end, hence k >= 1. Each draw visits all k ranks, even
    // after a match, to keep them in step with the pool.
    while (hit == NO_HIT) {
        const uint32_t i = draw_position(state, count);
        --count;
        for (uint32_t m = 0; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
    }
    state_out = state;
    count_out = count;
    return hit;
}

// The widest form at or below form that this build and processor play.
DrawForm available_at_most(DrawForm form) {
    // The tests go from wide to narrow so that a form can drop several steps in one call: AVX512
    // on a processor that runs neither vector form ends at SSE2, or at SCALAR in a build without
    // SSE2.
    if (form == DrawForm::AVX512 && processor_runs_avx512_draws() == 0) form = DrawForm::AVX2;
    if (form == DrawForm::AVX2 && processor_runs_avx2_draws() == 0) form = DrawForm::SSE2;
#if !defined(__SSE2__)
    if (form == DrawForm::SSE2) form = DrawForm::SCALAR;
#endif
    return form;
}

// Each thread starts at its widest playable form, and a selection on one thread leaves the others
// unchanged.
thread_local DrawForm chosen_form = available_at_most(DrawForm::AVX512);

}  // namespace

// A form is available exactly when limiting it changes nothing.
bool draw_form_available(DrawForm form) { return available_at_most(form) == form; }

DrawForm widest_draw_form() { return available_at_most(DrawForm::AVX512); }

void select_draw_form(DrawForm form) { chosen_form = available_at_most(form); }

DrawForm selected_draw_form() { return chosen_form; }

DrawForm draw_form_for(DrawForm selected, uint32_t live, uint32_t k) {
    if (selected != DrawForm::AVX2 && selected != DrawForm::AVX512) return selected;
    // Measured (bench/draws_bench): below about 256 counts per rank (at most
    // 32 ranks counted) most blocks have lanes to follow one by one, and the
    // one-draw loop is faster.
    const uint64_t enough = uint64_t{256} * (k < 32 ? k : 32);
    // For k = 3 enough is 768: live = 700 goes to SSE2, while live = 768 keeps the selected form
    // if k is within VECTOR_RANKS_LIMIT. From k = 32 on, enough stays at 8192.
    if (live < enough || k > VECTOR_RANKS_LIMIT) return available_at_most(DrawForm::SSE2);
    return selected;
}

uint32_t play_point_draws_in(DrawForm form, uint32_t& state, uint32_t& live, uint32_t* ranks,
                             uint32_t k) {
    // Limited here as well, because a caller may pass any form directly. Works on the state passed
    // in and leaves the thread's generator alone.
    switch (available_at_most(form)) {
        case DrawForm::AVX512:
            return play_point_draws_avx512(state, live, ranks, k);
        case DrawForm::AVX2:
            return play_point_draws_avx2(state, live, ranks, k);
        // In a build without SSE2 this label would run on into SCALAR, but available_at_most does
        // not return SSE2 there.
        case DrawForm::SSE2:
#if defined(__SSE2__)
            return play_sse2(state, live, ranks, k);
#endif
        case DrawForm::SCALAR:
            break;
    }
    return play_scalar(state, live, ranks, k);
}

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_get_state();
    // The form is settled from live as it stands before the draws, which then lower it.
    const uint32_t hit =
        play_point_draws_in(draw_form_for(chosen_form, live, k), state, live, ranks, k);
    rng_set_state(state);
    return hit;
}

// Two steps per point: live = 3 skips 6. The 64-bit factor keeps the product from wrapping.
void skip_point_draws(uint32_t live) { rng_skip(uint64_t{2} * live); }

void append_draw_record(std::vector<uint32_t>& trace, uint32_t pool_live, uint32_t pending,
                        const std::vector<uint32_t>& accepted_ranks) {
    trace.push_back(pool_live);
    trace.push_back(pending);
    // The size comes before the ranks because replay_draws needs it to find the next record.
    trace.push_back(static_cast<uint32_t>(accepted_ranks.size()));
    trace.insert(trace.end(), accepted_ranks.begin(), accepted_ranks.end());
}

uint64_t replay_draws(const std::vector<uint32_t>& trace) {
    uint64_t checksum = 0;
    std::vector<uint32_t> ranks;
    size_t at = 0;
    while (at + 3 <= trace.size()) {
        const uint32_t pool_live = trace[at];
        uint32_t pending = trace[at + 1];
        const uint32_t k = trace[at + 2];
        at += 3;
        uint32_t state = rng_get_state();
        checksum += draw_position(state, pool_live);
        // Has to precede the point draws, which read or skip from the thread's generator, not from
        // this local state.
        rng_set_state(state);
        if (k == 0) {
            skip_point_draws(pending);
            continue;
        }
        ranks.assign(trace.begin() + static_cast<std::ptrdiff_t>(at),
                     trace.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
        // The sum takes the hit index, which is the same in whatever form the call is played.
        checksum += play_point_draws(pending, ranks.data(), k);
    }
    return checksum;
}

}  // namespace gridpoly
