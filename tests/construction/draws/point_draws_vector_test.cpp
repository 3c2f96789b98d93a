#include "construction/draws/point_draws_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion_for_testing.h"
#include "support/draw_forms.h"

namespace gridpoly {
namespace {

// The generator written out once more, apart from the code under test.
uint32_t lcg_step(uint32_t s) { return s * 214013u + 2531011u; }

uint32_t lcg_skip(uint32_t s, uint64_t steps) {
    uint32_t mul = 214013u;
    uint32_t add = 2531011u;
    while (steps != 0) {
        if ((steps & 1u) != 0) s = s * mul + add;
        add = mul * add + add;
        mul *= mul;
        steps >>= 1;
    }
    return s;
}

uint32_t draw_position(uint32_t& s, uint32_t count) {
    s = lcg_step(s);
    const uint32_t r1 = (s >> 16) & 0x7FFFu;
    s = lcg_step(s);
    const uint32_t r2 = (s >> 16) & 0x7FFFu;
    return (r1 * r2) % count;
}

// One call's inputs and everything it leaves behind.
struct Outcome {
    uint32_t hit;
    uint32_t state;
    uint32_t live;
    std::vector<uint32_t> ranks;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.hit == b.hit && a.state == b.state && a.live == b.live && a.ranks == b.ranks;
}

// The plain loop: one draw at a time, every rank compared.
Outcome reference_draws(uint32_t state, uint32_t live, std::vector<uint32_t> ranks) {
    for (;;) {
        const uint32_t i = draw_position(state, live);
        --live;
        uint32_t hit = UINT32_MAX;
        for (uint32_t m = 0; m < ranks.size(); ++m) {
            if (ranks[m] == i) hit = m;
            if (ranks[m] > i) --ranks[m];
        }
        if (hit != UINT32_MAX) return Outcome{hit, state, live, ranks};
    }
}

// One form's call from state, and everything it leaves behind.
Outcome play(const testing::DrawFormRow& form, uint32_t state, uint32_t live,
             std::vector<uint32_t> ranks) {
    const uint32_t hit = testing::play_draw_form(form, state, live, ranks.data(),
                                                 static_cast<uint32_t>(ranks.size()));
    return Outcome{hit, state, live, ranks};
}

// Checks every form on one call; false (with a failure that names the call)
// at the first difference.
bool forms_agree(uint32_t state, uint32_t live, const std::vector<uint32_t>& ranks) {
    const Outcome want = reference_draws(state, live, ranks);
    for (const testing::DrawFormRow& form : testing::DRAW_FORMS) {
        const Outcome got = play(form, state, live, ranks);
        if (got == want) continue;
        ADD_FAILURE() << form.name << " differs: state " << state << ", live " << live << ", k "
                      << ranks.size() << ", first rank " << ranks[0] << "; hit " << got.hit
                      << " for " << want.hit << ", live " << got.live << " for " << want.live;
        return false;
    }
    return true;
}

// Each form implies the narrower ones, and the program starts on the widest.
TEST(PointDrawsVector, WidestFormIsSupported) {
    EXPECT_TRUE(draw_form_available(DrawForm::SCALAR));
    EXPECT_TRUE(draw_form_available(widest_draw_form()));
    EXPECT_EQ(selected_draw_form(), widest_draw_form());
    if (draw_form_available(DrawForm::AVX512)) {
        EXPECT_TRUE(draw_form_available(DrawForm::AVX2));
    }
    if (draw_form_available(DrawForm::AVX2)) {
        EXPECT_TRUE(draw_form_available(DrawForm::SSE2));
    }
    EXPECT_EQ(draw_form_available(DrawForm::AVX2), processor_runs_avx2_draws() != 0);
}

// Vector lanes only where they pay: enough counts per rank, few enough ranks.
TEST(PointDrawsVector, ProgramChoosesLanesOnlyForLargePools) {
    struct Row {
        uint32_t live;
        uint32_t k;
        bool lanes;
    };
    const Row rows[] = {
        {255, 1, false},       {256, 1, true},         {256 * 32 - 1, 40, false},
        {256 * 32, 40, true},  {256 * 31, 31, true},   {256 * 31 - 1, 31, false},
        {1u << 24, 256, true}, {1u << 24, 257, false}, {1000, 2, true},
    };
    for (const DrawForm selected : {DrawForm::AVX2, DrawForm::AVX512}) {
        for (const Row& row : rows) {
            const DrawForm want = row.lanes ? selected : DrawForm::SSE2;
            EXPECT_EQ(draw_form_for(selected, row.live, row.k), want)
                << "live " << row.live << ", k " << row.k;
        }
    }
    EXPECT_EQ(draw_form_for(DrawForm::SCALAR, 1u << 20, 1), DrawForm::SCALAR);
    EXPECT_EQ(draw_form_for(DrawForm::SSE2, 1u << 20, 1), DrawForm::SSE2);
}

// The reference itself, against the pool draw it stands for: the pool's
// entries are their own numbers, so the entry drawn names the rank hit.
TEST(PointDrawsVector, ReferenceMatchesPoolDraw) {
    uint32_t x = 99u;
    for (int c = 0; c < 3000; ++c) {
        x = lcg_step(x);
        const uint32_t state = x;
        const uint32_t live = 1 + x % 700;
        x = lcg_step(x);
        const uint32_t k = 1 + x % std::min(live, 9u);
        std::vector<uint32_t> ranks;
        while (ranks.size() < k) {
            x = lcg_step(x);
            const uint32_t r = (x >> 8) % live;
            if (std::find(ranks.begin(), ranks.end(), r) == ranks.end()) ranks.push_back(r);
        }
        const Outcome want = reference_draws(state, live, ranks);

        std::vector<uint32_t> pool(live);
        pool_fill(pool.data(), live);
        uint32_t count = live;
        rng_seed(state);
        uint32_t drawn = 0;
        std::vector<uint32_t>::const_iterator found;
        do {
            drawn = pool_draw(pool.data(), count);
            found = std::find(ranks.begin(), ranks.end(), drawn);
        } while (found == ranks.end());
        ASSERT_EQ(static_cast<uint32_t>(found - ranks.begin()), want.hit) << "case " << c;
        ASSERT_EQ(count, want.live) << "case " << c;
        // The generator's next value tells its state apart.
        ASSERT_EQ(rng_next(), static_cast<int32_t>((lcg_step(want.state) >> 16) & 0x7FFFu));
        for (uint32_t m = 0; m < k; ++m) {
            if (m == want.hit) continue;
            const auto at = std::find(pool.begin(), pool.begin() + count, ranks[m]);
            ASSERT_EQ(static_cast<uint32_t>(at - pool.begin()), want.ranks[m]) << "case " << c;
        }
    }
}

// 2,000,000 calls with a known hit: the positions of a call depend only on
// its state and live count, so a rank placed where draw h falls is hit at
// draw h at the latest. Pools from 1 to beyond the reciprocal table (2^24),
// hits within the first blocks and further on, one to 300 ranks near 0, near
// live, around the hit rank (ambiguous lanes) or anywhere.
TEST(PointDrawsVector, EveryFormMatchesReferenceOnRandomCalls) {
    uint32_t x = 20261221u;
    auto next = [&x]() {
        x = lcg_step(x);
        const uint32_t high = x >> 16;
        x = lcg_step(x);
        return (high << 16) | (x >> 16);
    };
    std::vector<uint32_t> position;
    std::vector<uint32_t> ranks;
    for (int c = 0; c < 2000000; ++c) {
        const uint32_t state = next();
        const uint32_t kind = next() % 100;
        uint32_t live = 0;
        if (kind < 45) {
            live = 1 + next() % 300;  // within a few blocks and the tail
        } else if (kind < 90) {
            live = 1 + (next() >> (2 + next() % 30));  // every scale up to 2^30
        } else if (kind < 99) {
            live = 1 + next() % (uint32_t{1} << 24);
        } else {
            live = (uint32_t{1} << 24) - 64 + next() % 4096;  // across the table's end
        }
        live = std::min(live, (uint32_t{1} << 30) - 1);  // counts stay below 2^30
        const uint32_t horizon = kind % 10 == 0 ? 1024 : 160;
        const uint32_t h = next() % std::min(live, horizon);
        position.resize(h + 1);
        uint32_t s = state;
        for (uint32_t d = 0; d <= h; ++d) position[d] = draw_position(s, live - d);
        // The rank that draw h hits if nothing hits it before: walk back from
        // its position there.
        uint32_t target = position[h];
        for (uint32_t d = h; d-- > 0;) target += position[d] <= target ? 1u : 0u;
        if (target >= live) target = next() % live;

        const uint32_t k_kind = next() % 100;
        uint32_t k = 1;
        if (k_kind >= 40) k = 2 + next() % 7;
        if (k_kind >= 90) k = 9 + next() % 60;
        if (k_kind == 99) k = 60 + next() % 241;
        k = std::min(k, live);
        ranks.assign(1, target);
        const uint32_t pattern = next() % 4;
        while (ranks.size() < k) {
            uint32_t r = 0;
            const uint32_t spread = k + next() % 200;  // room for k distinct ranks
            switch (pattern) {
                case 0:
                    r = next() % std::min(live, spread);  // near 0
                    break;
                case 1:
                    r = live - 1 - next() % std::min(live, spread);  // near live
                    break;
                case 2:
                    r = static_cast<uint32_t>(
                        (uint64_t{target} + live - spread / 2 + next() % spread) % live);
                    break;
                default:
                    r = next() % live;
                    break;
            }
            if (std::find(ranks.begin(), ranks.end(), r) == ranks.end()) ranks.push_back(r);
        }
        // The target anywhere among the ranks.
        std::swap(ranks[0], ranks[next() % k]);
        ASSERT_TRUE(forms_agree(state, live, ranks)) << "case " << c;
    }
}

// Threads that grow the one reciprocal table and read it at once: pools that
// grow call by call up to 2^23 counts, every form on every thread as the
// plain rule plays it.
TEST(PointDrawsVector, ThreadsGrowingTheTableAgree) {
    std::atomic<uint32_t> agreed{0};
    const auto calls = [&agreed](uint32_t thread) {
        uint32_t x = 7u + thread;
        for (uint32_t c = 0; c < 48; ++c) {
            x = lcg_step(x);
            const uint32_t live = (uint32_t{1} << (8 + c / 3)) + (x >> 8) % 1000;
            x = lcg_step(x);
            const uint32_t k = 1 + (x >> 8) % 32;
            std::vector<uint32_t> ranks;
            for (uint32_t m = 0; m < k; ++m) ranks.push_back(m * (live / k) + (x >> 20) % 64);
            if (!forms_agree(lcg_step(x), live, ranks)) return;
            agreed.fetch_add(1);
        }
    };
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) threads.emplace_back(calls, t);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(agreed.load(), 4u * 48u);
}

// Every call of real runs, recorded by the traced insertion; the generator's
// state before each call comes from the trace itself.
struct TracedRun {
    const char* name;
    uint32_t seed;
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
};

TEST(PointDrawsVector, EveryFormMatchesReferenceOnRecordedCalls) {
    const TracedRun runs[] = {
        {"square", 1750000000u, 3000, 32768, 32767},
        {"dense", 7u, 1500, 48, 40},
        {"thin", 12345u, 2000, 2000, 3},
        {"tall", 424242u, 1200, 4, 100000},
    };
    for (const TracedRun& run : runs) {
        SCOPED_TRACE(run.name);
        const auto n = static_cast<uint32_t>(run.nedges);
        rng_seed(run.seed);
        ConstructionRun construction;
        ASSERT_EQ(
            set_up_construction_from_current_state(run.nedges, run.xmax, run.ymax, construction),
            SetupStatus::READY);
        std::vector<uint32_t> trace;
        const InsertionResult result = triangulated_insert_all_points_traced(
            construction.edge_pool.data(), construction.edge_count, construction.remaining,
            construction.points.data(), construction.vertex_count, construction.polygon.data(),
            &trace);
        ASSERT_NE(result, InsertionResult::OUT_OF_MEMORY);
        // Two values per point drawn, none for the hull.
        uint32_t state = lcg_skip(run.seed, uint64_t{2} * n);
        size_t at = 0;
        size_t calls = 0;
        while (at + 3 <= trace.size()) {
            const uint32_t pending = trace[at + 1];
            const uint32_t k = trace[at + 2];
            at += 3;
            state = lcg_skip(state, 2);  // the edge draw
            if (k == 0) {
                state = lcg_skip(state, uint64_t{2} * pending);
                continue;
            }
            const std::vector<uint32_t> ranks(trace.begin() + static_cast<std::ptrdiff_t>(at),
                                              trace.begin() + static_cast<std::ptrdiff_t>(at + k));
            at += k;
            ASSERT_TRUE(forms_agree(state, pending, ranks)) << "call " << calls;
            state = reference_draws(state, pending, ranks).state;
            ++calls;
        }
        EXPECT_GE(calls, size_t{500});
        // The replay ends where the traced run left the generator.
        EXPECT_EQ(rng_next(), static_cast<int32_t>((lcg_step(state) >> 16) & 0x7FFFu));
    }
}

}  // namespace
}  // namespace gridpoly
