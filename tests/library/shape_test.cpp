/*
 * Checks shapes, which are one or more outer rings with holes, against brute-force geometry and
 * against the single-polygon builder. The helpers return an empty string for a good shape and
 * otherwise the first fault found, so a failed comparison prints its reason. The tests go from
 * valid geometry and honest outcomes to batches, which must equal single builds seed by seed, and
 * then to cancellation through an atomic flag that the request points to. Range messages and the
 * search for collinear corners close the file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "construction/core/predicates.h"
#include "gridpoly/gridpoly.h"
#include "support/polygon_check.h"

namespace gridpoly {
namespace {

// Empty when the two rings share no point: no edge of one meets an edge of
// the other (brute force, every pair).
std::string rings_touch(const std::vector<Point>& a, const std::vector<Point>& b) {
    // The modulo closes both rings, joining the last vertex to the first. The work grows with the
    // product of the two lengths, which is acceptable for the ring sizes tested here.
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            if (segments_meet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) {
                return "edge " + std::to_string(i) + " meets edge " + std::to_string(j);
            }
        }
    }
    return {};
}

// Empty when the shape is what it claims: every ring simple and oriented,
// each hole strictly inside its outer ring, no two rings sharing a point, no
// point on the grid twice, every point on the grid.
std::string shape_fault(const Shape& shape) {
    // One set serves the whole shape, so a point used by two different rings is found as well as
    // one repeated within a ring.
    std::set<std::pair<int32_t, int32_t>> seen;
    // Pointers into shape, not copies; they hold because shape is not changed during the call.
    std::vector<const std::vector<Point>*> rings;
    for (const ShapePart& part : shape.parts) {
        if (testing::simplicity_fault(part.shell) != "") return "outer ring not simple";
        // The sign of the area tells the direction only for a ring that does not cross itself,
        // hence the order of these checks. Outer rings must be positive and holes negative, so a
        // ring of zero area fails either way.
        if (testing::doubled_area(part.shell) <= 0) return "outer ring clockwise";
        rings.push_back(&part.shell);
        for (const auto& hole : part.holes) {
            if (hole.size() < 3) return "a hole of fewer than 3 vertices";
            if (testing::simplicity_fault(hole) != "") return "hole not simple";
            if (testing::doubled_area(hole) >= 0) return "hole counter-clockwise";
            // One vertex is enough: once the pairwise check below shows that no rings meet, a hole
            // with one vertex inside lies inside as a whole.
            if (testing::point_location(part.shell, hole.front()) != 1) return "hole outside";
            rings.push_back(&hole);
        }
    }
    for (const auto* ring : rings) {
        for (const Point& p : *ring) {
            if (p.x < 0 || p.y < 0 || p.x >= shape.xmax || p.y >= shape.ymax) return "off grid";
            if (!seen.insert({p.x, p.y}).second) return "a point twice";
        }
    }
    for (size_t i = 0; i < rings.size(); ++i) {
        // Starting at i + 1 takes each pair once, whether the two rings are holes, outer rings or
        // one of each.
        for (size_t j = i + 1; j < rings.size(); ++j) {
            const std::string touch = rings_touch(*rings[i], *rings[j]);
            if (!touch.empty())
                return "rings " + std::to_string(i) + ", " + std::to_string(j) + ": " + touch;
        }
    }
    // Parts apart: no outer ring inside another's.
    for (size_t a = 0; a < shape.parts.size(); ++a) {
        // Both orders of a pair are tried, since a inside b and b inside a are different faults.
        // The rings are known not to touch by now, so the first vertex of b speaks for its whole
        // ring.
        for (size_t b = 0; b < shape.parts.size(); ++b) {
            if (a != b &&
                testing::point_location(shape.parts[a].shell, shape.parts[b].shell.front()) != -1) {
                return "parts overlap";
            }
        }
    }
    return {};
}

// nedges counts the outer vertices of all parts together, while holes is counted per part. Zero
// for parts, low or high leaves that choice unset; parts 0 builds a single part. The cancel flag
// keeps its default.
ShapeRequest request(uint32_t seed, int32_t nedges, int32_t side, int32_t holes, int32_t parts = 0,
                     int32_t low = 0, int32_t high = 0) {
    ShapeRequest r;
    r.seed = seed;
    r.nedges = nedges;
    r.grid = Grid{side, side};
    r.holes = holes;
    r.parts = parts;
    r.hole_low = low;
    r.hole_high = high;
    return r;
}

TEST(Shape, OuterRingIsThePolygonOfTheSameSeed) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const Polygon polygon = build_polygon(seed, 40, 64, 64);
        for (const int32_t holes : {0, 3}) {
            const Shape shape = build_shape(request(seed, 40, 64, holes));
            ASSERT_EQ(shape.parts.size(), 1u);
            // The ring is compared with 0 and with 3 holes, so asking for holes must not change
            // the outer ring of a seed.
            ASSERT_EQ(shape.parts[0].shell, polygon.vertices) << seed;
            if (holes == 0) {
                EXPECT_EQ(shape.outcome, polygon.outcome);
                EXPECT_EQ(shape.leftover, polygon.leftover);
                // Without holes the text formats are the polygon's.
                EXPECT_EQ(wkt_text(shape), wkt_text(polygon));
            }
        }
    }
}

TEST(Shape, EveryShapeIsValidAndCompleteOrSaysWhatIsMissing) {
    struct Case {
        // The columns are in this order. The row 40, 128, 2, 4 asks for 40 outer vertices spread
        // over 4 parts with 2 holes in each, so 8 holes in all.
        int32_t nedges, side, holes, parts, low, high;
        uint32_t seeds;
    };
    const Case cases[] = {
        {60, 256, 6, 0, 0, 0, 200}, {300, 1024, 8, 0, 0, 0, 60}, {30, 64, 4, 0, 3, 12, 200},
        {40, 128, 2, 4, 0, 0, 150}, {12, 8, 3, 0, 0, 0, 200},    {50, 16, 2, 0, 0, 0, 200},
        {90, 200, 1, 9, 5, 5, 60},  {20, 1000, 4, 0, 0, 0, 100}, {6, 4000, 2, 0, 40, 400, 50},
    };
    for (const Case& c : cases) {
        uint32_t full = 0;
        for (uint32_t seed = 0; seed < c.seeds; ++seed) {
            SCOPED_TRACE(std::to_string(c.nedges) + " on " + std::to_string(c.side) + " -H " +
                         std::to_string(c.holes) + " -m " + std::to_string(c.parts) + " seed " +
                         std::to_string(seed));
            const Shape shape =
                build_shape(request(seed, c.nedges, c.side, c.holes, c.parts, c.low, c.high));
            // Such a seed has no ring to check. It still counts in c.seeds, and so against the
            // share of full shapes required below.
            if (shape.outcome == Outcome::ON_ONE_LINE) continue;
            ASSERT_TRUE(shape.outcome == Outcome::COMPLETE ||
                        shape.outcome == Outcome::NONCONVERGENCE);
            ASSERT_EQ(shape_fault(shape), "");
            ASSERT_EQ(shape.parts.size(), static_cast<size_t>(std::max(c.parts, 1)));
            size_t holes = 0, shell = 0;
            for (const ShapePart& part : shape.parts) {
                holes += part.holes.size();
                shell += part.shell.size();
                for (const auto& hole : part.holes) {
                    if (c.low != 0) {
                        EXPECT_LE(hole.size(), static_cast<size_t>(c.high));
                    }
                    // The lower bound holds only when no hole is counted as partial; the upper
                    // bound above holds regardless.
                    if (c.low != 0 && shape.holes_partial == 0) {
                        EXPECT_GE(hole.size(), static_cast<size_t>(c.low));
                    }
                }
            }
            EXPECT_EQ(holes, shape.holes_made);
            // Recounts from the rings what was asked for, without relying on the reported outcome.
            const bool as_asked = shell == static_cast<size_t>(c.nedges) &&
                                  holes == static_cast<size_t>(c.holes * std::max(c.parts, 1)) &&
                                  shape.holes_partial == 0;
            // An equality, so it fails both when a short shape is called complete and when a full
            // one is not.
            EXPECT_EQ(shape.outcome == Outcome::COMPLETE, as_asked);
            full += as_asked ? 1 : 0;
        }
        // Roomy grids give most shapes in full; the 8 x 8 grid has no room.
        if (c.side >= 64) {
            // For 60 seeds at least 31 shapes must be full.
            EXPECT_GT(full, c.seeds / 2);
        }
    }
}

TEST(Shape, HoleSizesRangeFromTrianglesToLargeRings) {
    std::set<size_t> sizes;
    for (uint32_t seed = 0; seed < 100; ++seed) {
        const Shape shape = build_shape(request(seed, 300, 1024, 8));
        for (const auto& hole : shape.parts[0].holes) sizes.insert(hole.size());
    }
    // The set is ordered, so its first element is the smallest hole and its last the largest.
    EXPECT_EQ(*sizes.begin(), 3u);
    EXPECT_GT(*sizes.rbegin(), 50u);
}

// Every ring, the leftover and the request's facts.
bool same(const Shape& a, const Shape& b) {
    // The number of parts is compared here, before the loop below indexes both lists with the same
    // k.
    if (a.outcome != b.outcome || a.seed != b.seed || a.nedges != b.nedges || a.xmax != b.xmax ||
        a.ymax != b.ymax || a.holes != b.holes || a.parts_asked != b.parts_asked ||
        a.holes_made != b.holes_made || a.holes_partial != b.holes_partial ||
        a.leftover != b.leftover || a.parts.size() != b.parts.size()) {
        return false;
    }
    for (size_t k = 0; k < a.parts.size(); ++k) {
        if (a.parts[k].shell != b.parts[k].shell || a.parts[k].holes != b.parts[k].holes) {
            return false;
        }
    }
    return true;
}

TEST(Shape, BatchesOnThreadsGiveTheShapesOfSingleBuilds) {
    ShapeBatchRequest batch;
    batch.first = request(4000000000u, 50, 300, 3, 2);
    batch.count = 40;
    batch.threads = 4;
    const std::vector<Shape> shapes = build_shape_batch(batch);
    ASSERT_EQ(shapes.size(), 40u);
    for (uint32_t k = 0; k < 40; ++k) {
        // Shape k of a batch has the first seed plus k, whichever thread built it.
        const Shape one = build_shape(request(4000000000u + k, 50, 300, 3, 2));
        EXPECT_EQ(wkt_text(shapes[k]), wkt_text(one));
        EXPECT_EQ(shapes[k].seed, 4000000000u + k);
    }
    // A cancel flag that is never set changes nothing.
    const std::atomic<bool> never{false};
    // The request holds only a pointer, so the flag must outlive every build that uses it.
    batch.first.cancel = &never;
    const std::vector<Shape> unstopped = build_shape_batch(batch);
    ASSERT_EQ(unstopped.size(), 40u);
    for (uint32_t k = 0; k < 40; ++k) EXPECT_TRUE(same(unstopped[k], shapes[k])) << k;
    batch.first.cancel = nullptr;
    // Each seed now brings its own vertex count and the 50 in batch.first is not used. The default
    // is per part, hence the factor 2 for two parts.
    batch.default_nedges_per_seed = true;
    batch.count = 5;
    const std::vector<Shape> drawn = build_shape_batch(batch);
    for (uint32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(drawn[k].nedges, default_nedges(4000000000u + k) * 2);
    }
}

// A shape that the cancel flag stopped: the request's facts and nothing else.
void expect_cancelled(const Shape& shape, const ShapeRequest& request) {
    // Rings finished before the stop are not handed out. The request's numbers come back as asked,
    // so parts_asked stays 0 when no number of parts was given.
    EXPECT_EQ(shape.outcome, Outcome::CANCELLED);
    EXPECT_EQ(shape.seed, request.seed);
    EXPECT_EQ(shape.nedges, request.nedges);
    EXPECT_EQ(shape.xmax, request.grid.xmax);
    EXPECT_EQ(shape.ymax, request.grid.ymax);
    EXPECT_EQ(shape.holes, request.holes);
    EXPECT_EQ(shape.parts_asked, request.parts);
    EXPECT_EQ(shape.holes_made, 0u);
    EXPECT_TRUE(shape.parts.empty());
    EXPECT_TRUE(shape.leftover.empty());
}

TEST(Shape, ANeverSetCancelFlagChangesNothing) {
    const std::atomic<bool> never{false};
    // r is a copy, so the plain shape can be built first and the flag added afterwards. The rows
    // cover many holes, several parts, bounded hole sizes and a crowded grid.
    for (ShapeRequest r : {request(7, 300, 1024, 8), request(8, 90, 200, 1, 9, 5, 5),
                           request(9, 30, 64, 4, 0, 3, 12), request(10, 12, 8, 3)}) {
        const Shape plain = build_shape(r);
        r.cancel = &never;
        EXPECT_TRUE(same(build_shape(r), plain)) << r.seed;
    }
}

TEST(Shape, ACancelFlagSetBeforehandBuildsNothingButARangeFaultStillShows) {
    const std::atomic<bool> set{true};
    for (ShapeRequest r : {request(7, 300, 1024, 8), request(8, 90, 200, 1, 9, 5, 5)}) {
        r.cancel = &set;
        expect_cancelled(build_shape(r), r);
    }
    // Two vertices are below the minimum of three; the range check has to win over a flag that is
    // already set.
    ShapeRequest fault = request(1, 2, 64, 0);
    fault.cancel = &set;
    EXPECT_EQ(build_shape(fault).outcome, Outcome::OUT_OF_RANGE);
    // Every seed of a batch, each with its own default count.
    ShapeBatchRequest batch;
    // The seeds wrap during this batch: 4294967200 + 96 is 2^32, so shape 96 has seed 0 and the
    // last one seed 103. The nedges of 0 is replaced by each seed's default.
    batch.first = request(4294967200u, 0, 300, 2, 3);
    batch.first.cancel = &set;
    batch.count = 200;
    batch.threads = 4;
    batch.default_nedges_per_seed = true;
    const std::vector<Shape> shapes = build_shape_batch(batch);
    ASSERT_EQ(shapes.size(), 200u);
    for (uint32_t k = 0; k < 200; ++k) {
        ShapeRequest one = batch.first;
        // Unsigned addition wraps in the same way as the batch's seeds.
        one.seed += k;
        one.nedges = default_nedges(one.seed) * 3;
        expect_cancelled(shapes[k], one);
    }
}

// A flag set while a shape is built stops it where it is: in a long outer
// ring, in one long hole's ring (each of its draws takes a second or two),
// among many holes. Half a second is generous for a stop at the next edge
// tried (a few milliseconds); a ring that read the flag only between its
// draws would take longer.
TEST(Shape, ACancelFlagSetDuringABuildStopsItsRings) {
    struct Row {
        ShapeRequest request;
        // Each delay must be shorter than its build takes: a shape finished before the flag is set
        // comes back complete and fails expect_cancelled.
        std::vector<int> delays_ms;
    };
    const Row rows[] = {
        {request(17, 100000, 4096, 4), {0, 5, 60, 400}},
        {request(17, 20, 4096, 1, 0, 100000, 100000), {0, 5, 60, 400}},
        {request(17, 3000, 8192, 2000, 0, 50, 200), {5, 60}},
    };
    for (const Row& row : rows) {
        for (const int delay_ms : row.delays_ms) {
            SCOPED_TRACE(::testing::Message()
                         << row.request.nedges << " vertices, " << row.request.holes
                         << " holes, after " << delay_ms << " ms");
            std::atomic<bool> cancel{false};
            ShapeRequest r = row.request;
            r.cancel = &cancel;
            // launch::async is needed, because a deferred call would run only inside get(), after
            // the flag was set. The lambda refers to r, and r to cancel; both live until get() has
            // returned.
            std::future<Shape> built =
                std::async(std::launch::async, [&r] { return build_shape(r); });
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
            // Taken just before the flag is set, so the time measured covers the whole stop,
            // including the return of the result.
            const auto set_at = std::chrono::steady_clock::now();
            cancel.store(true);
            const Shape shape = built.get();
            EXPECT_LT(std::chrono::steady_clock::now() - set_at, std::chrono::milliseconds(500));
            expect_cancelled(shape, r);
        }
    }
}

// A batch cancelled half-way: the shapes built are the seeds' own, the others
// cancelled, and the call returns without building them.
TEST(Shape, BatchesCancelledOnTheWayKeepWhatTheyBuilt) {
    std::atomic<bool> cancel{false};
    ShapeBatchRequest batch;
    batch.first = request(500, 3000, 4096, 3);
    batch.first.cancel = &cancel;
    batch.count = 4000;
    batch.threads = 3;
    std::future<std::vector<Shape>> built =
        std::async(std::launch::async, [&batch] { return build_shape_batch(batch); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel.store(true);
    const std::vector<Shape> shapes = built.get();
    // Cancelled seeds keep their places, so index k still belongs to the first seed plus k.
    ASSERT_EQ(shapes.size(), 4000u);
    uint32_t built_count = 0;
    for (uint32_t k = 0; k < shapes.size(); ++k) {
        ShapeRequest one = batch.first;
        one.seed += k;
        if (shapes[k].outcome == Outcome::CANCELLED) {
            expect_cancelled(shapes[k], one);
            continue;
        }
        ++built_count;
        // Only every sixteenth index is built again, which keeps the comparison short.
        if (k % 16 == 0) {
            // The flag is still set, so a rebuild that kept it would be cancelled too.
            one.cancel = nullptr;
            EXPECT_TRUE(same(shapes[k], build_shape(one))) << k;
        }
    }
    // At least one seed must have been stopped; how many were built depends on the machine.
    EXPECT_LT(built_count, 4000u);
}

TEST(Shape, RequestsOutOfRangeAreNamedAndBuildNothing) {
    struct Row {
        ShapeRequest request;
        std::string message;
    };
    // In the row with 3 parts, 961 is 31 x 31, the cells of one sub-grid, and 8 vertices cannot
    // give three parts 3 each.
    const Row rows[] = {
        {request(1, 30, 64, -1), "holes is -1, must be from 0 to 100000"},
        {request(1, 30, 64, 100001), "holes is 100001, must be from 0 to 100000"},
        {request(1, 30, 64, 2, 0, 2, 5),
         "hole sizes are 2 to 5, must be from 3 to 1048576, the first at most the second"},
        {request(1, 30, 64, 2, 0, 6, 5),
         "hole sizes are 6 to 5, must be from 3 to 1048576, the first at most the second"},
        {request(1, 30, 64, 0, 4097), "parts is 4097, must be from 0 to 4096"},
        {request(1, 30, 7, 0, 9),
         "9 parts need sub-grids of at least 2 x 2, and the 7 x 7 "
         "grid gives 1 x 1"},
        {request(1, 8, 64, 0, 3),
         "nedges is 8, must be from 3 to 961 per part for 3 parts of "
         "31 x 31"},
        {request(1, 2, 64, 0), "nedges is 2, must be at least 3"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shape_range_message(row.request), row.message);
        const Shape shape = build_shape(row.request);
        EXPECT_EQ(shape.outcome, Outcome::OUT_OF_RANGE);
        EXPECT_TRUE(shape.parts.empty());
        // The request alone decides the kind of empty geometry: any number of parts other than 0
        // gives a MULTIPOLYGON.
        EXPECT_EQ(wkt_text(shape),
                  row.request.parts != 0 ? "MULTIPOLYGON EMPTY\n" : "POLYGON EMPTY\n");
    }
    // Nine vertices are the least for three parts, 3 for each, so the message is empty.
    EXPECT_EQ(shape_range_message(request(1, 9, 64, 0, 3)), "");
}

TEST(Shape, CollinearCornersAreFound) {
    Shape shape;
    shape.parts.push_back(ShapePart{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {}});
    EXPECT_EQ(has_collinear_corner(shape), 0);
    // (1,2) lies between (1,1) and (1,3) on the line x = 1, so this hole has a straight corner
    // although the outer square has none.
    shape.parts[0].holes.push_back({{1, 1}, {1, 2}, {1, 3}, {3, 1}});
    EXPECT_EQ(has_collinear_corner(shape), 1);
    // The hole becomes a plain triangle, so the next answer can come only from the second part,
    // where (7,0) lies between (5,0) and (9,0). This shows that holes and later outer rings are
    // both searched.
    shape.parts[0].holes[0] = {{1, 1}, {1, 3}, {3, 1}};
    shape.parts.push_back(ShapePart{{{5, 0}, {7, 0}, {9, 0}, {9, 4}}, {}});
    EXPECT_EQ(has_collinear_corner(shape), 1);
}

}  // namespace
}  // namespace gridpoly
