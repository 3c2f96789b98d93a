/*
 * Pins the pseudo-random generator, the drawing from a pool of indices and the choice of distinct
 * grid points to known values and to slow, literal computations of the same results. The generator
 * keeps a state per thread: rng_seed sets it, every draw moves it on, and so a test that draws
 * seeds it first. Several tests compare the state after a call as well as its results, because a
 * draw that used too many or too few values would change whatever is drawn next.
 */
#include "construction/core/random_source.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace gridpoly {
namespace {

// random_points as a literal pool of every cell, drawn with pool_draw: the
// slow form that the tree-based draw must reproduce exactly.
std::vector<Point> pooled_random_points(int32_t nedges, int32_t xmax, int32_t ymax) {
    // nedges must not exceed the number of cells, for each draw takes one entry out of the pool,
    // and the caller seeds the generator.
    const uint32_t cells = static_cast<uint32_t>(xmax) * static_cast<uint32_t>(ymax);
    std::vector<uint32_t> pool(cells);
    pool_fill(pool.data(), cells);
    uint32_t count = cells;
    std::vector<Point> points(static_cast<size_t>(nedges));
    for (int32_t k = nedges - 1; k >= 0; --k) {
        const uint32_t n = pool_draw(pool.data(), count);
        // Cells are numbered row by row. After seed 1 on a 256x256 grid the first draw is 41 *
        // 18467 mod 65536 = 36251, which gives x = 36251 mod 256 = 155 and y = 36251 / 256 = 141.
        points[static_cast<size_t>(k)] = {static_cast<int32_t>(n % static_cast<uint32_t>(xmax)),
                                          static_cast<int32_t>(n / static_cast<uint32_t>(xmax))};
    }
    return points;
}

TEST(RandomSource, KnownSequenceAndRange) {
    rng_seed(1);
    EXPECT_EQ(rng_next(), 41);
    EXPECT_EQ(rng_next(), 18467);
    EXPECT_EQ(rng_next(), 6334);
    rng_seed(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = rng_next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(IndexPool, DrawTakesTheProductPositionAndKeepsOrder) {
    uint32_t pool[5];
    pool_fill(pool, 5);
    uint32_t count = 5;
    rng_seed(1);
    EXPECT_EQ(pool_draw(pool, count), 2u);  // 41 * 18467 mod 5 = 2
    EXPECT_EQ(count, 4u);
    // The entries behind the drawn one move up; filling the gap with the last entry would give 0,
    // 1, 4, 3 and so other cells in later draws.
    EXPECT_EQ(std::vector<uint32_t>(pool, pool + 4), (std::vector<uint32_t>{0, 1, 3, 4}));
}

TEST(IndexPool, SingleEntryStillConsumesTwoValues) {
    uint32_t pool[1] = {7};
    uint32_t count = 1;
    rng_seed(5);
    // With one entry the position is 0 whatever the values are, yet both are consumed, so that a
    // draw costs two steps at any count.
    EXPECT_EQ(pool_draw(pool, count), 7u);
    EXPECT_EQ(count, 0u);
    const uint32_t after_draw = rng_get_state();
    rng_seed(5);
    rng_next();
    rng_next();
    EXPECT_EQ(rng_get_state(), after_draw);
}

TEST(IndexPool, FillOfZeroWritesNothing) {
    uint32_t pool[2] = {99, 98};
    pool_fill(pool, 0);
    EXPECT_EQ(pool[0], 99u);
    pool_fill(pool, 2);
    EXPECT_EQ(pool[0], 0u);
    EXPECT_EQ(pool[1], 1u);
}

TEST(RandomPoints, FirstDrawGoesIntoTheLastSlot) {
    rng_seed(1);
    Point points[3];
    ASSERT_EQ(random_points(points, 3, 256, 256), 0);
    EXPECT_EQ(points[2], (Point{155, 141}));
    EXPECT_EQ(points[1], (Point{249, 61}));
    // The third draw finds position 22490 of the 65534 cells left. That is cell 22491, since cell
    // 15865, taken by the second draw, no longer stands before it: 87 * 256 + 219.
    EXPECT_EQ(points[0], (Point{219, 87}));
}

TEST(RandomPoints, ZeroPointsDrawNothing) {
    rng_seed(123);
    ASSERT_EQ(random_points(nullptr, 0, 10, 10), 0);
    EXPECT_EQ(rng_get_state(), 123u);
}

TEST(RandomPoints, EqualsTheLiteralCellPool) {
    const std::pair<int32_t, int32_t> grids[] = {{1, 7},   {2, 2},  {3, 3},   {5, 4},    {7, 5},
                                                 {16, 16}, {64, 3}, {40, 40}, {256, 256}};
    for (const auto& [xmax, ymax] : grids) {
        const int32_t cells = xmax * ymax;
        // Up to 256 points the taken cells are a sorted array, beyond a tree.
        for (int32_t nedges : {1, 3, 255, 256, 257, cells / 2, cells - 1, cells}) {
            // Sizes that do not fit a small grid drop out, and so do those above 2000, such as
            // 32768 on 256x256. All 1600 cells of 40x40 are still drawn.
            if (nedges < 1 || nedges > cells || nedges > 2000) continue;
            for (uint32_t seed = 0; seed < 20; ++seed) {
                SCOPED_TRACE(::testing::Message()
                             << xmax << "x" << ymax << " n=" << nedges << " seed=" << seed);
                rng_seed(seed);
                const std::vector<Point> expected = pooled_random_points(nedges, xmax, ymax);
                const uint32_t state_after = rng_get_state();
                rng_seed(seed);
                std::vector<Point> points(static_cast<size_t>(nedges));
                ASSERT_EQ(random_points(points.data(), nedges, xmax, ymax), 0);
                ASSERT_EQ(points, expected);
                ASSERT_EQ(rng_get_state(), state_after);
            }
        }
    }
}

TEST(RandomPoints, FullGridTakesEveryCellOnce) {
    rng_seed(99);
    std::vector<Point> points(35);
    ASSERT_EQ(random_points(points.data(), 35, 7, 5), 0);
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const Point& p : points) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 7);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 5);
        seen.insert({p.x, p.y});
    }
    // There are 35 points inside 35 cells, so a repeated cell would leave the set smaller.
    EXPECT_EQ(seen.size(), 35u);
}

