/*
 * Picks up to the wanted number of ears of a ring, corner triangles free of other ring vertices
 * and obstacles, as places for holes. The ring is cut into one arc per hole, and each arc offers
 * its roomiest ear among the first few found from a drawn start. If arcs come up short, a single
 * lap round the ring fills the gaps. Starts come from the shared generator, so the order of draws
 * is part of the result.
 */
#include "construction/holes/hole_sites.h"

#include <algorithm>
#include <vector>

#include "construction/core/cancel_flag.h"
#include "construction/core/predicates.h"
#include "construction/core/random_source.h"
#include "construction/holes/triangle_points.h"

namespace gridpoly {

namespace {

// Uses up two generator values whatever the range, which must not be 0. With r1 = 2, r2 = 5 and
// range 100 it gives 65541 % 100 = 41.
uint32_t draw_below(uint32_t range) {
    const auto r1 = static_cast<uint32_t>(rng_next());
    const auto r2 = static_cast<uint32_t>(rng_next());
    return (r1 * 32768u + r2) % range;
}

bool before(const Point& p, const Point& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

// Whether a point of sorted other than the corners lies in the closed
// counter-clockwise triangle a, b, c.
bool holds_a_point(const std::vector<Point>& sorted, const Point& a, const Point& b,
                   const Point& c) {
    const int32_t x_low = std::min({a.x, b.x, c.x});
    const int32_t x_high = std::max({a.x, b.x, c.x});
    const int32_t y_low = std::min({a.y, b.y, c.y});
    const int32_t y_high = std::max({a.y, b.y, c.y});
    // The sort by x, then y lets the scan start at the box's lower left corner and stop once x
    // passes x_high; y still needs its own test.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), Point{x_low, y_low}, before);
    for (; it != sorted.end() && it->x <= x_high; ++it) {
        const Point& q = *it;
        // The corners are ring vertices and so in sorted themselves; without this skip they would
        // rule out every ear.
        if (q.y < y_low || q.y > y_high || q == a || q == b || q == c) continue;
        // Zero counts as inside, so a point on the triangle's border also rules it out.
        if (orient(a, b, q) >= 0 && orient(b, c, q) >= 0 && orient(c, a, q) >= 0) return true;
    }
    return false;
}

// The site of corner when it is an ear with least_room points inside, not
// all on one line, else false. rows is scratch.
bool ear_at(const Point* ring, uint32_t n, const std::vector<Point>& sorted, uint32_t corner,
            uint64_t least_room, TriangleRows& rows, HoleSite& site) {
    const Point& a = ring[corner == 0 ? n - 1 : corner - 1];
    const Point& b = ring[corner];
    const Point& c = ring[corner + 1 == n ? 0 : corner + 1];
    // Only a strict left turn passes, which also gives holds_a_point the counter-clockwise
    // triangle it needs.
    if (orient(a, b, c) <= 0) return false;
    const uint64_t room = interior_grid_points(a, b, c);
    // The test for 0 matters when least_room is 0.
    if (room < least_room || room == 0) return false;
    if (holds_a_point(sorted, a, b, c)) return false;
    lay_out_rows(a, b, c, rows);
    if (interior_on_one_line(rows)) return false;
    // site is written only on success, so a caller may pass the next free slot directly.
    site = HoleSite{a, b, c, room, corner};
    return true;
}

// The arcs left holes without a site: one lap round the ring from a drawn
// corner takes every ear met that neighbours no site taken, until none is
// missing.
uint32_t fill_from_one_lap(const Point* ring, uint32_t n, const std::vector<Point>& sorted,
                           uint32_t holes, uint64_t least_room, TriangleRows& rows, HoleSite* sites,
                           uint32_t found, const std::atomic<bool>* cancel) {
    std::vector<uint8_t> taken(n, 0);
    for (uint32_t s = 0; s < found; ++s) taken[sites[s].corner] = 1;
    const uint32_t start = draw_below(n);
    for (uint32_t t = 0; t < n && found < holes; ++t) {
        if ((t & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return found;
        const uint32_t corner = static_cast<uint32_t>((uint64_t{start} + t) % n);
        // Ears at adjacent corners share a ring edge and would overlap, so both neighbours must be
        // free.
        if (taken[corner] != 0 || taken[corner == 0 ? n - 1 : corner - 1] != 0 ||
            taken[corner + 1 == n ? 0 : corner + 1] != 0) {
            continue;
        }
        if (!ear_at(ring, n, sorted, corner, least_room, rows, sites[found])) continue;
        taken[corner] = 1;
        ++found;
    }
    return found;
}

}  // namespace

uint32_t choose_hole_sites(const Point* ring, uint32_t n, const Point* obstacles,
                           uint32_t obstacle_count, uint32_t holes, uint64_t least_room,
                           HoleSite* sites, const std::atomic<bool>* cancel) {
    if (holes == 0 || n < 3) return 0;
    std::vector<Point> sorted(ring, ring + n);
    sorted.insert(sorted.end(), obstacles, obstacles + obstacle_count);
    std::sort(sorted.begin(), sorted.end(), before);

    TriangleRows rows;
    const uint32_t offset = draw_below(n);
    uint32_t found = 0;
    for (uint32_t arc = 0; arc < holes; ++arc) {
        if (cancel_requested(cancel)) return found;
        // With n = 10 and 3 holes the arcs are 0 to 2, 3 to 5 and 6 to 9; the 64-bit product
        // cannot overflow.
        const auto begin = static_cast<uint32_t>(uint64_t{arc} * n / holes);
        const auto end = static_cast<uint32_t>((uint64_t{arc} + 1) * n / holes);
        if (end - begin < 2) continue;
        // An arc's last corner is left out, so sites of neighbouring arcs are never adjacent. An
        // arc of one corner has nothing left, and was skipped above before draw_below could get 0.
        const uint32_t length = end - begin - 1;
        const uint32_t start = draw_below(length);
        uint32_t candidates = 0;
        HoleSite best{};
        for (uint32_t t = 0; t < length && candidates < SITE_CANDIDATES; ++t) {
            const uint32_t corner =
                static_cast<uint32_t>((uint64_t{offset} + begin + (start + t) % length) % n);
            HoleSite site{};
            if (!ear_at(ring, n, sorted, corner, least_room, rows, site)) continue;
            ++candidates;
            // On equal room the ear met first stays.
            if (candidates == 1 || site.room > best.room) best = site;
        }
        if (candidates != 0) sites[found++] = best;
    }
    return found == holes
               ? found
               : fill_from_one_lap(ring, n, sorted, holes, least_room, rows, sites, found, cancel);
}

}  // namespace gridpoly
