#include "construction/setup/convex_hull.h"

#include <cstdlib>

#include "construction/core/cancel_flag.h"
#include "construction/core/predicates.h"
#include "construction/setup/convex_hull_for_testing.h"

namespace gridpoly {

namespace {

// Points on the anchor's row to its left stand at 180 degrees. orient alone
// calls them equal to the points on the row to its right (0 degrees).
bool at_straight_angle(const Point& anchor, const Point& p) {
    return p.y == anchor.y && p.x < anchor.x;
}

// Compares the angles of p and q around the anchor: > 0 when q's is larger,
// < 0 when p's is larger, 0 when they lie on one ray.
int32_t compare_angle(const Point& anchor, const Point& p, const Point& q) {
    const bool p_straight = at_straight_angle(anchor, p);
    const bool q_straight = at_straight_angle(anchor, q);
    if (p_straight || q_straight) return (p_straight ? 0 : 1) - (q_straight ? 0 : 1);
    const int32_t turn = orient(anchor, p, q);
    return turn > 0 ? 1 : (turn < 0 ? -1 : 0);
}

// On one ray from the anchor, comparing one axis distance is enough.
int64_t ray_distance(const Point& anchor, const Point& p) {
    return std::llabs(static_cast<int64_t>(p.x) - anchor.x) +
           std::llabs(static_cast<int64_t>(p.y) - anchor.y);
}

// The strict total order of the sort: x ranks above y when x comes later in
// the sorted array, that is x has the smaller angle; on one ray the nearer
// ranks above, except on the smallest angle, where the farther does, so that
// the scan walks both boundary rays outward from the anchor and back.
bool ranks_above(const Point& anchor, const Point& x, const Point& y,
                 const Point& smallest_angle) {
    const int32_t angle = compare_angle(anchor, x, y);
    if (angle != 0) return angle > 0;
    const int64_t dx = ray_distance(anchor, x);
    const int64_t dy = ray_distance(anchor, y);
    if (compare_angle(anchor, x, smallest_angle) == 0) return dx < dy;
    return dx > dy;
}

}  // namespace

void swap_points(Point& a, Point& b) {
    const Point t = a;
    a = b;
    b = t;
}

void copy_point(const Point& source, Point& destination) { destination = source; }

void copy_points(uint32_t count, const Point* source, Point* destination) {
    for (uint32_t i = 0; i < count; ++i) copy_point(source[i], destination[i]);
}

int32_t all_on_one_line(const Point* points, uint32_t count) {
    // The points are distinct, so points[0] and points[1] fix the line.
    for (uint32_t i = 2; i < count; ++i) {
        if (orient(points[0], points[1], points[i]) != 0) return 0;
    }
    return 1;
}

void sift_down(uint32_t k, Point* points, uint32_t last, const Point& smallest_angle) {
    const Point anchor = points[0];
    const Point t = points[k];
    while (k <= last / 2) {
        uint32_t j = 2 * k;
        // The left child is kept only when it ranks strictly above the right.
        if (j < last && !ranks_above(anchor, points[j], points[j + 1], smallest_angle)) ++j;
        if (ranks_above(anchor, t, points[j], smallest_angle)) break;
        points[k] = points[j];
        k = j;
    }
    points[k] = t;
}

void angular_sort(Point* points, uint32_t count, const std::atomic<bool>* cancel) {
    uint32_t m = 0;
    for (uint32_t i = 1; i < count; ++i) {
        if (points[i].y < points[m].y) m = i;
    }
    swap_points(points[0], points[m]);
    const Point anchor = points[0];

    uint32_t smallest = 1;
    for (uint32_t i = 2; i < count; ++i) {
        if (compare_angle(anchor, points[i], points[smallest]) > 0) smallest = i;
    }
    const Point smallest_angle = points[smallest];

    for (uint32_t k = count / 2; k >= 1; --k) {
        if ((k & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return;
        sift_down(k, points, count - 1, smallest_angle);
    }
    for (uint32_t i = count - 1; i >= 2; --i) {
        if ((i & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return;
        swap_points(points[1], points[i]);
        sift_down(1, points, i - 1, smallest_angle);
    }
}

uint32_t convex_hull(Point* points, uint32_t& remaining, Point* polygon,
                     const std::atomic<bool>* cancel) {
    const uint32_t count = remaining;
    angular_sort(points, count, cancel);
    if (cancel_requested(cancel)) return 0;

    uint32_t top = 2;
    for (uint32_t j = 3; j < count; ++j) {
        // Drop the top only on a strict counter-clockwise turn; straight
        // continuations stay, so boundary points become vertices.
        while (orient(points[top], points[top - 1], points[j]) < 0) --top;
        swap_points(points[j], points[top + 1]);
        ++top;
    }
    const uint32_t h = top + 1;
    copy_points(h, points, polygon);
    for (uint32_t j = h; j < count; ++j) points[j - h] = points[j];
    remaining = count - h;
    return h;
}

}  // namespace gridpoly
