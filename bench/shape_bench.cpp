// A shape of 100,000 vertices in all beside a simple polygon of 100,000 on the
// same 32,768 x 32,767 grid: an outer ring of 50,000 with 50 holes of 1,000,
// and one of 10,000 with 90 holes of 1,000. Several seeds each, so that one
// seed's luck does not decide.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "gridpoly/gridpoly.h"

namespace gridpoly {
namespace {

constexpr Grid GRID{32768, 32767};
constexpr uint32_t SEEDS = 3;

void BM_SimplePolygon100k(benchmark::State& state) {
    uint32_t seed = 1;
    for (auto _ : state) {
        Polygon polygon = build_polygon(seed, 100000, GRID.xmax, GRID.ymax);
        benchmark::DoNotOptimize(polygon.vertices.data());
        seed = seed % SEEDS + 1;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SimplePolygon100k)->Unit(benchmark::kMillisecond)->Iterations(6);

// Outer vertices, holes of 1,000 each: 100,000 vertices in all.
void BM_ShapeWithHoles100k(benchmark::State& state) {
    ShapeRequest request;
    request.nedges = static_cast<int32_t>(state.range(0));
    request.grid = GRID;
    request.holes = static_cast<int32_t>(state.range(1));
    request.hole_low = 1000;
    request.hole_high = 1000;
    uint32_t seed = 1;
    for (auto _ : state) {
        request.seed = seed;
        Shape shape = build_shape(request);
        benchmark::DoNotOptimize(shape.parts.data());
        seed = seed % SEEDS + 1;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ShapeWithHoles100k)
    ->Args({50000, 50})
    ->Args({10000, 90})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

}  // namespace
}  // namespace gridpoly
