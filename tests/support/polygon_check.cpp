/*
 * Decides by 64-bit brute force whether a polygon is what a run may output for its drawn points.
 * The sign of cross tells on which side of a line a point lies, and the segment, location and
 * collinearity tests are built on it. construction_fault joins the checks in order: simplicity
 * first, because orientation and point location mean little on a polygon that crosses itself, then
 * direction, starting row and the drawn points left over.
 */
#include "support/polygon_check.h"

#include <algorithm>
#include <iterator>

namespace gridpoly::testing {

namespace {

int64_t cross(const Point& a, const Point& b, const Point& c) {
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

// Multiplying signs instead of raw cross products keeps s1 * s2 within -1 to 1, so it cannot
// overflow.
int sign(int64_t v) { return (v > 0) - (v < 0); }

// Tests only the bounding box, which is enough once a, b and c are known to be collinear.
bool within(const Point& a, const Point& b, const Point& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
}

bool on_closed_segment(const Point& a, const Point& b, const Point& c) {
    return cross(a, b, c) == 0 && within(a, b, c);
}

bool closed_segments_meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int s1 = sign(cross(a, b, c));
    const int s2 = sign(cross(a, b, d));
    const int s3 = sign(cross(c, d, a));
    const int s4 = sign(cross(c, d, b));
    // In a proper crossing each segment has its ends strictly on opposite sides of the other.
    // Touching makes a product 0: (0,0)-(4,0) and (2,0)-(2,3) fall through to the end-point tests,
    // which find (2,0) on the first segment.
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    return on_closed_segment(a, b, c) || on_closed_segment(a, b, d) ||
           on_closed_segment(c, d, a) || on_closed_segment(c, d, b);
}

std::string describe(size_t i, size_t j, const char* what) {
    return "edges " + std::to_string(i) + " and " + std::to_string(j) + " " + what;
}

}  // namespace

int64_t doubled_area(const std::vector<Point>& polygon) {
    int64_t sum = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % n];
        sum += int64_t{p.x} * q.y - int64_t{q.x} * p.y;
    }
    return sum;
}

std::string simplicity_fault(const std::vector<Point>& polygon) {
    const size_t n = polygon.size();
    if (n < 3) return "fewer than 3 vertices";
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (polygon[i] == polygon[j]) return "vertices " + std::to_string(i) + " and " +
                                                  std::to_string(j) + " coincide";
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        for (size_t j = i + 1; j < n; ++j) {
            const Point& c = polygon[j];
            const Point& d = polygon[(j + 1) % n];
            const bool next = j == i + 1;
            // Wraps round, so the last edge counts as adjacent to edge 0.
            const bool previous = (j + 1) % n == i;
            if (!next && !previous) {
                if (closed_segments_meet(a, b, c, d)) return describe(i, j, "meet");
                continue;
            }
            if (n == 3) continue;  // a triangle of distinct, non-collinear points
            // Adjacent: they share one end; the far end of either must not lie
            // on the other (that would be an overlap folding back).
            const Point& far1 = next ? a : b;
            // With next, the shared vertex is b and the far ends are a and d; otherwise it is a,
            // with b and c. For a (0,0), b (4,0), d (2,0) the path folds back and d lies on a-b.
            const Point& far2 = next ? d : c;
            if (on_closed_segment(c, d, far1) || on_closed_segment(a, b, far2)) {
                return describe(i, j, "overlap at their shared vertex");
            }
        }
    }
    // The pair loop skips triangles, so a flat one is caught here.
    if (n == 3 && cross(polygon[0], polygon[1], polygon[2]) == 0) return "degenerate triangle";
    return "";
}

int point_location(const std::vector<Point>& polygon, const Point& q) {
    const size_t n = polygon.size();
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        if (on_closed_segment(a, b, q)) return 0;
        // Crossing number with a half-open rule on y.
        if ((a.y > q.y) != (b.y > q.y)) {
            const int64_t c = cross(a, b, q);
            // Flips for edges that a ray from q towards larger x crosses. In the square (0,0),
            // (0,2), (2,2), (2,0) with q (1,1), c is -2 on both upright edges: the rising left one
            // does not flip, the falling right one does, so q is inside.
            if ((c > 0) == (b.y > a.y)) inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

bool all_collinear(const std::vector<Point>& points) {
    for (const Point& p : points) {
        if (cross(points[0], points[1], p) != 0) return false;
    }
    return true;
}

std::string construction_fault(const std::vector<Point>& polygon, const std::vector<Point>& drawn) {
    const std::string simplicity = simplicity_fault(polygon);
    if (!simplicity.empty()) return "not simple: " + simplicity;
    if (doubled_area(polygon) >= 0) return "not clockwise with y up";
    for (const Point& v : polygon) {
        if (v.y < polygon[0].y) return "polygon[0] is not on the lowest row";
    }
    auto less = [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    std::vector<Point> vertices = polygon;
    std::vector<Point> all = drawn;
    std::sort(vertices.begin(), vertices.end(), less);
    std::sort(all.begin(), all.end(), less);
    std::vector<Point> left_over;
    std::set_difference(all.begin(), all.end(), vertices.begin(), vertices.end(),
                        std::back_inserter(left_over), less);
    // With 4 vertices all among 5 drawn points, 1 is left and 1 + 4 = 5; one foreign vertex leaves
    // 2, and 6 differs. A vertex drawn twice leaves its second copy, which fails below as a
    // boundary point.
    if (left_over.size() + polygon.size() != drawn.size()) return "a vertex that was never drawn";
    // Pending points never leave the inside of the growing polygon.
    for (const Point& q : left_over) {
        if (point_location(polygon, q) != 1) return "a left-over point is not inside";
    }
    return "";
}

}  // namespace gridpoly::testing
