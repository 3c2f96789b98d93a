/*
 * Checks single insertions on small worked polygons, and whole constructions by properties that
 * must hold whatever the seed. The acceptance test is asked about one edge and one pending point
 * at a time; a single insertion runs on copies whose buffers are trimmed to the counts it hands
 * back; a whole construction goes from a seed through set-up and insertion to a result. All of
 * them share the generator's global state, and the helpers reseed it, so a state to be compared
 * must be read before the next seeding.
 */
#include "construction/reference/point_insertion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/setup/construction_setup.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

const std::vector<Point> SQUARE = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};

// Edge b runs from polygon[b] to the following vertex, the last edge closing to vertex 0. The
// index c picks the point to insert; the other pending points take part only as possible
// obstacles.
int32_t accepts(const std::vector<Point>& polygon, uint32_t b, std::vector<Point> pending,
                uint32_t c) {
    return can_insert(b, c, static_cast<uint32_t>(pending.size()), pending.data(),
                      static_cast<uint32_t>(polygon.size()), polygon.data());
}

// The first seed whose first two generator values draw position `position`
// from a pool of `count`.
uint32_t seed_drawing(uint32_t position, uint32_t count) {
    for (uint32_t seed = 0;; ++seed) {
        rng_seed(seed);
        const auto r1 = static_cast<uint32_t>(rng_next());
        const auto r2 = static_cast<uint32_t>(rng_next());
        // The product wraps modulo 2^32 before the remainder is taken. Position 3 of 4 needs two
        // odd values, such as 1 and 3. The search has no upper limit, so position must be below
        // count.
        if ((r1 * r2) % count == position) return seed;
    }
}

struct Step {
    std::vector<Point> polygon;
    std::vector<Point> pending;
    std::vector<uint32_t> edge_pool;
    int32_t result;
};

// Runs one insertion from a known generator state. The three counts are updated by the call, and
// afterwards they alone tell how much of each buffer is live.
Step step_from(uint32_t seed, std::vector<Point> polygon, std::vector<Point> pending,
               std::vector<uint32_t> edge_pool) {
    auto vertex_count = static_cast<uint32_t>(polygon.size());
    auto remaining = static_cast<uint32_t>(pending.size());
    auto edge_count = static_cast<uint32_t>(edge_pool.size());
    // Room for every pending point to become a vertex. The edge pool gets the same size, as a
    // closed polygon has as many edges as vertices.
    polygon.resize(polygon.size() + pending.size());
    edge_pool.resize(polygon.size());
    rng_seed(seed);
    const int32_t result = insert_one_point(edge_pool.data(), edge_count, remaining, pending.data(),
                                            vertex_count, polygon.data());
    polygon.resize(vertex_count);
    pending.resize(remaining);
    edge_pool.resize(edge_count);
    return {polygon, pending, edge_pool, result};
}

TEST(CanInsert, AnotherPendingPointInTheTriangleRejects) {
    // The triangle (0, 0), (0, 10), (5, 5) spans x from 0 to 5 at height 5, so it holds (2, 5).
    // The other way round, the triangle ends at x = 2 and leaves (5, 5) outside.
    EXPECT_EQ(accepts(SQUARE, 0, {{5, 5}, {2, 5}}, 0), 0);
    EXPECT_EQ(accepts(SQUARE, 0, {{5, 5}, {2, 5}}, 1), 1);
}

TEST(CanInsert, ClosedTriangleSidesCount) {
    struct Row {
        const char* name;
        Point q;
        int32_t result;
    };
    // P = (4, 4) into edge 0, A = (0, 0), B = (0, 10).
    const Row rows[] = {
        {"on side A-P", {2, 2}, 0},           {"on side P-B", {2, 7}, 0}, {"inside", {1, 5}, 0},
        {"just outside side A-P", {3, 2}, 1}, {"beyond P", {6, 6}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Index 0 always offers P = (4, 4); the row's point is only the obstacle. (2, 7) is the
        // midpoint of P-B, while (6, 6) is on the line of A-P but past its end.
        EXPECT_EQ(accepts(SQUARE, 0, {{4, 4}, row.q}, 0), row.result);
    }
}

TEST(CanInsert, NewEdgeCrossingAnotherEdgeRejects) {
    const std::vector<Point> polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 8}};
    // A-P from (0, 0) to (9, 5) crosses the edge from (10, 0) to (5, 8).
    EXPECT_EQ(accepts(polygon, 0, {{9, 5}}, 0), 0);
    // The same point is fine from edge 2, (10, 10) to (10, 0), so the refusal above depends on the
    // edge and not on the point. At height 5 the notch edge is at x = 6.875, left of the point.
    EXPECT_EQ(accepts(polygon, 2, {{9, 5}}, 0), 1);
}

