#include "construction/mesh/line_fans.h"

#include <algorithm>

#include "construction/core/predicates.h"

// Why a remembered walk holds for a later one: the walk reads only the
// triangles round its hub, and an insertion changes triangles only at the
// vertices of its two pockets, whose walks it forgets. Round an unchanged
// hub, the apexes on one line follow each other along it, so a later walk
// that starts at an apex between first and last (on the same line, and all
// of them on the same side of its edge) goes on over the same triangles to
// the same exit; the next apex there lies off the line, whichever edge of
// that line the walk is for.

namespace gridpoly {
namespace {

constexpr uint32_t NO_HUB = 0xFFFFFFFFu;
// The table's places (hubs) at most, 256 KiB: long fans are few at any time.
constexpr size_t MOST_HUBS = size_t{1} << 13;
// Shorter walks are not remembered: going round costs about as much.
constexpr uint32_t SHORTEST_REMEMBERED = 8;

FanWalks& places_of(LineFans& fans, uint32_t hub) {
    const auto mask = static_cast<uint32_t>(fans.walks.size() - 1);
    return fans.walks[(hub * 0x9E3779B1u >> 7) & mask];
}

int64_t along(const Point& from, const Point& to, const Point& w) {
    return (int64_t{w.x} - from.x) * (int64_t{to.x} - from.x) +
           (int64_t{w.y} - from.y) * (int64_t{to.y} - from.y);
}

// Whether the remembered walk lies on the line of the edge a -> b and ends
// strictly beyond the same end as a walk for it would go.
bool on_edge_line(const FanWalk& walk, const std::vector<Point>& vertex, const Point& a,
                  const Point& b, bool on_b_side) {
    const Point& last = vertex[walk.last];
    return orient(b, a, vertex[walk.first]) == 0 && orient(b, a, last) == 0 &&
           strictly_beyond(a, b, last, on_b_side);
}

// Whether apex w, on the remembered walk's line, lies between its first
// and last apexes.
bool among(const FanWalk& walk, const std::vector<Point>& vertex, uint32_t w) {
    if (w == walk.first || w == walk.last) return true;
    const Point& first = vertex[walk.first];
    const Point& last = vertex[walk.last];
    const int64_t at = along(first, last, vertex[w]);
    return at >= 0 && at <= along(first, last, last);
}

// Where a remembered walk leaves its fan: over the edge between the hub and
// its last apex.
FanExit exit_of(const TriangleMesh& mesh, const FanWalk& walk, uint32_t hub, bool on_b_side,
                uint32_t walked) {
    if (walk.exit == NO_TRIANGLE) return FanExit{NO_TRIANGLE, 0, walked};
    return FanExit{walk.exit, corner_index(mesh, walk.exit, on_b_side ? walk.last : hub), walked};
}

}  // namespace

void prepare_line_fans(LineFans& fans, size_t vertex_count, bool remember) {
    fans.walks.clear();
    fans.line_walks.clear();
    if (!remember) return;
    size_t size = 64;
    while (size < vertex_count / 4 && size < MOST_HUBS) size *= 2;
    fans.walks.assign(size, FanWalks{});
    fans.line_walks.assign(2 * size, LineWalk{});
}

LineWalk& remembered_line_walk(LineFans& fans, uint32_t hub, bool on_b_side) {
    const auto mask = static_cast<uint32_t>(fans.walks.size() - 1);
    return fans.line_walks[2 * ((hub * 0x9E3779B1u >> 7) & mask) + (on_b_side ? 1 : 0)];
}

bool on_b_side_of_line(const Point& a, const Point& b, const Point& w) {
    return along(b, a, w) <= 0;
}

bool strictly_beyond(const Point& a, const Point& b, const Point& w, bool on_b_side) {
    return on_b_side ? along(b, a, w) < 0 : along(a, b, w) < 0;
}

FanExit walk_line_fan(LineFans& fans, const PolygonMesh& shape, const Point& a, const Point& b,
                      uint32_t t, uint32_t e, bool on_b_side) {
    const TriangleMesh& mesh = shape.mesh;
    const std::vector<Point>& vertex = shape.vertex;
    uint32_t apex = corner_at(mesh, t, previous_corner(e));
    const uint32_t hub = corner_at(mesh, t, on_b_side ? next_corner(e) : e);
    const uint32_t start = apex;
    FanWalk* known = nullptr;
    const bool remember = !fans.walks.empty() && strictly_beyond(a, b, vertex[apex], on_b_side);
    if (remember) {
        FanWalk& place = places_of(fans, hub).way[on_b_side ? 1 : 0];
        // From an apex among those of the remembered walk, strictly beyond the
        // edge's end as its last one is, the walk goes on over the same
        // triangles to the same exit. One that started farther from the exit
        // is joined on the way.
        if (place.hub == hub && on_edge_line(place, vertex, a, b, on_b_side)) {
            if (among(place, vertex, apex)) return exit_of(mesh, place, hub, on_b_side, 0);
            if (strictly_beyond(a, b, vertex[place.first], on_b_side)) known = &place;
        }
    }
    uint32_t walked = 0;
    for (;;) {
        const uint32_t n = neighbour_at(mesh, t, on_b_side ? next_corner(e) : previous_corner(e));
        uint32_t ne = 0;
        if (n != NO_TRIANGLE) {
            ne = corner_index(mesh, n, on_b_side ? apex : hub);
            const uint32_t next_apex = corner_at(mesh, n, previous_corner(ne));
            const Point& w = vertex[next_apex];
            if (orient(b, a, w) == 0) {
                // On the line at the edge's other end: this exit is the
                // edge's own, not the line's, and is not remembered.
                if (on_b_side_of_line(a, b, w) != on_b_side) return FanExit{n, ne, walked};
                ++walked;
                t = n;
                e = ne;
                apex = next_apex;
                if (known != nullptr && apex == known->first) {
                    known->first = start;
                    return exit_of(mesh, *known, hub, on_b_side, walked);
                }
                continue;
            }
        }
        if (remember && walked >= SHORTEST_REMEMBERED &&
            strictly_beyond(a, b, vertex[apex], on_b_side)) {
            places_of(fans, hub).way[on_b_side ? 1 : 0] = FanWalk{hub, start, apex, n};
        }
        return FanExit{n, ne, walked};
    }
}

void forget_line_fans(LineFans& fans, const std::vector<uint32_t>& vertices) {
    if (fans.walks.empty()) return;
    for (const uint32_t v : vertices) {
        for (FanWalk& place : places_of(fans, v).way) {
            if (place.hub == v) place.hub = NO_HUB;
        }
    }
}

}  // namespace gridpoly
