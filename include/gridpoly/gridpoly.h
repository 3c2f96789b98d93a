#pragma once

// Random simple polygons on an integer grid, the construction of the gridpoly
// command as a library.
//
// Seeds: build_polygon(S, ...) makes exactly the polygon that the command
// makes when it starts at clock second S (modulo 2^32), or when given -r S.
// As in the command, the first generator value after seeding goes to the
// default vertex count and is dropped here, and the points are drawn from the
// second value on; so
//     gridpoly -a -n 500 -s 4096 4096        run at second S
// prints what write_vertex_list(build_polygon(S, 500, 4096, 4096), out)
// writes. A command run without -n uses nedges = (first value mod 97) + 3,
// the first value being bits 16 to 30 of seed * 214013 + 2531011 (mod 2^32).
//
// Thread-safe: every build runs wholly on the thread that calls it, and the
// generator state is one per thread, so calls from any number of threads at
// once give exactly the polygons of the same calls made one after another.
// A state per thread, rather than one passed through the construction, keeps
// the construction's signatures and its speed as they are. Each call starts
// from its own seed, so earlier calls never change its result.
//
// Errors are values: nothing here throws or ends the process.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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
    CANCELLED,       // the request's cancel flag was set before the build ended
};

// One built polygon. vertices and leftover are empty unless outcome is
// COMPLETE or NONCONVERGENCE. A Polygon made here rather than by a build
// (Polygon{}) reads OUT_OF_RANGE, the outcome of a request never built, so
// that it is never taken for a complete polygon; builds set every field.
struct Polygon {
    Outcome outcome = Outcome::OUT_OF_RANGE;
    int32_t xmax = 0;  // the grid the polygon was built on, as asked
    int32_t ymax = 0;
    // The polygon in the order the vertex list prints it: counter-clockwise
    // with y up (clockwise on the picture), the first vertex not repeated.
    // The construction keeps the reverse order; see array_vertex.
    std::vector<Point> vertices;
    // After a nonconvergence, the points that never became vertices (they lie
    // strictly inside the polygon); empty after a complete build.
    std::vector<Point> leftover;
    // The request it was built from: its seed and vertex count.
    uint32_t seed = 0;
    int32_t nedges = 0;
};

// A grid of xmax columns by ymax rows; its own type so that a vertex count
// cannot take a grid size's place unnoticed.
struct Grid {
    int32_t xmax = 256;
    int32_t ymax = 256;
};

// One build: the seed, the vertex count and the grid.
struct BuildRequest {
    uint32_t seed = 0;
    int32_t nedges = 0;
    Grid grid{};
    // When not null, the build stores to it now and then (relaxed) how many
    // of the nedges points are vertices of its polygon so far, so that another
    // thread can show how far a long build has come. It must outlive the call
    // and changes nothing in the result.
    std::atomic<uint32_t>* progress = nullptr;
    // When not null, a flag that another thread may set (and never clear) to
    // stop the build: it is read (relaxed) at every edge the construction
    // tries and every few thousand steps of its set-up, so that the call
    // returns soon after with the outcome CANCELLED and no vertices (within a
    // few milliseconds on most grids; on a grid a few cells thin, where one
    // edge's search can be long, within a few tenths of a second at a million
    // points). Until it is set it changes nothing in the result. It must
    // outlive the call.
    const std::atomic<bool>* cancel = nullptr;
};

// Builds one random simple polygon through nedges distinct random cells of
// the xmax by ymax grid, from the generator seeded with seed (see above).
// Ranges: xmax >= 2, ymax >= 2, xmax * ymax < 2^30, 3 <= nedges <=
// xmax * ymax; outside them the outcome is OUT_OF_RANGE and nothing is drawn.
[[nodiscard]] Polygon build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax);

// The same build as build_polygon(request.seed, request.nedges,
// request.grid.xmax, request.grid.ymax), reporting to request.progress and
// stopped by request.cancel. A range fault outranks cancellation: a request
// out of range is OUT_OF_RANGE whether or not the flag is set.
[[nodiscard]] Polygon build_polygon(const BuildRequest& request);

// The vertex count that the command uses without -n when it starts at clock
// second seed: the first generator value after seeding, mod 97, plus 3; from
// 3 to 99. It steps the calling thread's generator, which every build seeds
// afresh, so no build sees it.
[[nodiscard]] int32_t default_nedges(uint32_t seed);

