#include "construction/search/accepted_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/mesh/pocket_fill.h"
#include "support/mesh_check.h"
#include "support/seeded_meshes.h"

namespace gridpoly {
namespace {

// The search of edge a run whole, and run in slices of `slice` triangles
// from a first call with budget 0: the accepted pending vertices, sorted.
std::vector<uint32_t> search_whole(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a) {
    start_accepted_search(search, shape, a);
    EXPECT_TRUE(continue_accepted_search(search, shape, a, SIZE_MAX));
    std::vector<uint32_t> found = search.accepted;
    for (uint32_t& j : found) j = shape.pending_vertex[j];
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<uint32_t> search_in_slices(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a,
                                       size_t slice) {
    start_accepted_search(search, shape, a);
    EXPECT_FALSE(continue_accepted_search(search, shape, a, 0));
    size_t budget = slice;
    while (!continue_accepted_search(search, shape, a, budget)) budget += slice;
    std::vector<uint32_t> found = search.accepted;
    for (uint32_t& j : found) j = shape.pending_vertex[j];
    std::sort(found.begin(), found.end());
    return found;
}

// Compares, on one state, every edge's search (whole and in slices of 1 and
// 3 triangles) and trace_strip for every pending point with can_insert.
void expect_state_agrees(AcceptedSearch& search, const PolygonMesh& shape,
                         const std::vector<testing::EdgeAndPoint>& want_pairs) {
    const std::vector<uint32_t> pending = testing::pending_ids(shape);
    std::vector<StripStep> strip;
    for (const uint32_t a : testing::polygon_ids(shape)) {
        std::vector<uint32_t> want;
        for (const testing::EdgeAndPoint& pair : want_pairs) {
            if (pair.a == a) want.push_back(pair.p);
        }
        std::sort(want.begin(), want.end());
        SCOPED_TRACE("edge from vertex " + std::to_string(a));
        ASSERT_EQ(search_whole(search, shape, a), want);
        ASSERT_EQ(search_in_slices(search, shape, a, 1), want);
        ASSERT_EQ(search_in_slices(search, shape, a, 3), want);
        for (const uint32_t p : pending) {
            const bool accepted = std::binary_search(want.begin(), want.end(), p);
            ASSERT_EQ(trace_strip(shape, a, p, strip), accepted) << "pending vertex " << p;
            // Cut short, the trace answers only when its strip fits.
            const size_t full_length = strip.size();
            std::vector<StripStep> short_strip;
            const StripOutcome bounded = trace_strip_within(shape, a, p, short_strip, 2);
            const StripOutcome full = accepted ? StripOutcome::ACCEPTED : StripOutcome::REJECTED;
            ASSERT_EQ(bounded, full_length > 2 ? StripOutcome::UNDECIDED : full)
                << "pending vertex " << p;
            // Going round the fans that the searches remembered, the same answer.
            ASSERT_EQ(trace_strip_within(shape, a, p, short_strip, SIZE_MAX, &search.fans), full)
                << "pending vertex " << p << " round remembered fans";
            if (accepted) {
                ASSERT_EQ(corner_at(shape.mesh, strip.back().triangle,
                                    previous_corner(strip.back().entry)),
                          p);
            }
        }
    }
}

// For edge A-B exactly the pending points that can_insert accepts, on every
// state of whole constructions: after each insertion of a randomly chosen
// accepted point the comparison runs again on every edge.
TEST(AcceptedPoints, ExactlyWhatCanInsertAccepts) {
    const testing::GridRow rows[] = {
        {"3x3", 3, 3, 9, 100},
        {"4x4", 4, 4, 16, 100},
        {"5x7", 5, 7, 35, 80},
        {"8x8", 8, 8, 64, 60},
        {"16x16", 16, 16, 100, 30},
        {"300x3", 300, 3, 80, 20},
        {"256x256", 256, 256, 100, 40},
        {"Wide", 1048576, 1000, 60, 20},
        // A few lines thick, where the search leaves out windows between them.
        {"3x300", 3, 300, 80, 20},
        {"200x4", 200, 4, 80, 20},
        {"5x200", 5, 200, 80, 20},
        {"4000x3", 4000, 3, 120, 6},
    };
    testing::for_each_seeded_mesh(rows, 5, [](PolygonMesh& shape, uint32_t seed, int32_t) {
        AcceptedSearch search;
        prepare_accepted_search(search, shape);
        PocketScratch scratch;
        uint32_t pick = seed;
        for (;;) {
            const std::vector<testing::EdgeAndPoint> pairs = testing::accepted_by_can_insert(shape);
            expect_state_agrees(search, shape, pairs);
            if (::testing::Test::HasFatalFailure() || pairs.empty()) break;
            const testing::EdgeAndPoint& chosen = pairs[rng_step(pick) % pairs.size()];
            insert_into_edge(shape, chosen.a, chosen.p, scratch);
            forget_changed_triangles(search, scratch);
        }
    });
}

// The pending vertices that edge a -> next accepts, each found by tracing
// its own strip (which the test above holds to can_insert), sorted.
std::vector<uint32_t> accepted_by_strips(const PolygonMesh& shape, uint32_t a) {
    std::vector<StripStep> strip;
    std::vector<uint32_t> want;
    for (const uint32_t p : testing::pending_ids(shape)) {
        if (trace_strip(shape, a, p, strip)) want.push_back(p);
    }
    // Pending vertices are numbered along the mesh's curve, not in order.
    std::sort(want.begin(), want.end());
    return want;
}

// Grids a few lines thick with a few hundred points, where long polygon
// edges cross one band between two lines and the searches go round fans of
// dozens of triangles along a line (their apexes outdone) before they reach
// a point beyond; such fans are too long on the grids above. On every state
// of a construction the two longest edges are searched, then random edges
// until one accepts a point, which it takes; the grid lines lose each point
// taken, as in a run.
TEST(AcceptedPoints, LongFansOfThinGridsLeadWhereCanInsertAccepts) {
    const testing::GridRow rows[] = {
        {"2000x5", 2000, 5, 600, 4},
        {"5x2000", 5, 2000, 600, 4},
        {"3000x10", 3000, 10, 600, 3},
    };
    testing::for_each_seeded_mesh(rows, 71, [](PolygonMesh& shape, uint32_t seed, int32_t) {
        AcceptedSearch search;
        prepare_accepted_search(search, shape);
        PocketScratch scratch;
        uint32_t pick = seed;
        while (!testing::pending_ids(shape).empty()) {
            const std::vector<uint32_t> ring = testing::polygon_ids(shape);
            const auto n = static_cast<uint32_t>(ring.size());
            // The ring positions of the two longest edges.
            uint32_t longest[2] = {0, 0};
            int64_t length[2] = {-1, -1};
            for (uint32_t b = 0; b < n; ++b) {
                const Point& u = shape.vertex[ring[b]];
                const Point& v = shape.vertex[ring[(b + 1) % n]];
                const int64_t dx = int64_t{u.x} - v.x, dy = int64_t{u.y} - v.y;
                const int64_t squared = dx * dx + dy * dy;
                if (squared > length[0]) {
                    longest[1] = longest[0];
                    length[1] = length[0];
                    longest[0] = b;
                    length[0] = squared;
                } else if (squared > length[1]) {
                    longest[1] = b;
                    length[1] = squared;
                }
            }
            for (const uint32_t b : longest) {
                SCOPED_TRACE("edge from vertex " + std::to_string(ring[b]));
                ASSERT_EQ(search_whole(search, shape, ring[b]), accepted_by_strips(shape, ring[b]));
            }
            // Random edges until one accepts a point, which it takes (vertex 0,
            // of the hull, stands for none).
            uint32_t p = 0;
            for (uint32_t tries = 0; p == 0 && tries < n; ++tries) {
                const uint32_t b = rng_step(pick) % n;
                SCOPED_TRACE("edge from vertex " + std::to_string(ring[b]));
                const std::vector<uint32_t> found = search_whole(search, shape, ring[b]);
                ASSERT_EQ(found, accepted_by_strips(shape, ring[b]));
                if (found.empty()) continue;
                p = found[rng_step(pick) % found.size()];
                insert_into_edge(shape, ring[b], p, scratch);
            }
            if (p == 0) break;
            forget_changed_triangles(search, scratch);
            remove_pending_point(search.lines, shape.vertex[p]);
        }
    });
}

}  // namespace
}  // namespace gridpoly
