// The search for accepted points alone, over a whole insertion phase without
// its draws: from the hull and its points, edges are taken at random and each
// is searched, up to the budget of a run; an edge that accepts none is
// dropped, otherwise one of its accepted points, taken at random, is cut in.
// The draws pick an edge and an accepted point the same way (each accepted
// point is as likely to come first), so the searches are those of a run. An
// edge whose search runs over the budget, which a run goes on with by testing
// drawn points, is searched to its end here untimed. Only the searches within
// the budget are timed; the triangles they enter are counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/pocket_fill.h"
#include "construction/search/accepted_points.h"
#include "construction/search/grid_lines.h"
#include "construction/setup/construction_setup.h"

namespace gridpoly {
namespace {

constexpr uint32_t BENCH_SEED = 1750000000u;
constexpr size_t SEARCH_BUDGET = 256;

// A private generator for the choices, apart from the random source.
uint32_t pick(uint64_t& state, uint32_t count) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>((state >> 33) % count);
}

void BM_SearchWholePhase(benchmark::State& state) {
    const auto nedges = static_cast<int32_t>(state.range(0));
    const auto xmax = static_cast<int32_t>(state.range(1));
    const auto ymax = static_cast<int32_t>(state.range(2));
    ConstructionRun run;
    PolygonMesh shape;
    AcceptedSearch search;
    PocketScratch pockets;
    std::vector<uint32_t> edges;
    double searches = 0, entered = 0, empty = 0, over = 0;
    for (auto _ : state) {
        if (set_up_construction(BENCH_SEED, nedges, xmax, ymax, run) != SetupStatus::READY) {
            state.SkipWithError("no hull");
            return;
        }
        build_polygon_mesh(run.polygon.data(), run.vertex_count, run.points.data(), run.remaining,
                           shape);
        prepare_accepted_search(search, shape);
        edges.resize(run.vertex_count);
        for (uint32_t v = 0; v < run.vertex_count; ++v) edges[v] = v;
        uint64_t choices = 1;
        uint32_t pending = run.remaining;
        std::chrono::duration<double> spent{0};
        while (pending != 0 && !edges.empty()) {
            const uint32_t at = pick(choices, static_cast<uint32_t>(edges.size()));
            const uint32_t a = edges[at];
            edges[at] = edges.back();
            edges.pop_back();
            const auto start = std::chrono::steady_clock::now();
            start_accepted_search(search, shape, a);
            const bool complete = continue_accepted_search(search, shape, a, SEARCH_BUDGET);
            spent += std::chrono::steady_clock::now() - start;
            searches += 1;
            entered += static_cast<double>(search.entered);
            if (!complete) {
                over += 1;
                continue_accepted_search(search, shape, a, SIZE_MAX);
            }
            if (search.accepted.empty()) {
                empty += 1;
                continue;
            }
            const uint32_t j =
                search.accepted[pick(choices, static_cast<uint32_t>(search.accepted.size()))];
            const uint32_t p = shape.pending_vertex[j];
            insert_into_edge(shape, a, p, pockets);
            forget_changed_triangles(search, pockets);
            remove_pending_point(search.lines, shape.vertex[p]);
            --pending;
            edges.push_back(a);
            edges.push_back(p);
        }
        state.SetIterationTime(spent.count());
    }
    state.counters["searches"] = benchmark::Counter(searches, benchmark::Counter::kAvgIterations);
    state.counters["empty"] = benchmark::Counter(empty, benchmark::Counter::kAvgIterations);
    state.counters["over"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
    state.counters["entered"] = benchmark::Counter(entered, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_SearchWholePhase)
    ->Args({1000, 32768, 32767})
    ->Args({100000, 32768, 32767})
    ->ArgNames({"n", "xmax", "ymax"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gridpoly
