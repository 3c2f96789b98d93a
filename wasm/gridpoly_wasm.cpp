// The facade for JavaScript through embind: builds return plain objects whose
// rings are Int32Array (x, y interleaved), and the writers take such an
// object back, rebuild the facade's value from it and return the facade's
// text. Nothing here decides anything about a polygon; web/package/index.js
// checks the argument types and turns range messages into RangeError.

#include <emscripten/bind.h>
#include <emscripten/val.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace {

using emscripten::val;

// Flattens the points as x then y, so n points become 2n numbers: (1,2), (3,4) give 1, 2, 3, 4. No
// points give an array of length zero, not null or undefined.
val int32_array(const std::vector<gridpoly::Point>& points) {
    std::vector<int32_t> flat;
    flat.reserve(points.size() * 2);
    for (const gridpoly::Point& p : points) {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    // Int32Array.from copies out of the heap, so the vector can go.
    return val::global("Int32Array")
        .call<val>("from", val(emscripten::typed_memory_view(flat.size(), flat.data())));
}

// The inverse of int32_array. The numbers are copied out of the JavaScript array first, so the
// points don't depend on it afterwards. The count is halved by integer division, so an odd last
// number is dropped: five numbers give two points.
std::vector<gridpoly::Point> points_of(const val& ring) {
    const std::vector<int32_t> flat = emscripten::convertJSArrayToNumberVector<int32_t>(ring);
    std::vector<gridpoly::Point> points(flat.size() / 2);
    for (size_t i = 0; i < points.size(); ++i) points[i] = {flat[2 * i], flat[2 * i + 1]};
    return points;
}

// Sets the properties that polygons and shapes share. polygon_of and shape_of read them back by
// the same spelling, so a property renamed here must be renamed there too.
val common(gridpoly::Outcome outcome, uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
           const std::vector<gridpoly::Point>& leftover) {
    val result = val::object();
    // The outcome travels as its name, not its number; outcome_of turns the name back into the
    // enumerator.
    result.set("outcome", std::string(gridpoly::to_string(outcome)));
    result.set("seed", seed);
    result.set("nedges", nedges);
    result.set("xmax", xmax);
    result.set("ymax", ymax);
    result.set("leftover", int32_array(leftover));
    return result;
}

// Gives a polygon the same nesting as a shape, parts holding rings holding numbers, so that a
// caller can walk both kinds with one loop. A polygon has at most one part with one ring.
val polygon_value(const gridpoly::Polygon& polygon) {
    val result = common(polygon.outcome, polygon.seed, polygon.nedges, polygon.xmax, polygon.ymax,
                        polygon.leftover);
    val parts = val::array();
    // Without vertices, parts stays an empty array rather than holding an empty ring; polygon_of
    // tests that length before it reads a ring.
    if (!polygon.vertices.empty()) {
        val rings = val::array();
        rings.call<void>("push", int32_array(polygon.vertices));
        parts.call<void>("push", rings);
    }
    result.set("parts", parts);
    return result;
}

// Within each part the shell is pushed first and the holes after it. shape_of tells them apart by
// this position alone, so the order must hold: a part with two holes becomes three rings, with the
// shell at index 0.
val shape_value(const gridpoly::Shape& shape) {
    val result =
        common(shape.outcome, shape.seed, shape.nedges, shape.xmax, shape.ymax, shape.leftover);
    result.set("holes", shape.holes);
    result.set("partsAsked", shape.parts_asked);
    result.set("holesMade", shape.holes_made);
    result.set("holesPartial", shape.holes_partial);
    val parts = val::array();
    for (const gridpoly::ShapePart& part : shape.parts) {
        val rings = val::array();
        rings.call<void>("push", int32_array(part.shell));
        for (const std::vector<gridpoly::Point>& hole : part.holes)
            rings.call<void>("push", int32_array(hole));
        parts.call<void>("push", rings);
    }
    result.set("parts", parts);
    return result;
}

// Finds the enumerator by comparing the name with to_string of each value from 0 to CANCELLED.
// This relies on the values being contiguous and CANCELLED being the highest; the name of an
// enumerator placed after it would not be found.
gridpoly::Outcome outcome_of(const std::string& name) {
    for (int32_t k = 0; k <= static_cast<int32_t>(gridpoly::Outcome::CANCELLED); ++k) {
        const auto outcome = static_cast<gridpoly::Outcome>(k);
        if (name == gridpoly::to_string(outcome)) return outcome;
    }
    // A name that matches no enumerator is not an error here but becomes OUT_OF_RANGE.
    return gridpoly::Outcome::OUT_OF_RANGE;
}

// Rebuilds the facade's value from the object that polygon_value makes. Only the first ring of the
// first part is read; further parts or rings are ignored.
gridpoly::Polygon polygon_of(const val& value) {
    gridpoly::Polygon polygon;
    polygon.outcome = outcome_of(value["outcome"].as<std::string>());
    polygon.seed = value["seed"].as<uint32_t>();
    polygon.nedges = value["nedges"].as<int32_t>();
    polygon.xmax = value["xmax"].as<int32_t>();
    polygon.ymax = value["ymax"].as<int32_t>();
    polygon.leftover = points_of(value["leftover"]);
    const val parts = value["parts"];
    // In an empty array parts[0] is undefined, and taking [0] of that would throw in JavaScript,
    // hence the length test.
    if (parts["length"].as<uint32_t>() > 0) polygon.vertices = points_of(parts[0][0]);
    return polygon;
}

gridpoly::Shape shape_of(const val& value) {
    gridpoly::Shape shape;
    shape.outcome = outcome_of(value["outcome"].as<std::string>());
    shape.seed = value["seed"].as<uint32_t>();
    shape.nedges = value["nedges"].as<int32_t>();
    shape.xmax = value["xmax"].as<int32_t>();
    shape.ymax = value["ymax"].as<int32_t>();
    shape.holes = value["holes"].as<int32_t>();
    shape.parts_asked = value["partsAsked"].as<int32_t>();
    shape.holes_made = value["holesMade"].as<uint32_t>();
    shape.holes_partial = value["holesPartial"].as<uint32_t>();
    shape.leftover = points_of(value["leftover"]);
    const val parts = value["parts"];
    const uint32_t count = parts["length"].as<uint32_t>();
    // Sized up front so that part k of the object lands at index k, including a part that has no
    // rings.
    shape.parts.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        const val rings = parts[k];
        const uint32_t rings_count = rings["length"].as<uint32_t>();
        // Such a part keeps its place with an empty shell and no holes; rings[0] would be
        // undefined here.
        if (rings_count == 0) continue;
        shape.parts[k].shell = points_of(rings[0]);
        // Starts at 1 because ring 0 is the shell.
        for (uint32_t r = 1; r < rings_count; ++r)
            shape.parts[k].holes.push_back(points_of(rings[r]));
    }
    return shape;
}

