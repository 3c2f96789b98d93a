#include "construction/draws/point_draws.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion_for_testing.h"
#include "support/draw_forms.h"

namespace gridpoly {
namespace {

using testing::available_draw_forms;
using testing::DrawFormRow;

// One form's draws from the thread's generator, as play_point_draws makes them.
uint32_t play_from_generator(const DrawFormRow& row, uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_get_state();
    const uint32_t hit = testing::play_draw_form(row, state, live, ranks, k);
    rng_set_state(state);
    return hit;
}

// A set of distinct ranks below live, up to 23 of them, spread by seed: one,
// the two-vector path of up to eight, and the longer path with whole vectors
// and a tail.
std::vector<uint32_t> ranks_for(uint32_t seed, uint32_t live) {
    std::vector<uint8_t> member(live, 0);
    std::vector<uint32_t> ranks;
    for (uint32_t c = (seed * 31u) % live; ranks.size() < 1 + seed % 23 && ranks.size() < live;
         c = (c + 1 + seed % 13) % live) {
        if (member[c]) break;
        member[c] = 1;
        ranks.push_back(c);
    }
    return ranks;
}

// The draws against ranks agree with drawing from a real point pool, in
// every form.
TEST(PlayPointDraws, AgreesWithThePoolInEveryForm) {
    for (const DrawFormRow& form : available_draw_forms()) {
        SCOPED_TRACE(form.name);
        for (uint32_t seed = 0; seed < 600; ++seed) {
            const uint32_t live = 1 + seed % 97;
            std::vector<uint32_t> ranks = ranks_for(seed, live);
            std::vector<uint8_t> member(live, 0);
            for (const uint32_t r : ranks) member[r] = 1;
            const std::vector<uint32_t> original = ranks;
            std::vector<uint32_t> pool(live);
            uint32_t count = live;
            rng_seed(seed);
            pool_fill(pool.data(), live);
            uint32_t drawn = 0;
            do {
                drawn = pool_draw(pool.data(), count);
            } while (!member[drawn]);
            const uint32_t want_state = rng_get_state();
            rng_seed(seed);
            uint32_t pool_live = live;
            const uint32_t m = play_from_generator(form, pool_live, ranks.data(),
                                                   static_cast<uint32_t>(ranks.size()));
            ASSERT_LT(m, ranks.size());
            EXPECT_EQ(original[m], drawn) << "seed " << seed;
            EXPECT_EQ(pool_live, count) << "seed " << seed;
            // The other ranks are their positions in the pool that is left.
            for (uint32_t j = 0; j < ranks.size(); ++j) {
                if (j == m) continue;
                ASSERT_LT(ranks[j], count);
                EXPECT_EQ(pool[ranks[j]], original[j]) << "seed " << seed;
            }
            EXPECT_EQ(rng_get_state(), want_state) << "seed " << seed;
        }
    }
}

// Every form against the scalar one on large random calls: many ranks, a
// live count up to 2^20, from random generator states.
TEST(PlayPointDraws, EveryFormEqualsScalarOnRandomCalls) {
    uint32_t mix = 12345;
    for (uint32_t call = 0; call < 400; ++call) {
        const uint32_t live = 2 + rng_step(mix) * 32 % (1u << 20);
        const uint32_t k = 1 + rng_step(mix) % 70;
        std::vector<uint32_t> ranks;
        for (uint32_t m = 0; m < k && m < live; ++m) ranks.push_back(m * (live / k));
        const auto size = static_cast<uint32_t>(ranks.size());
        const uint32_t state = mix * 2654435761u;
        std::vector<uint32_t> scalar = ranks;
        uint32_t scalar_live = live;
        uint32_t scalar_state = state;
        const uint32_t scalar_hit =
            play_point_draws_in(DrawForm::SCALAR, scalar_state, scalar_live, scalar.data(), size);
        for (const DrawFormRow& form : available_draw_forms()) {
            SCOPED_TRACE(std::string(form.name) + ", call " + std::to_string(call));
            std::vector<uint32_t> vector = ranks;
            uint32_t vector_live = live;
            rng_set_state(state);
            const uint32_t vector_hit = play_from_generator(form, vector_live, vector.data(), size);
            ASSERT_EQ(vector_hit, scalar_hit);
            ASSERT_EQ(vector_live, scalar_live);
            ASSERT_EQ(rng_get_state(), scalar_state);
            ASSERT_EQ(vector, scalar);
        }
    }
}

// A traced run and the replay of its draws leave the same generator state,
// and the replay gives the same checksum in every form: the recorded calls
// of real runs, with accepted sets of every size.
TEST(ReplayDraws, RecordedCallsAgreeInEveryForm) {
    for (const uint32_t seed : {1u, 2u, 3u}) {
        ConstructionRun run;
        ASSERT_EQ(set_up_construction(seed, 600, 4096, 4096, run), SetupStatus::READY);
        const uint32_t start = rng_get_state();
        std::vector<uint32_t> trace;
        ASSERT_NE(triangulated_insert_all_points_traced(
                      run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
                      run.vertex_count, run.polygon.data(), &trace),
                  InsertionResult::OUT_OF_MEMORY);
        const uint32_t end = rng_get_state();
        const DrawForm before = selected_draw_form();
        std::vector<uint64_t> sums;
        for (const DrawFormRow& form : available_draw_forms()) {
            select_draw_form(form.form);
            rng_set_state(start);
            sums.push_back(replay_draws(trace));
            EXPECT_EQ(rng_get_state(), end) << form.name << ", seed " << seed;
            EXPECT_EQ(sums.back(), sums.front()) << form.name << ", seed " << seed;
        }
        select_draw_form(before);
    }
}

// Skipping an edge's draws is two steps per live point.
TEST(SkipPointDraws, TwoStepsPerPoint) {
    for (const uint32_t live : {0u, 1u, 7u, 1000u}) {
        rng_seed(99);
        for (uint32_t k = 0; k < 2 * live; ++k) rng_next();
        const uint32_t want = rng_get_state();
        rng_seed(99);
        skip_point_draws(live);
        EXPECT_EQ(rng_get_state(), want) << live;
    }
}

// A form this processor lacks falls back to the widest one below it; the
// scalar one is always there.
TEST(DrawForm, SelectionFallsBackToANarrowerForm) {
    const DrawForm before = selected_draw_form();
    for (const DrawFormRow& row : testing::DRAW_FORMS) {
        if (row.program) continue;
        const DrawForm form = row.form;
        select_draw_form(form);
        const DrawForm got = selected_draw_form();
        EXPECT_LE(static_cast<int>(got), static_cast<int>(form));
        EXPECT_TRUE(draw_form_available(got));
        if (draw_form_available(form)) {
            EXPECT_EQ(got, form);
        }
    }
    select_draw_form(DrawForm::SCALAR);
    EXPECT_EQ(selected_draw_form(), DrawForm::SCALAR);
    select_draw_form(before);
}

}  // namespace
}  // namespace gridpoly
