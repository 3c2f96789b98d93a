#pragma once

// The forms of the point draws as their tests go through them: one table for
// every test that compares the forms.

#include <cstdint>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"

namespace gridpoly::testing {

struct DrawFormRow {
    const char* name;
    DrawForm form;
    bool program;  // play_point_draws, which picks its form per call
};

// Every form, narrowest first, then the program's choice among them. A form
// this processor lacks plays a narrower one, which must give the same
// answers too.
inline constexpr DrawFormRow DRAW_FORMS[] = {
    {"scalar", DrawForm::SCALAR, false}, {"sse2", DrawForm::SSE2, false},
    {"avx2", DrawForm::AVX2, false},     {"avx512", DrawForm::AVX512, false},
    {"program", DrawForm::SCALAR, true},
};

// The rows of the forms this build and processor have (the scalar one
// always), and the program's.
inline std::vector<DrawFormRow> available_draw_forms() {
    std::vector<DrawFormRow> rows;
    for (const DrawFormRow& row : DRAW_FORMS) {
        if (row.program || draw_form_available(row.form)) rows.push_back(row);
    }
    return rows;
}

// One row's draws from a generator state the caller carries; the thread's
// generator is left as it was.
inline uint32_t play_draw_form(const DrawFormRow& row, uint32_t& state, uint32_t& live,
                               uint32_t* ranks, uint32_t k) {
    if (!row.program) return play_point_draws_in(row.form, state, live, ranks, k);
    const uint32_t kept = rng_get_state();
    rng_set_state(state);
    const uint32_t hit = play_point_draws(live, ranks, k);
    state = rng_get_state();
    rng_set_state(kept);
    return hit;
}

}  // namespace gridpoly::testing