// The outcome's name: "complete", "nonconvergence", "on_one_line",
// "out_of_range", "out_of_memory" or "cancelled"; "unknown" for a value cast
// from outside the enumeration. Never null.
[[nodiscard]] const char* to_string(Outcome outcome);

// Empty when nedges and grid are within the ranges of build_polygon;
// otherwise one English sentence naming the first value out of range and its
// limit (the same facts the command reports, in the same order), without a
// program name or a line end.
[[nodiscard]] std::string range_message(int32_t nedges, Grid grid);

// A run of builds on one grid: the seeds first_seed, first_seed + 1, ...,
// first_seed + count - 1 (mod 2^32), all with nedges vertices, or each with
// its own default_nedges(seed) as the command draws it without -n.
struct BatchRequest {
    uint32_t first_seed = 0;
    uint32_t count = 0;
    int32_t nedges = 0;
    Grid grid{};
    uint32_t threads = 0;                  // 0: std::thread::hardware_concurrency(), at least 1
    bool default_nedges_per_seed = false;  // true: nedges is not read
    // When not null, stops the batch as BuildRequest::cancel stops a build:
    // the builds in progress end CANCELLED and the ones not begun are not
    // begun, so that the call returns soon after the flag is set.
    const std::atomic<bool>* cancel = nullptr;
};

// The count polygons of the request, in seed order: element k is
// build_polygon(first_seed + k, nedges, grid.xmax, grid.ymax), nedges being
// default_nedges(first_seed + k) with default_nedges_per_seed. Built on up to
// threads threads (at most 1024), the calling one among them, and never more
// threads than seeds; the result is the same for every thread
// count. Never throws: a build that runs out of memory shows as
// OUT_OF_MEMORY, and when not even the result vector or the threads can be
// had, the builds run on the calling thread or the vector is empty. Once
// request.cancel is set, every polygon not yet built is CANCELLED (its seed,
// nedges and grid filled in, no vertices); those built before stay as they
// are.
[[nodiscard]] std::vector<Polygon> build_batch(const BatchRequest& request);

// Vertex i of the construction's own array order, i < vertices.size(): that
// is vertices[vertices.size() - 1 - i]. The array runs clockwise with y up and
// starts at a point with the smallest y. For i >= vertices.size() (so for
// every i when there are no vertices) it is NO_VERTEX, which lies on no grid.
[[nodiscard]] Point array_vertex(const Polygon& polygon, size_t i);
inline constexpr Point NO_VERTEX{-1, -1};

// Writes vertices to out in their order, one "x,y\n" line each (decimal, no
// blanks), nothing else; nothing at all when there are none. Does not flush:
// a failed write shows in std::ferror(out) once the caller has flushed.
void write_vertex_list(const Polygon& polygon, std::FILE* out);

// What write_image returns.
inline constexpr int32_t IMAGE_WRITTEN = 0;
inline constexpr int32_t IMAGE_NO_PICTURE = -1;     // outcome neither COMPLETE nor NONCONVERGENCE
inline constexpr int32_t IMAGE_OUT_OF_MEMORY = -2;  // a band of the picture could not be allocated
inline constexpr int32_t IMAGE_INVALID = -3;        // the polygon does not fit its grid

// Writes the picture of the polygon to out as a big-endian, uncompressed 8-bit
// RGB TIFF file of 3 * xmax * ymax + 206 bytes: background 0, outline 127,
// vertices and leftover points 255, as grey pixels. Returns IMAGE_WRITTEN, or
// one of the codes above, when nothing is written. A polygon that reads
// COMPLETE or NONCONVERGENCE is checked first, in time linear in its points,
// and is IMAGE_INVALID unless it could have come from build_polygon as far as
// the picture depends on it: xmax, ymax and nedges within the ranges of
// build_polygon, at least 3 vertices, nedges vertices and leftover points
// together, no leftover after COMPLETE, and every point on the grid
// (0 <= x < xmax, 0 <= y < ymax). Does not flush, like write_vertex_list.
[[nodiscard]] int32_t write_image(const Polygon& polygon, std::FILE* out);

// Text formats. Each write_* writes to out and does not flush, like
// write_vertex_list; each *_text returns the same bytes. Coordinates are the
// grid's integers, x the column and y the row.

// Well-known text: "POLYGON ((x y, x y, ..., x0 y0))\n", the vertices in list
// order (counter-clockwise with y up, as OGC asks of an exterior ring), the
// ring closed by its first vertex once more; "POLYGON EMPTY\n" when there are
// no vertices.
void write_wkt(const Polygon& polygon, std::FILE* out);
[[nodiscard]] std::string wkt_text(const Polygon& polygon);

