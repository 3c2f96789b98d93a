/*
 * Readies a ConstructionRun in stages, each able to end it early with its own status: allocation,
 * point draws, line test, hull, edge pool.
 */
#include "construction/setup/construction_setup.h"

#include <new>
#include <stdexcept>

#include "construction/core/random_source.h"
#include "construction/setup/convex_hull.h"

namespace gridpoly {

SetupStatus set_up_construction(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
                                ConstructionRun& run, const std::atomic<bool>* cancel) {
    rng_seed(seed);
    // Dropping this draw would shift every later one, so the same seed would give other points.
    static_cast<void>(rng_next());
    return set_up_construction_from_current_state(nedges, xmax, ymax, run, cancel);
}

SetupStatus set_up_construction_from_current_state(int32_t nedges, int32_t xmax, int32_t ymax,
                                                   ConstructionRun& run,
                                                   const std::atomic<bool>* cancel) {
    const auto count = static_cast<uint32_t>(nedges);
    try {
        run.points.assign(count, Point{0, 0});
        run.polygon.assign(count, Point{0, 0});
        run.edge_pool.assign(count, 0);
    } catch (const std::bad_alloc&) {
        return SetupStatus::OUT_OF_MEMORY;
    } catch (const std::length_error&) {
        // On a 32-bit target (WebAssembly) a count within range can pass
        // what a vector may hold.
        return SetupStatus::OUT_OF_MEMORY;
    }
    // Cleared before the first draw, so that a reused run keeps no counts from its last use when a
    // later stage returns early.
    run.remaining = 0;
    run.vertex_count = 0;
    run.edge_count = 0;
    const int32_t drawn = random_points(run.points.data(), nedges, xmax, ymax, cancel);
    if (drawn == -2) return SetupStatus::CANCELLED;
    if (drawn != 0) return SetupStatus::OUT_OF_MEMORY;
    if (all_on_one_line(run.points.data(), count)) return SetupStatus::ON_ONE_LINE;
    // convex_hull reads this as its input size and lowers it by h: 10 points with 4 on the hull
    // leave 6, moved to the front of points.
    run.remaining = count;
    const uint32_t h = convex_hull(run.points.data(), run.remaining, run.polygon.data(), cancel);
    // Points not all on one line give at least three hull vertices, so 0 can only mean cancelled.
    if (h == 0) return SetupStatus::CANCELLED;
    run.vertex_count = h;
    run.edge_count = h;
    pool_fill(run.edge_pool.data(), h);
    return SetupStatus::READY;
}

}  // namespace gridpoly