// Gathers the flat arguments into the facade's request. The build, the batch and the range message
// all go through it, so the same arguments mean the same request in each. Most parameters are
// int32_t, so the compiler won't notice two that are swapped.
gridpoly::ShapeRequest shape_request(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
                                     int32_t holes, int32_t hole_low, int32_t hole_high,
                                     int32_t parts) {
    gridpoly::ShapeRequest request;
    request.seed = seed;
    request.nedges = nedges;
    request.grid = {xmax, ymax};
    request.holes = holes;
    request.hole_low = hole_low;
    request.hole_high = hole_high;
    request.parts = parts;
    return request;
}

// The gridpoly:: qualifier in the body selects the facade's function over this one of the same
// name.
std::string range_message(int32_t nedges, int32_t xmax, int32_t ymax) {
    return gridpoly::range_message(nedges, {xmax, ymax});
}

std::string shape_range_message(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
                                int32_t holes, int32_t hole_low, int32_t hole_high, int32_t parts) {
    return gridpoly::shape_range_message(
        shape_request(seed, nedges, xmax, ymax, holes, hole_low, hole_high, parts));
}

// The built polygon is a temporary; polygon_value copies its points into JavaScript arrays before
// it is destroyed.
val build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    return polygon_value(gridpoly::build_polygon(seed, nedges, xmax, ymax));
}

val build_shape(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax, int32_t holes,
                int32_t hole_low, int32_t hole_high, int32_t parts) {
    return shape_value(gridpoly::build_shape(
        shape_request(seed, nedges, xmax, ymax, holes, hole_low, hole_high, parts)));
}

