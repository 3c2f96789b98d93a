/*
 * Turns a point set into a simple polygon by a convex hull followed by insertion of the points
 * left inside it. The hull fills the front of polygon and lowers remaining to the pending points;
 * the insertion carries on from those same arrays and counts, so the hull must run first.
 */
#include "construction/holes/hole_ring.h"

#include <new>

#include "construction/core/random_source.h"
#include "construction/setup/convex_hull.h"
#include "construction/triangulated_insertion.h"

namespace gridpoly {

RingResult build_ring(std::vector<Point>& points, std::vector<Point>& ring,
                      std::vector<Point>& leftover, const std::atomic<bool>* cancel) {
    const auto count = static_cast<uint32_t>(points.size());
    if (all_on_one_line(points.data(), count)) return RingResult::ON_ONE_LINE;
    std::vector<Point> polygon;
    std::vector<uint32_t> edge_pool;
    try {
        // No ring can have more vertices than there are points, so count entries suffice
        // throughout.
        polygon.assign(count, Point{0, 0});
        edge_pool.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return RingResult::OUT_OF_MEMORY;
    }
    uint32_t remaining = count;
    uint32_t vertex_count = convex_hull(points.data(), remaining, polygon.data(), cancel);
    if (vertex_count == 0) return RingResult::CANCELLED;
    // A closed polygon has as many edges as vertices, so the pool starts with one entry per hull
    // edge.
    uint32_t edge_count = vertex_count;
    pool_fill(edge_pool.data(), edge_count);
    const InsertionResult inserted =
        triangulated_insert_all_points(edge_pool.data(), edge_count, remaining, points.data(),
                                       vertex_count, polygon.data(), nullptr, cancel);
    if (inserted == InsertionResult::OUT_OF_MEMORY) return RingResult::OUT_OF_MEMORY;
    if (inserted == InsertionResult::CANCELLED) return RingResult::CANCELLED;
    try {
        // Reached after NONCONVERGENCE too: the partial polygon and the points still pending are
        // both handed over.
        ring.assign(polygon.begin(), polygon.begin() + vertex_count);
        leftover.assign(points.begin(), points.begin() + remaining);
    } catch (const std::bad_alloc&) {
        return RingResult::OUT_OF_MEMORY;
    }
    return inserted == InsertionResult::COMPLETE ? RingResult::COMPLETE
                                                 : RingResult::NONCONVERGENCE;
}

}  // namespace gridpoly