TEST(CanInsert, PointOnTheLineOfTheEdgeRejects) {
    // (7, 7) lies on the line through edge 4, (5, 5) to (0, 0), beyond its end.
    const std::vector<Point> polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}};
    // A, B and P on one line make a triangle without area. Edge 3, from (10, 0) to (5, 5), has the
    // point off its line and takes it.
    EXPECT_EQ(accepts(polygon, 4, {{7, 7}}, 0), 0);
    EXPECT_EQ(accepts(polygon, 3, {{7, 7}}, 0), 1);
}

TEST(CanInsert, TouchingAnEdgeAtAVertexRejects) {
    // A-P from (0, 0) to (4, 4) would pass through the vertex (2, 2) of the notch.
    const std::vector<Point> polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {3, 1}, {2, 2}, {1, 0}};
    // A mere touch must count as a crossing, or the new polygon would meet itself at (2, 2) and no
    // longer be simple.
    EXPECT_EQ(accepts(polygon, 0, {{4, 4}}, 0), 0);
}

TEST(InsertOnePoint, SplitsTheDrawnEdgeAndRenumbersThePool) {
    // Edge 0 can take only (2, 5), since (2, 5) blocks (5, 5), so the outcome doesn't depend on
    // which pending point is tried first.
    const Step s = step_from(seed_drawing(0, 4), SQUARE, {{5, 5}, {2, 5}}, {0, 1, 2, 3});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.polygon, (std::vector<Point>{{0, 0}, {2, 5}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(s.pending, (std::vector<Point>{{5, 5}}));
    // With edge 0 drawn, 1, 2, 3 remain. The new vertex at index 1 shifts them to 2, 3, 4, and the
    // two halves of the split edge, 0 and 1, go on the end.
    EXPECT_EQ(s.edge_pool, (std::vector<uint32_t>{2, 3, 4, 0, 1}));
}

TEST(InsertOnePoint, ClosingEdgePutsTheVertexLast) {
    const Step s = step_from(seed_drawing(3, 4), SQUARE, {{5, 5}}, {0, 1, 2, 3});
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.polygon, (std::vector<Point>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}}));
    // Edge 3 closes the polygon, so no later vertex shifts: 0, 1, 2 keep their numbers and the
    // halves 3 and 4 follow.
    EXPECT_EQ(s.edge_pool, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST(InsertOnePoint, EachCandidateEdgeCostsFourValuesWithOnePendingPoint) {
    const std::vector<Point> polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 8}};
    for (uint32_t seed = 0; seed < 50; ++seed) {
        const Step s = step_from(seed, polygon, {{9, 5}}, {0, 1, 2, 3, 4});
        // Edge 2 accepts (9, 5), so the pool can't run dry before an insertion succeeds, whatever
        // the seed.
        ASSERT_EQ(s.result, 0);
        const uint32_t state = rng_get_state();
        // Each edge tried leaves the pool and the successful one puts back two, so the pool ends
        // at 5 - tried + 2. Six edges left mean one try, five mean two.
        const size_t tried = 5 + 2 - s.edge_pool.size();
        rng_seed(seed);
        for (size_t i = 0; i < 4 * tried; ++i) rng_next();
        EXPECT_EQ(rng_get_state(), state);
    }
}

