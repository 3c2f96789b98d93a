// The batch call: 100,000 polygons of 20 vertices on 256 x 256, on one thread
// and on every hardware thread, in real (wall-clock) time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace gridpoly {
namespace {

void BM_Batch(benchmark::State& state) {
    const BatchRequest request{
        1750000000u, 100000, 20, {256, 256}, static_cast<uint32_t>(state.range(0))};
    for (auto _ : state) {
        std::vector<Polygon> polygons = build_batch(request);
        benchmark::DoNotOptimize(polygons.data());
        benchmark::ClobberMemory();
    }
    state.counters["threads"] = static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * int64_t{request.count});
}
BENCHMARK(BM_Batch)
    ->Arg(1)
    ->Arg(static_cast<int64_t>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace gridpoly
