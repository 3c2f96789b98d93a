// The two pocket triangulations side by side on pockets of a given length:
// a fan (one point over a row, the scan's worst case) and a pocket over two
// or three rows of a thin grid (the common case), so that the length below
// which the scan is faster shows.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "construction/mesh/pocket_triangulation_for_testing.h"

namespace gridpoly {
namespace {

// Over a base from (m, 0) to (0, 0): one point in each column 1 .. m - 1 on
// rows 1 to 3 (the row drawn from a fixed sequence), or with fan the row
// from (1, 0) to (m - 1, 0) under the base's far end at (m, 1).
std::vector<Point> pocket(int32_t m, bool fan) {
    std::vector<Point> outline;
    if (fan) {
        outline.push_back({0, 0});
        for (int32_t x = 1; x < m; ++x) outline.push_back({x, 0});
        outline.push_back({m - 1, 1});
        return outline;
    }
    uint32_t state = 12345;
    outline.push_back({m, 0});
    for (int32_t x = m - 1; x >= 1; --x) {
        state = state * 1103515245u + 12345u;
        outline.push_back({x, 1 + static_cast<int32_t>((state >> 16) % 3)});
    }
    outline.push_back({0, 0});
    return outline;
}

enum class Method { SCAN, FLIPS, CHOSEN };

void triangulate(benchmark::State& state, bool fan, Method method) {
    const std::vector<Point> outline = pocket(static_cast<int32_t>(state.range(0)), fan);
    PocketWork work;
    for (auto _ : state) {
        if (method == Method::SCAN) {
            triangulate_pocket_by_scan(outline, work);
        } else if (method == Method::CHOSEN) {
            triangulate_pocket(outline, work);
        } else if (!triangulate_pocket_by_flips(outline, work)) {
            state.SkipWithError("the flips turned the pocket down");
        }
        benchmark::DoNotOptimize(work.triangles.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_PocketScanRows(benchmark::State& state) { triangulate(state, false, Method::SCAN); }
void BM_PocketFlipsRows(benchmark::State& state) { triangulate(state, false, Method::FLIPS); }
void BM_PocketChosenRows(benchmark::State& state) { triangulate(state, false, Method::CHOSEN); }
void BM_PocketScanFan(benchmark::State& state) { triangulate(state, true, Method::SCAN); }
void BM_PocketFlipsFan(benchmark::State& state) { triangulate(state, true, Method::FLIPS); }
void BM_PocketChosenFan(benchmark::State& state) { triangulate(state, true, Method::CHOSEN); }

void lengths(benchmark::internal::Benchmark* b) {
    for (const int64_t m : {4, 8, 12, 16, 24, 32, 64, 1000, 10000}) b->Arg(m);
    b->ArgName("m");
}

BENCHMARK(BM_PocketScanRows)->Apply(lengths);
BENCHMARK(BM_PocketFlipsRows)->Apply(lengths);
BENCHMARK(BM_PocketChosenRows)->Apply(lengths);
BENCHMARK(BM_PocketScanFan)->Apply(lengths);
BENCHMARK(BM_PocketFlipsFan)->Apply(lengths);
BENCHMARK(BM_PocketChosenFan)->Apply(lengths);

}  // namespace
}  // namespace gridpoly
