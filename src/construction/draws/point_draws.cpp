#include "construction/draws/point_draws.h"

#include <cstddef>
#include <type_traits>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/draws/point_draws_scalar.h"
#include "construction/draws/point_draws_vector.h"

namespace gridpoly {
namespace {

// The widest form at or below form that this build and processor play.
DrawForm available_at_most(DrawForm form) {
    if (form == DrawForm::AVX512 && processor_runs_avx512_draws() == 0) form = DrawForm::AVX2;
    if (form == DrawForm::AVX2 && processor_runs_avx2_draws() == 0) form = DrawForm::SSE2;
#if !defined(__SSE2__)
    if (form == DrawForm::SSE2) form = DrawForm::SCALAR;
#endif
    return form;
}

// The thread's form, and whether it is played whatever a call's size.
struct FormChoice {
    DrawForm form;
    bool forced;
};

thread_local FormChoice chosen = {available_at_most(DrawForm::AVX512), false};
// A thread_local with a destructor makes the C library register it per
// thread, which aborts the process when memory is short.
static_assert(std::is_trivially_destructible_v<FormChoice>);

}  // namespace

bool draw_form_available(DrawForm form) { return available_at_most(form) == form; }

DrawForm widest_draw_form() { return available_at_most(DrawForm::AVX512); }

void select_draw_form(DrawForm form, bool forced) { chosen = {available_at_most(form), forced}; }

DrawForm selected_draw_form() { return chosen.form; }

DrawForm draw_form_for(DrawForm selected, uint32_t live, uint32_t k) {
    if (selected != DrawForm::AVX2 && selected != DrawForm::AVX512) return selected;
    // Measured (bench/draws_bench): below about 256 counts per rank (at most
    // 32 ranks counted) most blocks have lanes to follow one by one, and the
    // one-draw loop is faster.
    const uint64_t enough = uint64_t{256} * (k < 32 ? k : 32);
    if (live < enough || k > VECTOR_RANKS_LIMIT) return available_at_most(DrawForm::SSE2);
    return selected;
}

uint32_t play_point_draws_in(DrawForm form, uint32_t& state, uint32_t& live, uint32_t* ranks,
                             uint32_t k) {
    switch (available_at_most(form)) {
        case DrawForm::AVX512:
            return play_point_draws_avx512(state, live, ranks, k);
        case DrawForm::AVX2:
            return play_point_draws_avx2(state, live, ranks, k);
        case DrawForm::SSE2:
            return play_point_draws_sse2(state, live, ranks, k);
        case DrawForm::SCALAR:
            break;
    }
    return play_point_draws_scalar(0, state, live, ranks, k);
}

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    const FormChoice choice = chosen;
    const DrawForm form = choice.forced ? choice.form : draw_form_for(choice.form, live, k);
    uint32_t state = rng_get_state();
    const uint32_t hit = play_point_draws_in(form, state, live, ranks, k);
    rng_set_state(state);
    return hit;
}

void skip_point_draws(uint32_t live) { rng_skip(uint64_t{2} * live); }

void append_draw_record(std::vector<uint32_t>& trace, uint32_t pool_live, uint32_t pending,
                        const std::vector<uint32_t>& accepted_ranks) {
    trace.push_back(pool_live);
    trace.push_back(pending);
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
        rng_set_state(state);
        if (k == 0) {
            skip_point_draws(pending);
            continue;
        }
        ranks.assign(trace.begin() + static_cast<std::ptrdiff_t>(at),
                     trace.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
        checksum += play_point_draws(pending, ranks.data(), k);
    }
    return checksum;
}

}  // namespace gridpoly