TEST(InsertOnePoint, EmptyEdgePoolFailsWithoutDrawing) {
    std::vector<Point> polygon = SQUARE;
    // Spare room for a fifth vertex; vertex_count still says that four are live.
    polygon.resize(5);
    std::vector<Point> pending = {{5, 5}};
    uint32_t edge_pool[5] = {};
    uint32_t edge_count = 0;
    uint32_t remaining = 1;
    uint32_t vertex_count = 4;
    rng_seed(77);
    EXPECT_EQ(insert_one_point(edge_pool, edge_count, remaining, pending.data(), vertex_count,
                               polygon.data()),
              -1);
    // The state right after seeding is the seed itself, so reading 77 shows that no value was
    // drawn.
    EXPECT_EQ(rng_get_state(), 77u);
    EXPECT_EQ(remaining, 1u);
    EXPECT_EQ(vertex_count, 4u);
}

TEST(InsertOnePoint, RejectingEdgesLeaveThePoolForGood) {
    // Edge 0 rejects (9, 5) and is the only edge offered.
    const std::vector<Point> polygon = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 8}};
    const Step s = step_from(9, polygon, {{9, 5}}, {0});
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.polygon, polygon);
    EXPECT_EQ(s.pending, (std::vector<Point>{{9, 5}}));
    EXPECT_TRUE(s.edge_pool.empty());
    // Failure doesn't rewind the generator: the one refused edge has used up its four values.
    const uint32_t state = rng_get_state();
    rng_seed(9);
    for (int i = 0; i < 4; ++i) rng_next();
    EXPECT_EQ(rng_get_state(), state);
}

struct Construction {
    std::vector<Point> points;  // as drawn
    std::vector<Point> polygon;
    std::vector<Point> pending;
    uint32_t edge_count = 0;
    SetupStatus setup = SetupStatus::READY;
    // Keeps this default when set-up stops early, so COMPLETE means something only together with
    // setup == READY.
    InsertionResult result = InsertionResult::COMPLETE;
};

// Whether any edge of polygon accepts any of the pending points.
bool some_edge_accepts(const std::vector<Point>& polygon, const std::vector<Point>& pending) {
    for (uint32_t b = 0; b < polygon.size(); ++b) {
        for (uint32_t c = 0; c < pending.size(); ++c) {
            if (accepts(polygon, b, pending, c) != 0) return true;
        }
    }
    return false;
}

Construction construct(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    Construction c;
    ConstructionRun run;
    c.setup = set_up_construction(seed, nedges, xmax, ymax, run);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_NE(c.setup, SetupStatus::OUT_OF_MEMORY);
    if (c.setup != SetupStatus::READY) return c;
    // The drawn points once more, straight from the generator.
    c.points.resize(static_cast<size_t>(nedges));
    // Drawing the points again reseeds the generator. The state is kept here and put back before
    // the insertions, which must carry on from where set-up stopped.
    const uint32_t after_setup = rng_get_state();
    rng_seed(seed);
    rng_next();
    EXPECT_EQ(random_points(c.points.data(), nedges, xmax, ymax), 0);
    rng_set_state(after_setup);
    c.result = insert_all_points(run.edge_pool.data(), run.edge_count, run.remaining,
                                 run.points.data(), run.vertex_count, run.polygon.data());
    // The pool may shrink as edges are refused, but it can't list more edges than the polygon has.
    EXPECT_LE(run.edge_count, run.vertex_count);
    // The run's buffers keep their full size, so only the leading part given by each count is
    // copied.
    c.polygon.assign(run.polygon.begin(), run.polygon.begin() + run.vertex_count);
    c.pending.assign(run.points.begin(), run.points.begin() + run.remaining);
    c.edge_count = run.edge_count;
    return c;
}

