#include "construction/core/predicates.h"

namespace gridpoly {

int32_t segments_cross(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int32_t abc = orient(a, b, c);
    const int32_t abd = orient(a, b, d);
    // c and d must lie strictly on opposite sides of line a-b.
    if (abc == 0 || abd == 0 || (abc > 0) == (abd > 0)) return 0;
    const int32_t cda = orient(c, d, a);
    const int32_t cdb = orient(c, d, b);
    if (cda == 0 || cdb == 0 || (cda > 0) == (cdb > 0)) return 0;
    return 1;
}

int32_t on_segment(const Point& a, const Point& b, const Point& c) {
    if (orient(a, b, c) != 0) return 0;
    // Collinear: one axis decides; for a vertical segment it has to be y.
    if (a.x != b.x) {
        return ((a.x <= c.x && c.x <= b.x) || (b.x <= c.x && c.x <= a.x)) ? 1 : 0;
    }
    return ((a.y <= c.y && c.y <= b.y) || (b.y <= c.y && c.y <= a.y)) ? 1 : 0;
}

int32_t segments_meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    if (segments_cross(a, b, c, d)) return 1;
    if (on_segment(a, b, c)) return 1;
    if (on_segment(a, b, d)) return 1;
    if (on_segment(c, d, a)) return 1;
    if (on_segment(c, d, b)) return 1;
    return 0;
}

}  // namespace gridpoly
