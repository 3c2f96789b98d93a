// The whole construction (random points, hull, insertion) with fixed seeds:
// the triangulated insertion phase, the reference beside it up to 3,000 vertices, and
// the replay of the same runs' unavoidable draws (the floor).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/reference/direct_insertion.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion.h"
#include "construction/triangulated_insertion_for_testing.h"

namespace gridpoly {
namespace {

constexpr uint32_t BENCH_SEED = 1750000000u;

// Seeds the generator, draws the points and builds the hull, as a run does.
void build_hull(int32_t nedges, int32_t xmax, int32_t ymax, ConstructionRun& run) {
    benchmark::DoNotOptimize(set_up_construction(BENCH_SEED, nedges, xmax, ymax, run));
}

InsertionResult insert(ConstructionRun& run, bool triangulated) {
    return triangulated
               ? triangulated_insert_all_points(run.edge_pool.data(), run.edge_count, run.remaining,
                                                run.points.data(), run.vertex_count,
                                                run.polygon.data())
               : insert_all_points(run.edge_pool.data(), run.edge_count, run.remaining,
                                   run.points.data(), run.vertex_count, run.polygon.data());
}

void construct(benchmark::State& state, bool triangulated) {
    const auto nedges = static_cast<int32_t>(state.range(0));
    const auto xmax = static_cast<int32_t>(state.range(1));
    const auto ymax = static_cast<int32_t>(state.range(2));
    ConstructionRun run;
    InsertionResult result = InsertionResult::COMPLETE;
    for (auto _ : state) {
        build_hull(nedges, xmax, ymax, run);
        result = insert(run, triangulated);
        benchmark::DoNotOptimize(run.polygon.data());
        benchmark::ClobberMemory();
    }
    state.counters["left_over"] = static_cast<double>(run.remaining);
    state.counters["nonconvergence"] = result == InsertionResult::NONCONVERGENCE ? 1 : 0;
}

void BM_ConstructionTriangulated(benchmark::State& state) { construct(state, true); }
void BM_ConstructionReference(benchmark::State& state) { construct(state, false); }

// Points and hull as above, then only the draws that no exact method can
// skip, recorded once from the same run (before the timing): the edge draws,
// the point draws of each edge up to its first accepted point, and a
// jump-ahead over the draws of each edge that accepts none.
void BM_ConstructionReplay(benchmark::State& state) {
    const auto nedges = static_cast<int32_t>(state.range(0));
    const auto xmax = static_cast<int32_t>(state.range(1));
    const auto ymax = static_cast<int32_t>(state.range(2));
    ConstructionRun run;
    build_hull(nedges, xmax, ymax, run);
    std::vector<uint32_t> trace;
    const InsertionResult traced = triangulated_insert_all_points_traced(
        run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(), run.vertex_count,
        run.polygon.data(), &trace);
    const uint32_t end_state = rng_get_state();
    for (auto _ : state) {
        build_hull(nedges, xmax, ymax, run);
        benchmark::DoNotOptimize(replay_draws(trace));
        benchmark::ClobberMemory();
    }
    if (traced == InsertionResult::OUT_OF_MEMORY) state.SkipWithError("the traced run failed");
    if (rng_get_state() != end_state) state.SkipWithError("the replay ended in another state");
    state.counters["edge_draws"] = 0;
    for (size_t at = 0; at + 3 <= trace.size(); at += 3 + trace[at + 2]) {
        state.counters["edge_draws"] += 1;
    }
}

void sizes(benchmark::internal::Benchmark* b, int64_t largest) {
    for (const int64_t n : {100, 1000, 3000, 10000, 100000}) {
        if (n > largest) continue;
        b->Args({n, 4096, 4096});
        b->Args({n, 32768, 32767});
    }
    b->ArgNames({"n", "xmax", "ymax"})->Unit(benchmark::kMillisecond);
}

// Thin grids, where most points lie on the hull or next to it: the square
// grid's cases beside them at the same vertex counts.
void thin_sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t n : {30000, 100000}) {
        b->Args({n, 32768, 32767});
        b->Args({n, n, 3});
        b->Args({n, 3, n});
        b->Args({n, 300, 3000000});
        // The shapes a few cells across whose walks run longest, and their
        // neighbours.
        b->Args({n, n, 10});
        b->Args({n, 4, n});
        b->Args({n, n, 16});
        b->Args({n, n, 30});
        b->Args({n, 10, n});
        b->Args({n, 16, n});
    }
    b->ArgNames({"n", "xmax", "ymax"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

// Small polygons, the size of a batch's: set-up and search dominate here, not
// the draws.
void small_sizes(benchmark::internal::Benchmark* b) {
    for (const int64_t n : {20, 50, 100, 200}) b->Args({n, 32768, 32767});
    b->ArgNames({"n", "xmax", "ymax"})->Unit(benchmark::kMicrosecond);
}

// Batches of small polygons as a batch's thread builds them: one seed after
// another, the working memory kept from build to build, each phase in turn:
// the program's (the direct tests up to its size limit, the triangulation
// above), the direct tests alone and the triangulation alone. Time per
// polygon.
enum class SmallPhase : int64_t { PROGRAM, DIRECT, TRIANGULATED };

void BM_SmallBatch(benchmark::State& state) {
    const auto nedges = static_cast<int32_t>(state.range(0));
    const auto grid = static_cast<int32_t>(state.range(1));
    const auto phase = static_cast<SmallPhase>(state.range(2));
    ConstructionRun run;
    InsertionScratch scratch;
    uint32_t seed = BENCH_SEED;
    uint32_t nonconvergent = 0;
    for (auto _ : state) {
        if (set_up_construction(seed++, nedges, grid, grid, run) != SetupStatus::READY) continue;
        InsertionResult result = InsertionResult::COMPLETE;
        switch (phase) {
            case SmallPhase::PROGRAM:
                result = triangulated_insert_all_points(
                    run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
                    run.vertex_count, run.polygon.data(), scratch);
                break;
            case SmallPhase::DIRECT:
                result = direct_insert_all_points(
                    run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
                    run.vertex_count, run.polygon.data(), scratch.direct);
                break;
            case SmallPhase::TRIANGULATED:
                result = triangulated_insert_all_points_budgeted(
                    run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(),
                    run.vertex_count, run.polygon.data(), 256, scratch);
                break;
        }
        if (result == InsertionResult::NONCONVERGENCE) ++nonconvergent;
        benchmark::DoNotOptimize(run.polygon.data());
        benchmark::ClobberMemory();
    }
    state.counters["nonconvergent"] =
        benchmark::Counter(static_cast<double>(nonconvergent), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SmallBatch)
    ->ArgsProduct({{10, 20, 30, 40, 50, 60, 70, 80, 100, 120, 150, 200},
                   {16, 256, 32768},
                   {static_cast<int64_t>(SmallPhase::PROGRAM),
                    static_cast<int64_t>(SmallPhase::DIRECT),
                    static_cast<int64_t>(SmallPhase::TRIANGULATED)}})
    ->ArgNames({"n", "grid", "phase"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ConstructionReference)->Apply([](benchmark::internal::Benchmark* b) {
    sizes(b, 3000);
});
BENCHMARK(BM_ConstructionTriangulated)->Apply([](benchmark::internal::Benchmark* b) {
    sizes(b, 100000);
});
BENCHMARK(BM_ConstructionReplay)->Apply([](benchmark::internal::Benchmark* b) {
    sizes(b, 100000);
});
BENCHMARK(BM_ConstructionTriangulated)->Name("BM_ConstructionThin")->Apply(thin_sizes);
BENCHMARK(BM_ConstructionTriangulated)->Name("BM_ConstructionSmall")->Apply(small_sizes);

}  // namespace
}  // namespace gridpoly