// One RFC 7946 Feature and "\n": a Polygon geometry whose one ring is the
// WKT's (counter-clockwise, the right-hand rule), or null when there are no
// vertices, and the properties seed, nedges, xmax, ymax, outcome (its
// to_string name) and leftover (an array of [x, y] pairs).
void write_geojson(const Polygon& polygon, std::FILE* out);
[[nodiscard]] std::string geojson_text(const Polygon& polygon);

// A FeatureCollection written in parts, so that a batch of any length goes
// out with bounded memory: begin, then item for index 0, 1, 2, ... (the item
// writes its own separator), then end. Each Feature is that of write_geojson.
void write_geojson_collection_begin(std::FILE* out);
void write_geojson_collection_item(const Polygon& polygon, size_t index, std::FILE* out);
void write_geojson_collection_end(std::FILE* out);
// begin, every polygon as an item, end.
void write_geojson_collection(const std::vector<Polygon>& polygons, std::FILE* out);

// One SVG document: the grid as the view box with row 0 at the top, as in the
// picture; the inside filled, the outline, a dot on each vertex and, after a
// nonconvergence, the leftover points in a second colour; the seed and the
// options in its title. Shown 1024 pixels on the grid's longer side; line
// widths and dots follow the grid and the spacing of the points, so that a
// large grid with many vertices still reads when zoomed in.
void write_svg(const Polygon& polygon, std::FILE* out);
[[nodiscard]] std::string svg_text(const Polygon& polygon);

// ---------------------------------------------------------------------------
// Polygons with holes and multipolygons.
//
// A Shape is one polygon with holes, or a multipolygon of several such
// polygons (its parts), on one grid. Every vertex of every ring is a distinct
// grid point; each hole lies strictly inside its part's outer ring, and no
// two rings of a shape share a point, so every shape is valid for GEOS,
// PostGIS and readers that forbid touching rings.
//
// Construction, fixed by the seed: the generator is seeded and its first
// value dropped as in build_polygon; each part's outer ring is then built
// exactly as build_polygon builds a polygon (so a shape of one part and no
// holes has the vertices of build_polygon(seed, nedges, xmax, ymax)), its
// holes follow from the generator's state after it, and the next part goes on
// from there. A hole is drawn strictly inside an ear of the outer ring (a
// corner whose triangle with its two neighbours holds no other point),
// the ears taken one from each of holes arcs of the ring, so that the holes
// spread along it, and then from one lap round it for arcs that had none;
// its points are distinct grid points of that triangle and its ring is made
// by the same hull and insertion as an outer ring.
// Parts: the grid is cut into a block of columns x rows sub-grids,
// columns = ceil(sqrt(parts)), rows = ceil(parts / columns), each
// floor((xmax - columns + 1) / columns) by floor((ymax - rows + 1) / rows)
// cells, with one empty column or row between neighbours; part k sits in
// column k mod columns and row k / columns and has nedges / parts vertices,
// one more for k < nedges mod parts.

// The most holes a part may ask for, the largest hole size, the most parts.
constexpr int32_t MAX_HOLES = 100000;
constexpr int32_t MAX_HOLE_SIZE = 1048576;
constexpr int32_t MAX_PARTS = 4096;

struct ShapeRequest {
    uint32_t seed = 0;
    int32_t nedges = 0;  // outer-ring vertices, of all parts together
    Grid grid{};
    int32_t holes = 0;  // holes in each part, 0 to MAX_HOLES
    // Each hole's vertex count comes from hole_low to hole_high (3 <=
    // hole_low <= hole_high <= MAX_HOLE_SIZE), or with both 0 from 3 to
    // max(3, the part's outer vertices / 4), and is at most the room m of its
    // ear (the grid points strictly inside it): low + floor((m' - low + 1) *
    // r1 * r2 / 2^30) of two generator values r1, r2 (0 to 32767), m' the
    // smaller of high and m, so small holes are common and large ones rare.
    int32_t hole_low = 0;
    int32_t hole_high = 0;
    int32_t parts = 0;  // 0: one polygon; 1 to MAX_PARTS: a multipolygon of that many
    // When not null, stops the build as BuildRequest::cancel stops a
    // polygon's: read while the outer rings and the holes' rings are built
    // and between holes, so that the call returns soon after it is set with
    // the outcome CANCELLED and no parts. Until it is set it changes nothing
    // in the result. A range fault outranks it. It must outlive the call.
    const std::atomic<bool>* cancel = nullptr;
};

