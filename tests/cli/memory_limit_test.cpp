// The real program under an address-space limit, as `ulimit -v` sets one:
// batches on many threads must fit a limit a few times what they use, and
// end in order (status 0 or 1, a message) when even that is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::run_executable;
using testing::run_executable_limited;
using testing::RunResult;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZER = true;
#else
constexpr bool UNDER_SANITIZER = false;
#endif

constexpr uint64_t MIB = uint64_t{1} << 20;

// 30 polygons of 30,000 vertices on 15 threads: about 57 MiB resident. Each
// thread's stack and allocator arena once counted against the limit, and
// the batch stopped with "out of memory" under 1 GiB. Shapes with holes, of
// the same outer rings, once stopped so under 256 MiB in two runs of three.
TEST(MemoryLimit, ABatchOnFifteenThreadsFitsAFewTimesItsNeed) {
    if (UNDER_SANITIZER) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    struct Batch {
        std::vector<std::string> args;
        int limited_runs;
    };
    const Batch batches[] = {
        {{"-a", "-c", "30", "-n", "30000", "-s", "32768", "32767", "-j", "15", "-r", "1"}, 2},
        // One limited run, which keeps the test short.
        {{"-f", "wkt", "-c", "30", "-n", "30000", "-s", "32768", "32767", "-H", "4:3:40", "-j",
          "15", "-r", "1"},
         1},
    };
    for (const Batch& batch : batches) {
        SCOPED_TRACE(batch.args[1]);
        const RunResult free_run = run_executable(batch.args);
        ASSERT_EQ(free_run.err.find("out of memory"), std::string::npos);
        ASSERT_LE(free_run.status, 1);
        for (int run = 0; run < batch.limited_runs; ++run) {
            SCOPED_TRACE(run);
            const RunResult limited = run_executable_limited(batch.args, 256 * MIB);
            EXPECT_EQ(limited.status, free_run.status);
            EXPECT_EQ(limited.err, free_run.err);
            EXPECT_TRUE(limited.out == free_run.out) << "output differs from the unlimited run";
        }
    }
}

// Many threads that start under a tight limit (96 MiB, in which the old
// reservations left little): a thread-local destructor whose registration
// found no memory once ended the process by SIGABRT, in about 1 run of 7.
// Whatever memory there is, the run ends by itself: complete, partial
// polygons reported, or "out of memory".
TEST(MemoryLimit, ATightLimitNeverEndsABatchByASignal) {
    if (UNDER_SANITIZER) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    const std::vector<std::string> args = {"-f", "geojson", "-c", "45", "-n", "2000",
                                           "-s", "4096",    "-j", "15", "-r", "5"};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int runs = 0;
    for (; runs < 40 && std::chrono::steady_clock::now() < deadline; ++runs) {
        SCOPED_TRACE(runs);
        const RunResult r = run_executable_limited(args, 96 * MIB);
        ASSERT_LE(r.status, 1) << "status " << r.status << "; " << r.err;
        const bool no_memory = r.err.find("out of memory\n") != std::string::npos;
        EXPECT_TRUE(r.status == 1 || r.err.empty()) << r.err;
        EXPECT_TRUE(!no_memory || r.status == 1);
        // Not stopped for memory: the collection was written to its end.
        EXPECT_TRUE(no_memory || r.out.rfind("\n]}\n") + 4 == r.out.size());
    }
    EXPECT_GE(runs, 10);
}

}  // namespace
}  // namespace gridpoly
