// Whole command-line batches through run_program, written to /dev/null: one
// thread against every core. The bytes are the same for both; only the time
// may differ. The messages about partial polygons go to /dev/null too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "cli/driver.h"

namespace {

// gridpoly -f wkt -c 100000 -n 20 -r 1 -j threads > /dev/null
void BM_WktBatch(benchmark::State& state) {
    std::vector<std::string> args = {"gridpoly",
                                     "-f",
                                     "wkt",
                                     "-c",
                                     "100000",
                                     "-n",
                                     "20",
                                     "-r",
                                     "1",
                                     "-j",
                                     std::to_string(state.range(0))};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE* null = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        const int status =
            gridpoly::run_program(static_cast<int>(args.size()), argv.data(), 0, null, null);
        benchmark::DoNotOptimize(status);
    }
    std::fclose(null);
    state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK(BM_WktBatch)
    ->Arg(1)
    ->Arg(static_cast<int64_t>(std::thread::hardware_concurrency()))
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