TEST(Insertion, EveryPolygonIsSimpleClockwiseAndComplete) {
    struct Grid {
        int32_t xmax, ymax, max_points, seeds;
    };
    const Grid grids[] = {{3, 3, 9, 300},     {4, 4, 16, 300},      {5, 5, 25, 300},
                          {6, 6, 36, 300},    {8, 8, 64, 300},      {16, 16, 120, 300},
                          {64, 64, 150, 200}, {256, 256, 150, 200}, {256, 256, 300, 10}};
    int converged = 0;
    int nonconverged = 0;
    for (const Grid& g : grids) {
        for (int32_t s = 0; s < g.seeds; ++s) {
            const uint32_t seed =
                static_cast<uint32_t>(s) * 2654435761u + static_cast<uint32_t>(g.xmax);
            rng_seed(seed);
            // Remainders from 0 to 6 on the 3x3 grid give 3 to 9 points, up to a full grid. This
            // draw doesn't disturb the construction, which seeds the generator anew.
            const int32_t nedges = 3 + rng_next() % (g.max_points - 2);
            SCOPED_TRACE(::testing::Message()
                         << g.xmax << "x" << g.ymax << " seed " << seed << " nedges " << nedges);
            const Construction c = construct(seed, nedges, g.xmax, g.ymax);
            // Without a hull the polygon is empty, and the checks below read its vertex 0.
            if (c.setup == SetupStatus::ON_ONE_LINE) continue;
            ASSERT_NE(c.result, InsertionResult::OUT_OF_MEMORY);
            ASSERT_EQ(c.polygon.size() + c.pending.size(), static_cast<size_t>(nedges));
            ASSERT_EQ(testing::simplicity_fault(c.polygon), "");
            // Clockwise order gives a negative area: SQUARE, which goes up before it goes right,
            // comes to -200.
            ASSERT_LT(testing::doubled_area(c.polygon), 0);
            int32_t lowest = c.polygon[0].y;
            for (const Point& p : c.points) lowest = std::min(lowest, p.y);
            // Vertex 0 never moves, since a point taken by the closing edge is appended instead of
            // being put in front.
            ASSERT_EQ(c.polygon[0].y, lowest);
            // Every point is used exactly once: as a vertex or still pending.
            std::vector<Point> all = c.polygon;
            all.insert(all.end(), c.pending.begin(), c.pending.end());
            std::vector<Point> drawn = c.points;
            auto less = [](const Point& a, const Point& b) {
                return std::pair(a.x, a.y) < std::pair(b.x, b.y);
            };
            std::sort(all.begin(), all.end(), less);
            std::sort(drawn.begin(), drawn.end(), less);
            ASSERT_EQ(all, drawn);
            if (c.result == InsertionResult::COMPLETE) {
                ++converged;
                ASSERT_TRUE(c.pending.empty());
            } else {
                ++nonconverged;
                // Giving up is allowed only once every edge in the pool has been used up.
                ASSERT_EQ(c.edge_count, 0u);
                ASSERT_FALSE(c.pending.empty());
                // Points left over stay strictly inside the partial polygon.
                for (const Point& q : c.pending)
                    ASSERT_EQ(testing::point_location(c.polygon, q), 1);
                ASSERT_FALSE(some_edge_accepts(c.polygon, c.pending));
            }
        }
    }
    // Lower limits on both outcomes, out of at most 2210 constructions, so that neither branch
    // above can pass by hardly being run.
    EXPECT_GT(converged, 500);
    EXPECT_GT(nonconverged, 20);
}

// A dry edge pool is final: no edge of the partial polygon accepts any point
// left over, so a pool filled again with all of them would take none. An
// insertion only cuts a triangle off the polygon and a pending point only
// turns into a vertex, so an edge that refused every pending point once
// refuses them for good. Every small grid at every vertex count, where the
// points crowd onto the lines of edges.
TEST(Insertion, NoEdgeOfAPartialPolygonAcceptsALeftoverPoint) {
    int nonconverged = 0;
    for (int32_t xmax = 2; xmax <= 8; ++xmax) {
        for (int32_t ymax = 2; ymax <= 8; ++ymax) {
            for (int32_t nedges = 3; nedges <= xmax * ymax; ++nedges) {
                for (uint32_t k = 0; k < 6; ++k) {
                    // ymax stays below 31, so xmax * 31 + ymax differs for each grid: 2x8 gives 70
                    // and 3x2 gives 95.
                    const uint32_t seed = k * 2654435761u + static_cast<uint32_t>(nedges * 7919) +
                                          static_cast<uint32_t>(xmax * 31 + ymax);
                    const Construction c = construct(seed, nedges, xmax, ymax);
                    // This also passes over points on one line, whose result is still the default.
                    if (c.result != InsertionResult::NONCONVERGENCE) continue;
                    ++nonconverged;
                    ASSERT_FALSE(some_edge_accepts(c.polygon, c.pending))
                        << xmax << "x" << ymax << " seed " << seed << " nedges " << nedges;
                }
            }
        }
    }
    EXPECT_GT(nonconverged, 20);
}

}  // namespace
}  // namespace gridpoly
