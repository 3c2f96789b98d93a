// The point draws of candidate edges, each form side by side: on every call
// of one real run (recorded once, before the timing) and on random calls of
// chosen pool sizes and rank counts. "Program" is play_point_draws as the
// insertion runs it (the widest form where it pays, else SSE2); the others
// are the forms of play_point_draws_in, forced.
// The draws counter is the time per draw.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion_for_testing.h"

namespace gridpoly {
namespace {

constexpr uint32_t BENCH_SEED = 1750000000u;

// One call: the generator state before it, the live count, the ranks.
struct Call {
    uint32_t state;
    uint32_t live;
    std::vector<uint32_t> ranks;
};

// Every point-draw call of the run of nedges points on xmax x ymax, as the
// construction benchmark sets it up.
std::vector<Call> recorded_calls(int32_t nedges, int32_t xmax, int32_t ymax) {
    std::vector<Call> calls;
    ConstructionRun run;
    if (set_up_construction(BENCH_SEED, nedges, xmax, ymax, run) != SetupStatus::READY) {
        return calls;
    }
    const uint32_t start = rng_get_state();
    std::vector<uint32_t> trace;
    if (triangulated_insert_all_points_traced(
            run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
            run.vertex_count, run.polygon.data(), &trace) == InsertionResult::OUT_OF_MEMORY) {
        return calls;
    }
    // The trace's edges once more, to learn the state before each call.
    rng_set_state(start);
    size_t at = 0;
    while (at + 3 <= trace.size()) {
        uint32_t live = trace[at + 1];
        const uint32_t k = trace[at + 2];
        at += 3;
        benchmark::DoNotOptimize(rng_next());
        benchmark::DoNotOptimize(rng_next());
        if (k == 0) {
            rng_skip(uint64_t{2} * live);
            continue;
        }
        Call call{rng_get_state(), live,
                  std::vector<uint32_t>(trace.begin() + static_cast<std::ptrdiff_t>(at),
                                        trace.begin() + static_cast<std::ptrdiff_t>(at + k))};
        at += k;
        std::vector<uint32_t> ranks = call.ranks;
        benchmark::DoNotOptimize(play_point_draws(live, ranks.data(), k));
        calls.push_back(std::move(call));
    }
    return calls;
}

// count calls with live and k as given, ranks spread over the pool.
std::vector<Call> random_calls(uint32_t live, uint32_t k, uint32_t count) {
    std::vector<Call> calls;
    uint32_t x = 12345u;
    auto next = [&x]() {
        x = x * 1664525u + 1013904223u;
        return x;
    };
    for (uint32_t c = 0; c < count; ++c) {
        Call call{next(), live, {}};
        // k distinct ranks: every (live / k)-th position, shifted at random.
        const uint32_t stride = live / k;
        const uint32_t shift = next() % stride;
        for (uint32_t m = 0; m < k; ++m) call.ranks.push_back(m * stride + shift);
        calls.push_back(std::move(call));
    }
    return calls;
}

enum class Form { PROGRAM, SCALAR, SSE2, AVX2, AVX512 };

uint32_t play(Form form, uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    switch (form) {
        case Form::PROGRAM: {
            rng_set_state(state);
            const uint32_t m = play_point_draws(live, ranks, k);
            state = rng_get_state();
            return m;
        }
        case Form::SCALAR:
            return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
        case Form::SSE2:
            return play_point_draws_in(DrawForm::SSE2, state, live, ranks, k);
        case Form::AVX2:
            return play_point_draws_in(DrawForm::AVX2, state, live, ranks, k);
        case Form::AVX512:
            return play_point_draws_in(DrawForm::AVX512, state, live, ranks, k);
    }
    return 0;
}

void play_calls(benchmark::State& state, const std::vector<Call>& calls, Form form) {
    if ((form == Form::AVX2 && !draw_form_available(DrawForm::AVX2)) ||
        (form == Form::AVX512 && !draw_form_available(DrawForm::AVX512))) {
        state.SkipWithError("this processor lacks the form");
        return;
    }
    std::vector<uint32_t> ranks;
    uint64_t draws = 0;
    for (auto _ : state) {
        for (const Call& call : calls) {
            ranks = call.ranks;
            uint32_t generator = call.state;
            uint32_t live = call.live;
            benchmark::DoNotOptimize(
                play(form, generator, live, ranks.data(), static_cast<uint32_t>(ranks.size())));
            benchmark::DoNotOptimize(generator);
            draws += call.live - live;
        }
    }
    state.counters["draws"] = benchmark::Counter(
        static_cast<double>(draws), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The 30,000-vertex run on the largest square grid: about 145 million draws
// in 30,000 calls.
const std::vector<Call>& run_calls() {
    static const std::vector<Call> calls = recorded_calls(30000, 32768, 32767);
    return calls;
}

void BM_DrawsRecorded(benchmark::State& state, Form form) { play_calls(state, run_calls(), form); }

// Random calls: range(0) live, range(1) ranks; about 2^22 draws per
// iteration whatever the sizes.
void BM_DrawsRandom(benchmark::State& state, Form form) {
    const auto live = static_cast<uint32_t>(state.range(0));
    const auto k = static_cast<uint32_t>(state.range(1));
    const uint64_t per_call = live / (k + 1) + 1;
    const auto count = static_cast<uint32_t>((uint64_t{1} << 22) / per_call + 1);
    play_calls(state, random_calls(live, k, count), form);
}

void random_sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t live : {64, 256, 1024, 10000, 100000, 1000000}) {
        for (const int64_t k : {1, 4, 16, 64, 256}) {
            if (k <= live / 4) b->Args({live, k});
        }
    }
    b->ArgNames({"live", "k"})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_DrawsRecorded, program, Form::PROGRAM)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawsRecorded, scalar, Form::SCALAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawsRecorded, sse2, Form::SSE2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawsRecorded, avx2, Form::AVX2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawsRecorded, avx512, Form::AVX512)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawsRandom, program, Form::PROGRAM)->Apply(random_sizes);
BENCHMARK_CAPTURE(BM_DrawsRandom, scalar, Form::SCALAR)->Apply(random_sizes);
BENCHMARK_CAPTURE(BM_DrawsRandom, sse2, Form::SSE2)->Apply(random_sizes);
BENCHMARK_CAPTURE(BM_DrawsRandom, avx2, Form::AVX2)->Apply(random_sizes);
BENCHMARK_CAPTURE(BM_DrawsRandom, avx512, Form::AVX512)->Apply(random_sizes);

}  // namespace
}  // namespace gridpoly
