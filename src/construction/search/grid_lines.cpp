#include "construction/search/grid_lines.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace gridpoly {
namespace {

// As measured, with the test at every sixteenth step of a strip it pays up
// to about thirty lines of pending points (30000 x 30 a sixth fewer
// instructions, 30000 x 60 a sixteenth more); on thicker grids few windows
// are slivers.
constexpr int64_t FEW_LINES = 32;

int64_t floor_div(int64_t n, int64_t d) {  // d > 0
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

// Narrows [lo, hi], positions along line v, to those in half-plane h.
void clip_to(const LineHalfPlane& h, int64_t v, int64_t& lo, int64_t& hi) {
    // cross(along, (u, v) - from) = slope * u + offset
    const int64_t slope = -h.side * h.along_v;
    const int64_t offset = h.side * (h.along_u * (v - h.from_v) + h.along_v * h.from_u);
    if (slope == 0) {
        if (h.strict ? offset <= 0 : offset < 0) hi = lo - 1;
    } else if (slope > 0) {
        lo = std::max(lo, h.strict ? floor_div(-offset, slope) + 1 : ceil_div(-offset, slope));
    } else {
        hi = std::min(hi, h.strict ? ceil_div(offset, -slope) - 1 : floor_div(offset, -slope));
    }
}

constexpr uint32_t NO_PLACE = 0xFFFFFFFFu;

// Fills the index of every vertex on the lines, by line and then by u.
void index_vertices(GridLines& lines, const PolygonMesh& shape, size_t line_count) {
    std::vector<std::pair<std::pair<int64_t, int64_t>, uint32_t>> keyed;  // ((v, u), vertex)
    keyed.reserve(shape.vertex.size());
    for (uint32_t k = 0; k < shape.vertex.size(); ++k) {
        const Point& p = shape.vertex[k];
        const int64_t v = lines.transposed ? p.x : p.y, u = lines.transposed ? p.y : p.x;
        if (v >= lines.lo_v && v <= lines.hi_v) keyed.push_back({{v, u}, k});
    }
    std::sort(keyed.begin(), keyed.end());
    lines.vertex_first.assign(line_count + 1, 0);
    lines.vertex_u.resize(keyed.size());
    lines.vertex_place.assign(shape.vertex.size(), NO_PLACE);
    lines.changed_at.assign(keyed.size(), 0);
    lines.changes = 0;
    size_t at = 0;
    for (size_t line = 0; line <= line_count; ++line) {
        lines.vertex_first[line] = static_cast<uint32_t>(at);
        for (;
             at < keyed.size() && keyed[at].first.first == lines.lo_v + static_cast<int64_t>(line);
             ++at) {
            lines.vertex_u[at] = keyed[at].first.second;
            lines.vertex_place[keyed[at].second] = static_cast<uint32_t>(at);
        }
    }
}

}  // namespace

GridLines grid_lines_of(const PolygonMesh& shape) {
    GridLines lines;
    if (shape.first_pending == shape.vertex.size()) return lines;
    const Point& first = shape.vertex[shape.first_pending];
    int64_t lo_x = first.x, hi_x = lo_x, lo_y = first.y, hi_y = lo_y;
    for (size_t k = shape.first_pending; k < shape.vertex.size(); ++k) {
        const Point& p = shape.vertex[k];
        lo_x = std::min<int64_t>(lo_x, p.x);
        hi_x = std::max<int64_t>(hi_x, p.x);
        lo_y = std::min<int64_t>(lo_y, p.y);
        hi_y = std::max<int64_t>(hi_y, p.y);
    }
    lines.transposed = hi_x - lo_x < hi_y - lo_y;
    lines.lo_u = lines.transposed ? lo_y : lo_x;
    lines.hi_u = lines.transposed ? hi_y : hi_x;
    lines.lo_v = lines.transposed ? lo_x : lo_y;
    lines.hi_v = lines.transposed ? hi_x : hi_y;
    lines.few = lines.hi_v - lines.lo_v < FEW_LINES;
    if (!lines.few) return lines;
    const auto line_count = static_cast<size_t>(lines.hi_v - lines.lo_v + 1);
    std::vector<std::pair<int64_t, int64_t>> keyed;  // (v, u) of each pending point
    keyed.reserve(shape.vertex.size() - shape.first_pending);
    for (size_t k = shape.first_pending; k < shape.vertex.size(); ++k) {
        const Point& p = shape.vertex[k];
        keyed.emplace_back(lines.transposed ? p.x : p.y, lines.transposed ? p.y : p.x);
    }
    std::sort(keyed.begin(), keyed.end());
    lines.first.assign(line_count + 1, 0);
    lines.position.clear();
    lines.position.reserve(keyed.size() + line_count);
    size_t at = 0;
    for (size_t line = 0; line < line_count; ++line) {
        lines.first[line] = static_cast<uint32_t>(lines.position.size());
        for (; at < keyed.size() && keyed[at].first == lines.lo_v + static_cast<int64_t>(line);
             ++at) {
            lines.position.push_back(keyed[at].second);
        }
        lines.position.push_back(INT64_MAX);  // the line's end
    }
    lines.first[line_count] = static_cast<uint32_t>(lines.position.size());
    lines.alive_from.resize(lines.position.size());
    lines.last_held = lines.lo_v;
    for (uint32_t k = 0; k < lines.alive_from.size(); ++k) lines.alive_from[k] = k;
    index_vertices(lines, shape, line_count);
    return lines;
}

LineHalfPlane line_half_plane(const GridLines& lines, const Point& from, const Point& to,
                              int64_t side, bool strict) {
    const int64_t fu = lines.transposed ? from.y : from.x, fv = lines.transposed ? from.x : from.y;
    const int64_t tu = lines.transposed ? to.y : to.x, tv = lines.transposed ? to.x : to.y;
    // Swapping the axes turns every cross product round.
    return LineHalfPlane{fu, fv, tu - fu, tv - fv, lines.transposed ? -side : side, strict};
}

namespace {

// The first place at or after k that still holds a pending point (or the
// line's end), shortening the way there for later calls.
uint32_t first_alive(GridLines& lines, uint32_t k) {
    while (lines.alive_from[k] != k) {
        lines.alive_from[k] = lines.alive_from[lines.alive_from[k]];
        k = lines.alive_from[k];
    }
    return k;
}

// The first place of line v whose position is u or more (the line's end
// when there is none).
uint32_t place_from(const GridLines& lines, int64_t v, int64_t u) {
    const auto line = static_cast<size_t>(v - lines.lo_v);
    const auto from = lines.position.begin() + lines.first[line];
    const auto to = lines.position.begin() + (lines.first[line + 1] - 1);
    return static_cast<uint32_t>(std::lower_bound(from, to, u) - lines.position.begin());
}

// Whether line v still holds a pending point from position lo to hi.
bool holds_pending_between(GridLines& lines, int64_t v, int64_t lo, int64_t hi) {
    return lines.position[first_alive(lines, place_from(lines, v, lo))] <= hi;
}

}  // namespace

void note_changed_vertices(GridLines& lines, const std::vector<uint32_t>& one,
                           const std::vector<uint32_t>& other) {
    if (!lines.few) return;
    ++lines.changes;
    for (const std::vector<uint32_t>* vertices : {&one, &other}) {
        for (const uint32_t v : *vertices) {
            const uint32_t place = lines.vertex_place[v];
            if (place != NO_PLACE) lines.changed_at[place] = lines.changes;
        }
    }
}

bool unchanged_since(const GridLines& lines, const Point& from, const Point& to, uint32_t since) {
    const int64_t v = lines.transposed ? from.x : from.y;
    if (!lines.few || v != (lines.transposed ? to.x : to.y) || v < lines.lo_v || v > lines.hi_v) {
        return false;
    }
    const int64_t u_from = lines.transposed ? from.y : from.x,
                  u_to = lines.transposed ? to.y : to.x;
    const int64_t lo = std::min(u_from, u_to), hi = std::max(u_from, u_to);
    const auto line = static_cast<size_t>(v - lines.lo_v);
    const auto begin = lines.vertex_u.begin();
    auto k = static_cast<size_t>(std::lower_bound(begin + lines.vertex_first[line],
                                                  begin + lines.vertex_first[line + 1], lo) -
                                 begin);
    const size_t end = lines.vertex_first[line + 1];
    for (; k < end && lines.vertex_u[k] <= hi; ++k) {
        if (lines.changed_at[k] > since) return false;
    }
    return true;
}

void remove_pending_point(GridLines& lines, const Point& p) {
    if (!lines.few) return;
    const int64_t v = lines.transposed ? p.x : p.y, u = lines.transposed ? p.y : p.x;
    const uint32_t k = place_from(lines, v, u);
    lines.alive_from[k] = k + 1;
}

bool no_pending_point_within(GridLines& lines, const LineHalfPlane* planes, size_t count) {
    // The line that held one last time is looked at first: the windows of one
    // strip change little from test to test.
    const int64_t first = lines.last_held;
    for (int64_t step = 0, v = first; step <= lines.hi_v - lines.lo_v; ++step) {
        int64_t lo = lines.lo_u, hi = lines.hi_u;
        for (size_t k = 0; k < count && lo <= hi; ++k) clip_to(planes[k], v, lo, hi);
        if (lo <= hi && holds_pending_between(lines, v, lo, hi)) {
            lines.last_held = v;
            return false;
        }
        v = v == lines.hi_v ? lines.lo_v : v + 1;
    }
    return true;
}

}  // namespace gridpoly
