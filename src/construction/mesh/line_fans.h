#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/core/point.h"
#include "construction/mesh/delaunay_build.h"

namespace gridpoly {

// Fans of triangles round one vertex, the hub, whose other corners run along
// the line through a polygon edge A -> B, beyond A or beyond B. A walk from
// that edge (the search for accepted points, or a drawn point's strip) goes
// round such a fan without testing its triangles. On grids a few lines thick
// a fan can hold thousands of triangles (a sliver between a row of polygon
// vertices and a long edge), walked again by every edge of that row that is
// drawn; so each walk is remembered by its hub and its way round, and
// forgotten when an insertion changes the triangles round the hub.

// One remembered walk: from the triangle with apex `first` round the hub
// over the apexes on the line up to `last`, then into `exit` (NO_TRIANGLE:
// the walk ended at a polygon edge).
struct FanWalk {
    uint32_t hub = 0xFFFFFFFFu;  // all ones when empty
    uint32_t first = 0, last = 0;
    uint32_t exit = 0;
};

// The walks round one hub, one each way round (on A's side, on B's), in one
// line of the cache.
struct alignas(32) FanWalks {
    FanWalk way[2];
};

// A remembered walk round a fan along a grid line for the search (see
// go_round_outdone_fan), with the count of insertions when it was made: it
// holds while no triangle round an apex from first to last has changed
// since (each of them has two of those apexes, or the last and the exit's).
struct LineWalk {
    uint32_t hub = 0xFFFFFFFFu;  // all ones when empty
    uint32_t first = 0, last = 0;
    uint32_t exit = 0;
    uint32_t made = 0;
};

// The remembered walks, in tables indexed by hub (a later hub takes the
// place of an earlier one). Empty: nothing is remembered and every walk goes
// round the fan.
struct LineFans {
    std::vector<FanWalks> walks;
    std::vector<LineWalk> line_walks;  // two places per hub's, one each way round
};

// Sizes fans for a mesh of vertex_count vertices; remember false leaves it
// empty (no fan there is long enough to pay). May throw std::bad_alloc.
void prepare_line_fans(LineFans& fans, size_t vertex_count, bool remember);

// Where a fan walk left the fan: the triangle past it and its entry edge
// (triangle NO_TRIANGLE at a polygon edge), and the triangles walked through
// on the way (those skipped over a remembered walk not counted).
struct FanExit {
    uint32_t triangle, entry;
    uint32_t walked;
};

// Whether a point on the line through a and b lies at b or beyond it, away
// from a, rather than on a's side of b.
bool on_b_side_of_line(const Point& a, const Point& b, const Point& w);

// Whether w, on the line through a and b, lies strictly beyond b (away from
// a) when on_b_side, else strictly beyond a (away from b).
bool strictly_beyond(const Point& a, const Point& b, const Point& w, bool on_b_side);

// Goes round the fan from triangle t, entered over its edge e, whose apex
// lies on the line through a and b and on b's side when on_b_side (else on
// a's): on over the edge between the hub (the portal end on the other side)
// and the apex while the next apex lies on that line on the same side.
FanExit walk_line_fan(LineFans& fans, const PolygonMesh& shape, const Point& a, const Point& b,
                      uint32_t t, uint32_t e, bool on_b_side);

// The place of the search's remembered walk round hub, one way round (as
// remembered_walk). Fans must not be empty.
LineWalk& remembered_line_walk(LineFans& fans, uint32_t hub, bool on_b_side);

// Forgets the walks round the given vertices, whose triangles an insertion
// has changed.
void forget_line_fans(LineFans& fans, const std::vector<uint32_t>& vertices);

}  // namespace gridpoly