TEST(RandomPoints, OneColumnGivesTheCellNumberAsRow) {
    rng_seed(7);
    std::vector<Point> points(10);
    ASSERT_EQ(random_points(points.data(), 10, 1, 50), 0);
    for (const Point& p : points) EXPECT_EQ(p.x, 0);
}

// draw_position on a carried state is pool_draw's rule on the thread's own,
// and rng_step is rng_next.
TEST(RandomSource, CarriedStateDrawsAsTheThreadsOwn) {
    for (const uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu}) {
        for (const uint32_t count : {1u, 2u, 5u, 97u, 1u << 29}) {
            rng_seed(seed);
            const auto r1 = static_cast<uint32_t>(rng_next());
            const auto r2 = static_cast<uint32_t>(rng_next());
            uint32_t state = seed;
            // The product is at most 32767 * 32767 = 1073676289 and cannot wrap in 32 bits.
            EXPECT_EQ(draw_position(state, count), (r1 * r2) % count);
            EXPECT_EQ(state, rng_get_state());
            state = seed;
            EXPECT_EQ(rng_step(state), r1);
            EXPECT_EQ(rng_step(state), r2);
        }
    }
    rng_set_state(41);
    EXPECT_EQ(rng_get_state(), 41u);
}

// rng_skip(n) is n steps of rng_next.
TEST(RngSkip, EqualsSteppingOneAtATime) {
    for (const uint32_t seed : {0u, 1u, 41u, 0xFFFFFFFFu, 123456789u}) {
        uint32_t stepped = seed;
        for (uint64_t n = 0; n <= 300; ++n) {
            rng_seed(seed);
            rng_skip(n);
            EXPECT_EQ(rng_get_state(), stepped) << "seed " << seed << ", steps " << n;
            stepped = stepped * 214013u + 2531011u;  // written out: the test of the constants
        }
    }
    rng_seed(7);
    for (uint32_t k = 0; k < 1000003; ++k) rng_next();
    const uint32_t want = rng_get_state();
    rng_seed(7);
    rng_skip(1000003);
    EXPECT_EQ(rng_get_state(), want);
}

// The generator has full period 2^32: skipping a whole period changes nothing,
// and skips add up.
TEST(RngSkip, FullPeriodAndComposition) {
    rng_seed(99);
    // The count has to be 64 bits wide: 2^32 cut to 32 bits would be 0, and the check would pass
    // without a skip.
    rng_skip(uint64_t{1} << 32);
    EXPECT_EQ(rng_get_state(), 99u);
    rng_seed(5);
    rng_skip(123456789);
    rng_skip(987654321);
    const uint32_t twice = rng_get_state();
    rng_seed(5);
    rng_skip(uint64_t{123456789} + 987654321);
    EXPECT_EQ(rng_get_state(), twice);
    rng_seed(1);
    rng_skip(0);
    EXPECT_EQ(rng_next(), 41);
}

}  // namespace
}  // namespace gridpoly
