// The writers of a Shape. Rings go out in their stored order: outer rings
// counter-clockwise with y up, holes clockwise, which is what OGC asks of
// exterior and interior rings and what RFC 7946's right-hand rule asks.

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "gridpoly/gridpoly.h"
#include "image/raster.h"
#include "image/tiff_writer.h"
#include "library/svg_parts.h"
#include "library/text_sink.h"

namespace gridpoly {

namespace {

// Depends on what was asked, not on how many parts were built: parts_asked 1 still gives a
// multipolygon of one part, and 0 a plain polygon.
bool multi(const Shape& shape) { return shape.parts_asked != 0; }

void put_point_pair(const Point& point, const char* between, TextSink& sink) {
    put_int(sink, point.x);
    put(sink, between);
    put_int(sink, point.y);
}

// One "x,y" line for each vertex, with rings left unclosed. A "part" line stands only between
// parts, while a "hole" line comes before each hole.
void put_list(const Shape& shape, TextSink& sink) {
    for (size_t k = 0; k < shape.parts.size(); ++k) {
        if (k != 0) put(sink, "part\n");
        const ShapePart& part = shape.parts[k];
        for (const Point& p : part.shell) {
            put_point_pair(p, ",", sink);
            put(sink, "\n", 1);
        }
        for (const auto& hole : part.holes) {
            put(sink, "hole\n");
            for (const Point& p : hole) {
                put_point_pair(p, ",", sink);
                put(sink, "\n", 1);
            }
        }
    }
}

// "(x y, ..., x0 y0)": a ring closed by its first vertex.
void put_wkt_ring(const std::vector<Point>& ring, TextSink& sink) {
    put(sink, "(", 1);
    for (const Point& p : ring) {
        put_point_pair(p, " ", sink);
        put(sink, ", ", 2);
    }
    // front() needs a ring with at least one vertex.
    put_point_pair(ring.front(), " ", sink);
    put(sink, ")", 1);
}

// The shell has to come first, as WKT tells the exterior ring from the holes by position alone.
void put_wkt_polygon(const ShapePart& part, TextSink& sink) {
    put(sink, "(", 1);
    put_wkt_ring(part.shell, sink);
    for (const auto& hole : part.holes) {
        put(sink, ", ", 2);
        put_wkt_ring(hole, sink);
    }
    put(sink, ")", 1);
}

void put_wkt(const Shape& shape, TextSink& sink) {
    put(sink, multi(shape) ? "MULTIPOLYGON" : "POLYGON");
    // A shape that failed as a whole has no parts and becomes "POLYGON EMPTY" or "MULTIPOLYGON
    // EMPTY". The return also keeps parts.front() below from an empty vector.
    if (shape.parts.empty()) {
        put(sink, " EMPTY\n");
        return;
    }
    put(sink, " ", 1);
    if (!multi(shape)) {
        put_wkt_polygon(shape.parts.front(), sink);
    } else {
        put(sink, "(", 1);
        for (size_t k = 0; k < shape.parts.size(); ++k) {
            if (k != 0) put(sink, ", ", 2);
            put_wkt_polygon(shape.parts[k], sink);
        }
        put(sink, ")", 1);
    }
    put(sink, "\n", 1);
}

void put_position(const Point& point, TextSink& sink) {
    put(sink, "[", 1);
    put_point_pair(point, ",", sink);
    put(sink, "]", 1);
}

// The comma can follow each vertex without a test, because the repeated first vertex always comes
// after it. A triangle gives four positions, the closed ring that GeoJSON requires.
void put_json_ring(const std::vector<Point>& ring, TextSink& sink) {
    put(sink, "[", 1);
    for (const Point& p : ring) {
        put_position(p, sink);
        put(sink, ",", 1);
    }
    put_position(ring.front(), sink);
    put(sink, "]", 1);
}

void put_json_polygon(const ShapePart& part, TextSink& sink) {
    put(sink, "[", 1);
    put_json_ring(part.shell, sink);
    for (const auto& hole : part.holes) {
        put(sink, ",", 1);
        put_json_ring(hole, sink);
    }
    put(sink, "]", 1);
}

// Writes one Feature without a line end, so that each caller can add its own separator. The
// properties carry the options and the outcome, so a failed shape still gives a valid Feature that
// says why it is empty.
void put_feature(const Shape& shape, TextSink& sink) {
    put(sink, "{\"type\":\"Feature\",\"geometry\":");
    // GeoJSON allows a null geometry for a Feature with no location.
    if (shape.parts.empty()) {
        put(sink, "null");
    } else if (!multi(shape)) {
        put(sink, "{\"type\":\"Polygon\",\"coordinates\":");
        put_json_polygon(shape.parts.front(), sink);
        put(sink, "}", 1);
    } else {
        put(sink, "{\"type\":\"MultiPolygon\",\"coordinates\":[");
        for (size_t k = 0; k < shape.parts.size(); ++k) {
            if (k != 0) put(sink, ",", 1);
            put_json_polygon(shape.parts[k], sink);
        }
        put(sink, "]}");
    }
    put(sink, ",\"properties\":{\"seed\":");
    put_int(sink, shape.seed);
    put(sink, ",\"nedges\":");
    put_int(sink, shape.nedges);
    put(sink, ",\"xmax\":");
    put_int(sink, shape.xmax);
    put(sink, ",\"ymax\":");
    put_int(sink, shape.ymax);
    put(sink, ",\"outcome\":\"");
    put(sink, to_string(shape.outcome));
    put(sink, "\",\"leftover\":[");
    for (size_t i = 0; i < shape.leftover.size(); ++i) {
        if (i != 0) put(sink, ",", 1);
        put_position(shape.leftover[i], sink);
    }
    put(sink, "],\"holes\":");
    put_int(sink, shape.holes_made);
    // This is the number of parts built, not parts_asked, so a multipolygon that failed as a whole
    // reports 0.
    if (multi(shape)) {
        put(sink, ",\"parts\":");
        put_int(sink, static_cast<int64_t>(shape.parts.size()));
    }
    put(sink, "}}");
}

// Counts all points that get a dot, leftover ones included; svg_sizes derives the spacing, and
// from it the dot and line sizes, from this number.
size_t point_count(const Shape& shape) {
    size_t count = shape.leftover.size();
    for (const ShapePart& part : shape.parts) {
        count += part.shell.size();
        for (const auto& hole : part.holes) count += hole.size();
    }
    return count;
}

// A subpath such as "M0,0L4,0 4,3Z". Pairs after the first L need no letter of their own, and Z
// draws the closing edge, so the first vertex is not repeated.
void put_svg_ring(const std::vector<Point>& ring, TextSink& sink) {
    put(sink, "M", 1);
    for (size_t i = 0; i < ring.size(); ++i) {
        if (i == 1) put(sink, "L", 1);
        if (i > 1) put(sink, " ", 1);
        put_point_pair(ring[i], ",", sink);
    }
    put(sink, "Z", 1);
}

void put_svg(const Shape& shape, TextSink& sink) {
    const SvgSizes sizes = svg_sizes(shape.xmax, shape.ymax, point_count(shape));
    put_svg_head(sizes,
                 SvgTitle{shape.seed, shape.nedges, shape.xmax, shape.ymax, shape.holes,
                          multi(shape) ? shape.parts_asked : 0, shape.outcome},
                 sink);
    // Gathers the vertices of all parts, so that their dots make one element, drawn after every
    // fill.
    std::vector<Point> vertices;
    for (const ShapePart& part : shape.parts) {
        // The part's inside: the outer ring and its holes in one path, the
        // holes left empty by the even-odd rule.
        put(sink,
            "<path fill=\"#cfe0f3\" fill-rule=\"evenodd\" stroke=\"#1b4f8a\" stroke-width=\"");
        put_thousandths(sink, sizes.line_thousandths);
        put(sink, "\" d=\"");
        put_svg_ring(part.shell, sink);
        for (const auto& hole : part.holes) put_svg_ring(hole, sink);
        put(sink, "\"/>\n");
        // The holes are drawn a second time for their own outline colour. With no fill, this path
        // leaves the openings of the first one empty.
        if (!part.holes.empty()) {
            put(sink, "<path fill=\"none\" stroke=\"#c05a00\" stroke-width=\"");
            put_thousandths(sink, sizes.line_thousandths);
            put(sink, "\" d=\"");
            for (const auto& hole : part.holes) put_svg_ring(hole, sink);
            put(sink, "\"/>\n");
        }
        vertices.insert(vertices.end(), part.shell.begin(), part.shell.end());
        for (const auto& hole : part.holes)
            vertices.insert(vertices.end(), hole.begin(), hole.end());
    }
    // SVG paints in document order, so the dots lie over the outlines, and the leftover points
    // over the vertex dots.
    put_dots(vertices, "#0b2545", sizes.dot_thousandths, sink);
    put_dots(shape.leftover, "#d7301f", sizes.leftover_thousandths, sink);
    put(sink, "</g>\n</svg>\n");
}

// Runs one of the put functions into a string instead of a file, so both forms of output share the
// same code. If memory runs out, the partial text is dropped and an empty string returned.
template <typename Writer>
std::string as_text(const Shape& shape, Writer writer) {
    std::string text;
    TextSink sink{nullptr, &text};
    try {
        writer(shape, sink);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return text;
}

// Holds for an empty list too, so a shape without leftover points passes.
bool on_grid(const std::vector<Point>& points, const Shape& shape) {
    return std::all_of(points.begin(), points.end(), [&shape](const Point& p) {
        return p.x >= 0 && p.y >= 0 && p.x < shape.xmax && p.y < shape.ymax;
    });
}

void put_geojson_line(const Shape& shape, TextSink& sink) {
    put_feature(shape, sink);
    put(sink, "\n", 1);
}

}  // namespace

// A TextSink given a file and no string sends the text to out; finish comes after the last put.
void write_vertex_list(const Shape& shape, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_list(shape, sink);
    finish(sink);
}

void write_wkt(const Shape& shape, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_wkt(shape, sink);
    finish(sink);
}

std::string wkt_text(const Shape& shape) { return as_text(shape, put_wkt); }

void write_geojson(const Shape& shape, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_geojson_line(shape, sink);
    finish(sink);
}

std::string geojson_text(const Shape& shape) { return as_text(shape, put_geojson_line); }

// The separator goes before each item, so no comma trails after the last. The caller passes index
// 0 for the first item, and writes the collection's opening and closing itself.
void write_geojson_collection_item(const Shape& shape, size_t index, std::FILE* out) {
    TextSink sink{out, nullptr};
    put(sink, index == 0 ? "\n" : ",\n");
    put_feature(shape, sink);
    finish(sink);
}

// In a GeoJSON text sequence each record starts with the control character 0x1e and ends with a
// line feed, which put_geojson_line adds.
void write_geojson_sequence_item(const Shape& shape, std::FILE* out) {
    TextSink sink{out, nullptr};
    put(sink, "\x1e", 1);
    put_geojson_line(shape, sink);
    finish(sink);
}

void write_geojson_sequence_item(const Polygon& polygon, std::FILE* out) {
    // Written straight to the file, as write_geojson takes the file and not a sink; it has to
    // precede the record.
    std::fputc(0x1e, out);
    write_geojson(polygon, out);
}

void write_svg(const Shape& shape, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_svg(shape, sink);
    finish(sink);
}

std::string svg_text(const Shape& shape) { return as_text(shape, put_svg); }

// Returns 0 once the picture has been handed to write_tiff, -1 if the outcome leaves nothing to
// draw, -2 if memory runs out, and -3 if the grid or a point is out of range. Each failure returns
// before anything goes to out.
int32_t write_image(const Shape& shape, std::FILE* out) {
    if (shape.outcome != Outcome::COMPLETE && shape.outcome != Outcome::NONCONVERGENCE) {
        return -1;
    }
    // The sides are tested before they are multiplied and used as the raster's size, since the
    // shape arrives from the caller. The product is taken in 64 bits.
    if (shape.xmax < 2 || shape.ymax < 2 ||
        int64_t{shape.xmax} * shape.ymax >= (int64_t{1} << 30)) {
        return -3;
    }
    // Every point is tested before any drawing, because the coordinates select cells of the
    // raster: on a grid 10 wide, x = 10 is already outside its row.
    bool inside = on_grid(shape.leftover, shape);
    for (const ShapePart& part : shape.parts) {
        inside = inside && on_grid(part.shell, shape);
        for (const auto& hole : part.holes) inside = inside && on_grid(hole, shape);
    }
    if (!inside) return -3;
    const size_t cells = static_cast<size_t>(shape.xmax) * static_cast<size_t>(shape.ymax);
    // One byte for each cell. The nothrow form gives null on failure, which becomes -2, and the
    // unique_ptr frees the raster on every way out.
    std::unique_ptr<uint8_t[]> raster(new (std::nothrow) uint8_t[cells]);
    if (!raster) return -2;
    // new leaves the bytes uninitialised, so they must be cleared before the first outline.
    raster_clear(raster.get(), shape.xmax, shape.ymax);
    try {
        for (const ShapePart& part : shape.parts) {
            // Each outline in the construction's order, clockwise with y up,
            // as the picture of a Polygon draws it.
            std::vector<Point> ring(part.shell.rbegin(), part.shell.rend());
            draw_outline(static_cast<uint32_t>(ring.size()), ring.data(), raster.get(), shape.xmax,
                         shape.ymax);
            // The holes are stored clockwise already and need no reversed copy.
            for (const auto& hole : part.holes) {
                draw_outline(static_cast<uint32_t>(hole.size()), hole.data(), raster.get(),
                             shape.xmax, shape.ymax);
            }
        }
    } catch (const std::bad_alloc&) {
        return -2;
    }
    // A second pass over all parts, so that no vertex is marked until every outline has been
    // drawn. The order of the vertices does not matter here, so the shell is used as stored.
    for (const ShapePart& part : shape.parts) {
        mark_points(static_cast<uint32_t>(part.shell.size()), part.shell.data(), raster.get(),
                    shape.xmax, shape.ymax);
        for (const auto& hole : part.holes) {
            mark_points(static_cast<uint32_t>(hole.size()), hole.data(), raster.get(), shape.xmax,
                        shape.ymax);
        }
    }
    if (!shape.leftover.empty()) {
        mark_points(static_cast<uint32_t>(shape.leftover.size()), shape.leftover.data(),
                    raster.get(), shape.xmax, shape.ymax);
    }
    write_tiff(raster.get(), shape.xmax, shape.ymax, out);
    return 0;
}

}  // namespace gridpoly
