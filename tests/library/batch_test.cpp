#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace gridpoly {
namespace {

bool same(const Polygon& a, const Polygon& b) {
    return a.outcome == b.outcome && a.seed == b.seed && a.nedges == b.nedges && a.xmax == b.xmax &&
           a.ymax == b.ymax && a.vertices == b.vertices && a.leftover == b.leftover;
}

// One build_polygon call per seed of the request, one after another.
std::vector<Polygon> serial_builds(const BatchRequest& request) {
    std::vector<Polygon> polygons;
    for (uint32_t k = 0; k < request.count; ++k) {
        const uint32_t seed = request.first_seed + k;
        const int32_t nedges =
            request.default_nedges_per_seed ? default_nedges(seed) : request.nedges;
        polygons.push_back(build_polygon(seed, nedges, request.grid.xmax, request.grid.ymax));
    }
    return polygons;
}

void expect_same(const std::vector<Polygon>& batch, const std::vector<Polygon>& serial) {
    ASSERT_EQ(batch.size(), serial.size());
    uint32_t differing = 0;
    for (size_t k = 0; k < serial.size(); ++k) {
        if (!same(batch[k], serial[k]) && differing++ < 5) {
            ADD_FAILURE() << "element " << k << " is not the polygon of seed " << serial[k].seed;
        }
    }
    EXPECT_EQ(differing, 0u);
}

struct BatchCase {
    const char* name;
    BatchRequest request;
};

TEST(BuildBatch, EachElementIsTheBuildOfItsSeedForEveryThreadCount) {
    const uint32_t all = std::thread::hardware_concurrency();
    const BatchCase rows[] = {
        {"DefaultGrid", {1000000000u, 3000, 20, {256, 256}, 0}},
        // Crowded: nonconvergences among the results.
        {"Crowded", {0, 600, 150, {64, 64}, 0}},
        // The seeds wrap around from 2^32 - 1 to 0.
        {"SeedsWrapAround", {0xffffffffu - 100, 300, 30, {50, 30}, 0}},
        // Far fewer seeds than threads.
        {"FewSeeds", {42, 3, 12, {5, 5}, 0}},
        // Out of range: every element says so.
        {"OutOfRange", {7, 200, 2, {256, 256}, 0}},
        // Each seed with the command's own default count (nedges is not read).
        {"DefaultCountPerSeed", {123456, 400, 0, {256, 256}, 0, true}},
    };
    for (const BatchCase& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Polygon> serial = serial_builds(row.request);
        for (const uint32_t threads : {1u, 2u, all, 0u, 64u}) {
            SCOPED_TRACE(threads);
            BatchRequest request = row.request;
            request.threads = threads;
            expect_same(build_batch(request), serial);
        }
        // A cancel flag that is never set changes nothing.
        std::atomic<bool> never{false};
        BatchRequest request = row.request;
        request.threads = 2;
        request.cancel = &never;
        expect_same(build_batch(request), serial);
    }
}

TEST(BuildBatch, NoSeedsGiveNoPolygons) {
    EXPECT_TRUE(build_batch({5, 0, 20, {256, 256}, 4}).empty());
}

// A polygon that the cancel flag stopped: the request's facts and nothing else.
void expect_cancelled(const Polygon& p, uint32_t seed, int32_t nedges, Grid grid) {
    EXPECT_EQ(p.outcome, Outcome::CANCELLED);
    EXPECT_EQ(p.seed, seed);
    EXPECT_EQ(p.nedges, nedges);
    EXPECT_EQ(p.xmax, grid.xmax);
    EXPECT_EQ(p.ymax, grid.ymax);
    EXPECT_TRUE(p.vertices.empty());
    EXPECT_TRUE(p.leftover.empty());
}

TEST(Cancel, AFlagSetBeforehandBuildsNothingButARangeFaultStillShows) {
    const std::atomic<bool> set{true};
    expect_cancelled(build_polygon(BuildRequest{9, 500, {4096, 4096}, nullptr, &set}), 9, 500,
                     {4096, 4096});
    EXPECT_STREQ(to_string(Outcome::CANCELLED), "cancelled");
    EXPECT_EQ(build_polygon(BuildRequest{9, 2, {4096, 4096}, nullptr, &set}).outcome,
              Outcome::OUT_OF_RANGE);
    // Every seed of a batch, each with its own default count.
    BatchRequest request{4000000000u, 300, 0, {300, 200}, 4, true};
    request.cancel = &set;
    const std::vector<Polygon> batch = build_batch(request);
    ASSERT_EQ(batch.size(), 300u);
    for (uint32_t k = 0; k < 300; ++k) {
        const uint32_t seed = request.first_seed + k;
        expect_cancelled(batch[k], seed, default_nedges(seed), request.grid);
    }
}

// A flag set while the build runs, early and late, on a square grid and on
// thin ones (whose single insertions are long): the build stops.
TEST(Cancel, AFlagSetDuringABuildStopsIt) {
    struct Row {
        int32_t nedges;
        Grid grid;
    };
    for (const Row row : {Row{300000, {4096, 4096}}, Row{200000, {200000, 3}},
                          Row{200000, {4, 200000}}, Row{200000, {300, 3000000}}}) {
        for (const int delay_ms : {0, 5, 60, 400}) {
            SCOPED_TRACE(testing::Message() << row.grid.xmax << "x" << row.grid.ymax << " after "
                                            << delay_ms << " ms");
            std::atomic<bool> cancel{false};
            const BuildRequest request{17, row.nedges, row.grid, nullptr, &cancel};
            std::future<Polygon> built =
                std::async(std::launch::async, [&request] { return build_polygon(request); });
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            cancel.store(true);
            expect_cancelled(built.get(), 17, row.nedges, row.grid);
        }
    }
}

// A batch cancelled half-way: the polygons built are the seeds' own, the
// others cancelled, and the call returns without building them.
TEST(Cancel, ABatchCancelledOnTheWayKeepsWhatItBuilt) {
    std::atomic<bool> cancel{false};
    BatchRequest request{500, 4000, 3000, {4096, 4096}, 3};
    request.cancel = &cancel;
    std::future<std::vector<Polygon>> built =
        std::async(std::launch::async, [&request] { return build_batch(request); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.store(true);
    const std::vector<Polygon> batch = built.get();
    ASSERT_EQ(batch.size(), 4000u);
    uint32_t built_count = 0;
    for (uint32_t k = 0; k < batch.size(); ++k) {
        const uint32_t seed = request.first_seed + k;
        if (batch[k].outcome == Outcome::CANCELLED) {
            expect_cancelled(batch[k], seed, 3000, request.grid);
            continue;
        }
        ++built_count;
        if (k % 16 == 0) {
            EXPECT_TRUE(same(batch[k], build_polygon(seed, 3000, 4096, 4096))) << k;
        }
    }
    EXPECT_LT(built_count, 4000u);
}

}  // namespace
}  // namespace gridpoly
