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
};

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

// Takes pending point p, which lines holds, out of lines.
void remove_pending_point(GridLines& lines, const Point& p);

}  // namespace gridpoly
