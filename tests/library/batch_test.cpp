#include <gtest/gtest.h>

#include <cstdint>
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
    }
}

TEST(BuildBatch, NoSeedsGiveNoPolygons) {
    EXPECT_TRUE(build_batch({5, 0, 20, {256, 256}, 4}).empty());
}

}  // namespace
}  // namespace gridpoly
