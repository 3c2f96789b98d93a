#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace gridpoly {
namespace {

// Seeds, vertex counts and grids mixed so that threads building at the same
// moment are at different stages of different builds; the crowded grid makes
// a nonconvergence now and then, the two-row grid an occasional line.
BuildRequest request_of(uint32_t k) {
    switch (k % 4) {
        case 0:
            return {1000000000u + k, 20, {256, 256}};
        case 1:
            return {k, 150, {64, 64}};
        case 2:
            return {7u * k, 3, {1000, 2}};
        default:
            return {0xfffff000u + k, 40, {50, 30}};
    }
}

bool same(const Polygon& a, const Polygon& b) {
    return a.outcome == b.outcome && a.seed == b.seed && a.nedges == b.nedges && a.xmax == b.xmax &&
           a.ymax == b.ymax && a.vertices == b.vertices && a.leftover == b.leftover;
}

TEST(ConcurrentBuilds, EightThreadsGiveTheSerialResults) {
    constexpr uint32_t SEEDS = 4000;
    constexpr uint32_t THREADS = 8;
    std::vector<Polygon> serial;
    serial.reserve(SEEDS);
    for (uint32_t k = 0; k < SEEDS; ++k) serial.push_back(build_polygon(request_of(k)));

    std::vector<Polygon> parallel(SEEDS);
    std::latch start(THREADS);
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &parallel, &start] {
            start.arrive_and_wait();  // all threads building at once
            for (uint32_t k = t; k < SEEDS; k += THREADS) {
                parallel[k] = build_polygon(request_of(k));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    uint32_t differing = 0;
    int32_t seen[5] = {};
    for (uint32_t k = 0; k < SEEDS; ++k) {
        if (!same(serial[k], parallel[k])) {
            if (differing++ < 5) ADD_FAILURE() << "build " << k << " differs from the serial one";
        }
        ++seen[static_cast<int32_t>(serial[k].outcome)];
    }
    EXPECT_EQ(differing, 0u);
    // The mix must keep reaching every outcome a build of this kind can have.
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::COMPLETE)], 0);
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::NONCONVERGENCE)], 0);
    EXPECT_GT(seen[static_cast<int32_t>(Outcome::ON_ONE_LINE)], 0);
}

}  // namespace
}  // namespace gridpoly
