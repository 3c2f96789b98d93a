#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/mesh/delaunay_build.h"

namespace gridpoly {

// The grid lines of the pending points, on grids where they lie on only a
// few lines (rows, or columns when transposed). There a search's windows are
// long slivers that run between two lines, or cross them between grid
// points, and stay open for thousands of triangles; each line cuts a window
// into one interval, and a window none of whose intervals holds a pending
// point can be given up.
//
// Coordinates are the lines' own: u along a line, v across (the line's
// number). Every pending point has an integer u from lo_u to hi_u and v from
// lo_v to hi_v; as pending points only leave, this stays true.
struct GridLines {
    bool few = false;         // only a few lines: the test pays
    bool transposed = false;  // lines are columns: u is y, v is x
    int64_t lo_u = 0, hi_u = 0, lo_v = 0, hi_v = 0;
    // When few: the pending points' positions u, line by line in order
    // (line v from first[v - lo_v], up to a place of its own that stands for
    // its end), and per place the first place at or after it that still
    // holds a pending point (followed, and shortened, as points leave).
    std::vector<uint32_t> first;
    std::vector<int64_t> position;
    std::vector<uint32_t> alive_from;
    int64_t last_held = 0;  // the line that last held a pending point in a window
    // When few: every vertex on those lines (polygon vertices too), line by
    // line in order of u (line v from vertex_first[v - lo_v]), its place per
    // vertex (NO_PLACE off the lines), and per place the count of insertions
    // when the triangles round it last changed.
    std::vector<uint32_t> vertex_first;
    std::vector<int64_t> vertex_u;
    std::vector<uint32_t> vertex_place;
    std::vector<uint32_t> changed_at;
    uint32_t changes = 0;  // insertions so far
};

// The line that p lies on, and its place along it, in the lines'
// coordinates.
inline int64_t line_of(const GridLines& lines, const Point& p) {
    return lines.transposed ? p.x : p.y;
}
inline int64_t along_line(const GridLines& lines, const Point& p) {
    return lines.transposed ? p.y : p.x;
}

// The open (strict) or closed half-plane of points w with
// side * cross(along, w - from) > 0 (or >= 0), in the lines' coordinates.
struct LineHalfPlane {
    int64_t from_u, from_v, along_u, along_v;
    int64_t side;
    bool strict;
};

// The lines of shape's pending points.
GridLines grid_lines_of(const PolygonMesh& shape);

// The half-plane of points w with side * orient(from, to, w) > 0 (strict) or
// >= 0, with side 1 or -1.
LineHalfPlane line_half_plane(const GridLines& lines, const Point& from, const Point& to,
                              int64_t side, bool strict);

// Whether none of the pending points that lines still holds lies in every one
// of the count half-planes.
bool no_pending_point_within(GridLines& lines, const LineHalfPlane* planes, size_t count);

// After an insertion that changed the triangles round the vertices of one
// or the other list (and only those): notes the change, one more insertion.
void note_changed_vertices(GridLines& lines, const std::vector<uint32_t>& one,
                           const std::vector<uint32_t>& other);

// Whether from and to lie on one of the lines and no triangle round a vertex
// on it between them (the ends included) has changed since lines.changes
// was since.
bool unchanged_since(const GridLines& lines, const Point& from, const Point& to, uint32_t since);

// Takes pending point p, which lines holds, out of lines.
void remove_pending_point(GridLines& lines, const Point& p);

}  // namespace gridpoly