struct ShapePart {
    // Counter-clockwise with y up, the first vertex not repeated, as
    // Polygon::vertices.
    std::vector<Point> shell;
    // Each clockwise with y up, the first vertex not repeated.
    std::vector<std::vector<Point>> holes;
};

// One built shape. outcome: COMPLETE when every outer ring is complete and
// every part has its holes in full; NONCONVERGENCE when an outer ring is
// partial (as build_polygon's), a hole left points over (kept as a simple
// ring of fewer vertices), or an ear could not be found or filled for a hole
// (the part has fewer holes); ON_ONE_LINE, OUT_OF_RANGE, OUT_OF_MEMORY as for
// Polygon, with no parts. What was built is kept after a NONCONVERGENCE.
struct Shape {
    Outcome outcome = Outcome::OUT_OF_RANGE;
    int32_t xmax = 0;
    int32_t ymax = 0;
    uint32_t seed = 0;
    int32_t nedges = 0;
    int32_t holes = 0;           // as asked, per part
    int32_t parts_asked = 0;     // as asked: 0 a polygon, else a multipolygon
    uint32_t holes_made = 0;     // over all parts
    uint32_t holes_partial = 0;  // of them, holes that left points over
    std::vector<ShapePart> parts;
    // Points that never became vertices: an outer ring's leftover (inside
    // it, outside every hole) and a partial hole's (inside that hole).
    std::vector<Point> leftover;
};

// Empty when the request can be built; otherwise one English sentence naming
// the first value out of range, as range_message does.
[[nodiscard]] std::string shape_range_message(const ShapeRequest& request);

// Builds one shape. Thread-safe as build_polygon is; never throws.
[[nodiscard]] Shape build_shape(const ShapeRequest& request);

// A run of shapes: request with the seeds first.seed, first.seed + 1, ...,
// count of them (each with default_nedges(seed) vertices per part, so
// default_nedges(seed) * max(parts, 1) as nedges, when
// default_nedges_per_seed), built on up to threads threads (0: one per core)
// with the result of building them one after another. first.cancel stops
// the whole batch as BatchRequest::cancel does: once it is set, every shape
// not yet built is CANCELLED (its request's facts filled in, no parts), and
// those built before stay as they are.
struct ShapeBatchRequest {
    ShapeRequest first{};
    uint32_t count = 0;
    uint32_t threads = 0;
    bool default_nedges_per_seed = false;
};
[[nodiscard]] std::vector<Shape> build_shape_batch(const ShapeBatchRequest& request);

// 1 when three consecutive vertices of some ring lie on one line, else 0.
[[nodiscard]] int32_t has_collinear_corner(const Shape& shape);

// The writers of a shape, with the same habits as those of a Polygon:
// - the vertex list: each ring's "x,y" lines, a line "hole" before each hole
//   and a line "part" before each part after the first;
// - WKT: "POLYGON ((shell), (hole), ...)" or "MULTIPOLYGON (((...)), ...)",
//   "POLYGON EMPTY" / "MULTIPOLYGON EMPTY" without parts;
// - GeoJSON: a Feature whose geometry is a Polygon or MultiPolygon (outer
//   rings counter-clockwise, holes clockwise, the right-hand rule of RFC
//   7946), with the properties of a Polygon's feature and holes (made) and,
//   for a multipolygon, parts; the collection item as for a Polygon;
// - a GeoJSON text sequence record (RFC 8142): 0x1E, the Feature, "\n";
// - SVG: every ring in one path filled by the even-odd rule, the holes'
//   outlines in a colour of their own;
// - the TIFF: every ring's outline and every vertex and leftover point;
//   -3 when a point lies off the shape's grid.
void write_vertex_list(const Shape& shape, std::FILE* out);
void write_wkt(const Shape& shape, std::FILE* out);
[[nodiscard]] std::string wkt_text(const Shape& shape);
void write_geojson(const Shape& shape, std::FILE* out);
[[nodiscard]] std::string geojson_text(const Shape& shape);
void write_geojson_collection_item(const Shape& shape, size_t index, std::FILE* out);
void write_geojson_sequence_item(const Shape& shape, std::FILE* out);
void write_geojson_sequence_item(const Polygon& polygon, std::FILE* out);
void write_svg(const Shape& shape, std::FILE* out);
[[nodiscard]] std::string svg_text(const Shape& shape);
[[nodiscard]] int32_t write_image(const Shape& shape, std::FILE* out);

}  // namespace gridpoly
