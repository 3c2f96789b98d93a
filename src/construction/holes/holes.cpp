/*
 * Turns chosen ears of an outer ring into holes, one site after another. Each site gets a vertex
 * count, a table of its triangle's interior points and up to HOLE_DRAWS attempts at a ring. Every
 * random step reads the same generator, so the order of sites and draws decides the result.
 * Failures travel up as flags in HolesBuilt, and the first one ends the loop.
 */
#include "construction/holes/holes.h"

#include <algorithm>
#include <new>

#include "construction/core/cancel_flag.h"
#include "construction/core/random_source.h"
#include "construction/holes/hole_ring.h"
#include "construction/holes/hole_sites.h"
#include "construction/holes/triangle_points.h"

namespace gridpoly {

namespace {

// Needs site.room >= sizes.low, or the unsigned span wraps; the site search is given sizes.low as
// its least room for this. With low 3, most 10 and both values 16384, the span 8 gives 8 * 2^28 >>
// 30 = 2, so k = 5.
uint32_t hole_size(const HoleSite& site, HoleSizes sizes) {
    const uint64_t most = std::min<uint64_t>(sizes.high, site.room);
    const auto r1 = static_cast<uint64_t>(rng_next());
    const auto r2 = static_cast<uint64_t>(rng_next());
    return sizes.low + static_cast<uint32_t>(((most - sizes.low + 1) * r1 * r2) >> 30);
}

// k distinct points drawn inside the triangle laid out in rows, and the ring
// through them.
RingResult draw_ring(const TriangleRows& rows, uint32_t k, std::vector<Point>& points,
                     std::vector<Point>& ring, std::vector<Point>& left,
                     const std::atomic<bool>* cancel) {
    points.assign(k, Point{0, 0});
    // Draws cells of a grid one row high and as wide as the interior count, so each x is a point's
    // number and distinct cells become distinct points.
    const int32_t drawn = random_points(points.data(), static_cast<int32_t>(k),
                                        static_cast<int32_t>(rows.start.back()), 1, cancel);
    if (drawn == -2) return RingResult::CANCELLED;
    if (drawn != 0) return RingResult::OUT_OF_MEMORY;
    for (Point& point : points) {
        // Overwrites the number in place with the point it stands for: with row starts 0, 1, 4,
        // number 2 is the second point of the second row.
        point = interior_point(rows, static_cast<uint64_t>(point.x));
    }
    return build_ring(points, ring, left, cancel);
}

// One hole at site; false, with built saying why, when memory ran out or the
// build was cancelled.
bool build_hole(const HoleSite& site, HoleSizes sizes, TriangleRows& rows,
                std::vector<Point>& points, HolesBuilt& built,
                std::vector<std::vector<Point>>& rings, std::vector<Point>& leftover,
                const std::atomic<bool>* cancel) {
    const uint32_t k = hole_size(site, sizes);
    lay_out_rows(site.a, site.b, site.c, rows);
    std::vector<Point> ring;
    std::vector<Point> left;
    // The count and the rows stay fixed across attempts; only the points are drawn anew.
    for (uint32_t draw = 1; draw <= HOLE_DRAWS; ++draw) {
        const RingResult result = draw_ring(rows, k, points, ring, left, cancel);
        if (result == RingResult::OUT_OF_MEMORY) {
            built.out_of_memory = true;
            return false;
        }
        if (result == RingResult::CANCELLED) {
            built.cancelled = true;
            return false;
        }
        if (result == RingResult::COMPLETE ||
            (result == RingResult::NONCONVERGENCE && draw == HOLE_DRAWS)) {
            if (result == RingResult::NONCONVERGENCE) ++built.partial;
            leftover.insert(leftover.end(), left.begin(), left.end());
            rings.push_back(std::move(ring));
            // Counted after the append, so a throwing push_back leaves made equal to the rings
            // appended.
            ++built.made;
            return true;
        }
    }
    return true;  // on one line at every draw: no hole
}

}  // namespace

HolesBuilt build_holes(const Point* ring, uint32_t n, const Point* obstacles,
                       uint32_t obstacle_count, uint32_t holes, HoleSizes sizes,
                       std::vector<std::vector<Point>>& rings, std::vector<Point>& leftover,
                       const std::atomic<bool>* cancel) {
    HolesBuilt built;
    try {
        std::vector<HoleSite> sites(holes);
        const uint32_t found = choose_hole_sites(ring, n, obstacles, obstacle_count, holes,
                                                 sizes.low, sites.data(), cancel);
        TriangleRows rows;
        std::vector<Point> points;
        for (uint32_t s = 0; s < found; ++s) {
            if (cancel_requested(cancel)) {
                built.cancelled = true;
                return built;
            }
            if (!build_hole(sites[s], sizes, rows, points, built, rings, leftover, cancel)) {
                return built;
            }
        }
        // The sites' search may have stopped early on the flag.
        if (cancel_requested(cancel)) built.cancelled = true;
    } catch (const std::bad_alloc&) {
        built.out_of_memory = true;
    }
    return built;
}

}  // namespace gridpoly
