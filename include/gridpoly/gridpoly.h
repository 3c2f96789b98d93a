#pragma once

// Random simple polygons on an integer grid, the construction of the gridpoly
// command as a library.
//
// Seeds: build_polygon(S, ...) makes exactly the polygon that the command
// makes when it starts at clock second S (modulo 2^32). As in the command,
// the first generator value after seeding goes to the default vertex count
// and is dropped here, and the points are drawn from the second value on; so
//     gridpoly -a -n 500 -s 4096 4096        run at second S
// prints what write_vertex_list(build_polygon(S, 500, 4096, 4096), out)
// writes. A command run without -n uses nedges = (first value mod 97) + 3,
// the first value being bits 16 to 30 of seed * 214013 + 2531011 (mod 2^32).
//
// Not thread-safe: the generator is one state for the whole process. Calls
// from several threads must be serialised by the caller. Each call of
// build_polygon starts from its own seed, so earlier calls never change its
// result.
//
// Errors are values: nothing here throws or ends the process.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "gridpoly/point.h"

namespace gridpoly {

// How a build ended.
enum class Outcome : int32_t {
    COMPLETE,        // every point is a vertex
    NONCONVERGENCE,  // no edge was left to try: a partial polygon and leftover points
    ON_ONE_LINE,     // all nedges points fell on one line: no polygon
    OUT_OF_RANGE,    // nedges, xmax or ymax outside the ranges of build_polygon
    OUT_OF_MEMORY,   // a working array could not be allocated
};

// One built polygon. vertices and leftover are empty unless outcome is
// COMPLETE or NONCONVERGENCE.
struct Polygon {
    Outcome outcome;
    int32_t xmax;  // the grid the polygon was built on, as asked
    int32_t ymax;
    // The polygon in the order the vertex list prints it: counter-clockwise
    // with y up (clockwise on the picture), the first vertex not repeated.
    // The construction keeps the reverse order; see array_vertex.
    std::vector<Point> vertices;
    // After a nonconvergence, the points that never became vertices (they lie
    // strictly inside the polygon); empty after a complete build.
    std::vector<Point> leftover;
};

// Builds one random simple polygon through nedges distinct random cells of
// the xmax by ymax grid, from the generator seeded with seed (see above).
// Ranges: xmax >= 2, ymax >= 2, xmax * ymax < 2^30, 3 <= nedges <=
// xmax * ymax; outside them the outcome is OUT_OF_RANGE and nothing is drawn.
[[nodiscard]] Polygon build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax);

// Vertex i of the construction's own array order, i < vertices.size(): that
// is vertices[vertices.size() - 1 - i]. The array runs clockwise with y up and
// starts at a point with the smallest y.
[[nodiscard]] Point array_vertex(const Polygon& polygon, size_t i);

// Writes vertices to out in their order, one "x,y\n" line each (decimal, no
// blanks), nothing else; nothing at all when there are none. Does not flush:
// a failed write shows in std::ferror(out) once the caller has flushed.
void write_vertex_list(const Polygon& polygon, std::FILE* out);

// Writes the picture of the polygon to out as a big-endian, uncompressed 8-bit
// RGB TIFF file of 3 * xmax * ymax + 206 bytes: background 0, outline 127,
// vertices and leftover points 255, as grey pixels. Returns 0 when written,
// -1 when the polygon has no picture (outcome neither COMPLETE nor
// NONCONVERGENCE), -2 when its raster of xmax * ymax bytes cannot be
// allocated; nothing is written then. Does not flush, like write_vertex_list.
// The polygon must be as build_polygon returned it: its points on its grid.
[[nodiscard]] int32_t write_image(const Polygon& polygon, std::FILE* out);

}  // namespace gridpoly