// Batches on the calling thread: this build has no threads to start.
val build_batch(uint32_t first_seed, uint32_t count, int32_t nedges, int32_t xmax, int32_t ymax,
                bool default_nedges_per_seed) {
    gridpoly::BatchRequest request;
    request.first_seed = first_seed;
    request.count = count;
    request.nedges = nedges;
    request.grid = {xmax, ymax};
    request.threads = 1;
    request.default_nedges_per_seed = default_nedges_per_seed;
    val result = val::array();
    // The batch is built in full before the first value is converted, so its C++ results and the
    // growing JavaScript array exist side by side until the loop ends.
    for (const gridpoly::Polygon& polygon : gridpoly::build_batch(request))
        result.call<void>("push", polygon_value(polygon));
    return result;
}

val build_shape_batch(uint32_t first_seed, uint32_t count, int32_t nedges, int32_t xmax,
                      int32_t ymax, int32_t holes, int32_t hole_low, int32_t hole_high,
                      int32_t parts, bool default_nedges_per_seed) {
    gridpoly::ShapeBatchRequest request;
    // One request describes the whole batch, with first_seed as its seed; the count is kept beside
    // it.
    request.first =
        shape_request(first_seed, nedges, xmax, ymax, holes, hole_low, hole_high, parts);
    request.count = count;
    request.threads = 1;
    request.default_nedges_per_seed = default_nedges_per_seed;
    val result = val::array();
    for (const gridpoly::Shape& shape : gridpoly::build_shape_batch(request))
        result.call<void>("push", shape_value(shape));
    return result;
}

// The vertex list writers take a FILE; a memory stream hands their bytes back.
template <typename Value>
std::string vertex_list_of(const Value& value) {
    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    // If the stream can't be opened, the caller gets an empty string, not an exception.
    if (stream == nullptr) return {};
    gridpoly::write_vertex_list(value, stream);
    // Closing must come before the copy: bytes and size are only brought up to date when the
    // stream is flushed or closed.
    std::fclose(stream);
    std::string text(bytes, size);
    // The stream's buffer is allocated with malloc and belongs to the caller, so it is freed once
    // text holds its own copy.
    std::free(bytes);
    return text;
}

// Rebuilds the polygon on each call, then picks the writer by exact, case-sensitive name. Any
// other format gives the vertex list.
std::string polygon_text(const val& value, const std::string& format) {
    const gridpoly::Polygon polygon = polygon_of(value);
    if (format == "wkt") return gridpoly::wkt_text(polygon);
    if (format == "geojson") return gridpoly::geojson_text(polygon);
    if (format == "svg") return gridpoly::svg_text(polygon);
    return vertex_list_of(polygon);
}

// The same choice as in polygon_text, with the writers' overloads for Shape.
std::string shape_text(const val& value, const std::string& format) {
    const gridpoly::Shape shape = shape_of(value);
    if (format == "wkt") return gridpoly::wkt_text(shape);
    if (format == "geojson") return gridpoly::geojson_text(shape);
    if (format == "svg") return gridpoly::svg_text(shape);
    return vertex_list_of(shape);
}

int32_t default_nedges(uint32_t seed) { return gridpoly::default_nedges(seed); }

// The end of the allocator's heap (this malloc's mallinfo reads zero), for
// the tests that check that calls leave nothing behind: a leak moves it on.
uint32_t heap_end() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sbrk(0))); }

}  // namespace

// The quoted names are what JavaScript calls, so changing one breaks its callers even though the
// C++ still compiles.
EMSCRIPTEN_BINDINGS(gridpoly) {
    emscripten::function("buildPolygon", &build_polygon);
    emscripten::function("buildShape", &build_shape);
    emscripten::function("buildBatch", &build_batch);
    emscripten::function("buildShapeBatch", &build_shape_batch);
    emscripten::function("polygonText", &polygon_text);
    emscripten::function("shapeText", &shape_text);
    emscripten::function("rangeMessage", &range_message);
    emscripten::function("shapeRangeMessage", &shape_range_message);
    emscripten::function("defaultNedges", &default_nedges);
    emscripten::function("heapEnd", &heap_end);
    // The limits are exported from the facade's own constants, so JavaScript needs no copies that
    // could drift from them.
    emscripten::constant("MAX_HOLES", gridpoly::MAX_HOLES);
    emscripten::constant("MAX_HOLE_SIZE", gridpoly::MAX_HOLE_SIZE);
    emscripten::constant("MAX_PARTS", gridpoly::MAX_PARTS);
}
