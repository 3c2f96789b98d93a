#include "construction/setup/construction_setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "construction/setup/convex_hull.h"
#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// The set-up is the run's own sequence: the seed, one value dropped, the
// points, the hull and the filled edge pool.
TEST(ConstructionSetup, FollowsTheRunsSequence) {
    for (const uint32_t seed : {0u, 1u, 1000000000u, 4294967295u}) {
        ConstructionRun run;
        ASSERT_EQ(set_up_construction(seed, 40, 256, 256, run), SetupStatus::READY);
        const uint32_t after = rng_get_state();

        rng_seed(seed);
        rng_next();
        std::vector<Point> points(40), polygon(40);
        ASSERT_EQ(random_points(points.data(), 40, 256, 256), 0);
        EXPECT_EQ(rng_get_state(), after);
        uint32_t remaining = 40;
        const uint32_t h = convex_hull(points.data(), remaining, polygon.data());

        EXPECT_EQ(run.vertex_count, h);
        EXPECT_EQ(run.edge_count, h);
        EXPECT_EQ(run.remaining, remaining);
        EXPECT_EQ(run.vertex_count + run.remaining, 40u);
        EXPECT_EQ(run.points, points);
        EXPECT_EQ(run.polygon, polygon);
        ASSERT_EQ(run.edge_pool.size(), 40u);
        for (uint32_t e = 0; e < h; ++e) EXPECT_EQ(run.edge_pool[e], e);
    }
}

// From the current state nothing is dropped: the points start at the first value.
TEST(ConstructionSetup, FromTheCurrentStateDropsNothing) {
    rng_seed(7);
    ConstructionRun run;
    ASSERT_EQ(set_up_construction_from_current_state(3, 256, 256, run), SetupStatus::READY);
    rng_seed(7);
    Point points[3];
    ASSERT_EQ(random_points(points, 3, 256, 256), 0);
    uint32_t remaining = 3;
    Point hull[3];
    ASSERT_EQ(convex_hull(points, remaining, hull), 3u);
    EXPECT_EQ(std::vector<Point>(hull, hull + 3), run.polygon);
}

// A one-column grid puts every point on one line: no hull, and the counts stay 0.
TEST(ConstructionSetup, PointsOnOneLineAreReported) {
    ConstructionRun run;
    EXPECT_EQ(set_up_construction(5, 10, 1, 50, run), SetupStatus::ON_ONE_LINE);
    EXPECT_EQ(run.vertex_count, 0u);
    EXPECT_EQ(run.remaining, 0u);
    EXPECT_EQ(run.edge_count, 0u);
    for (const Point& p : run.points) EXPECT_EQ(p.x, 0);
}

}  // namespace
}  // namespace gridpoly
