// Well-known text and GeoJSON. Both write the ring in the order of the vertex
// list, which is counter-clockwise with y up: what OGC asks of an exterior
// ring and what RFC 7946's right-hand rule asks of a polygon's outer ring.

#include <new>
#include <string>

#include "gridpoly/gridpoly.h"
#include "library/text_sink.h"

namespace gridpoly {

namespace {

void put_wkt(const Polygon& polygon, TextSink& sink) {
    if (polygon.vertices.empty()) {
        put(sink, "POLYGON EMPTY\n");
        return;
    }
    put(sink, "POLYGON ((");
    for (const Point& vertex : polygon.vertices) {
        put_int(sink, vertex.x);
        put(sink, " ", 1);
        put_int(sink, vertex.y);
        put(sink, ", ", 2);
    }
    // The ring is closed by its first vertex once more.
    put_int(sink, polygon.vertices.front().x);
    put(sink, " ", 1);
    put_int(sink, polygon.vertices.front().y);
    put(sink, "))\n");
}

void put_position(const Point& point, TextSink& sink) {
    put(sink, "[", 1);
    put_int(sink, point.x);
    put(sink, ",", 1);
    put_int(sink, point.y);
    put(sink, "]", 1);
}

// One Feature, without a line end.
void put_feature(const Polygon& polygon, TextSink& sink) {
    put(sink, "{\"type\":\"Feature\",\"geometry\":");
    if (polygon.vertices.empty()) {
        put(sink, "null");
    } else {
        put(sink, "{\"type\":\"Polygon\",\"coordinates\":[[");
        for (const Point& vertex : polygon.vertices) {
            put_position(vertex, sink);
            put(sink, ",", 1);
        }
        put_position(polygon.vertices.front(), sink);
        put(sink, "]]}");
    }
    put(sink, ",\"properties\":{\"seed\":");
    put_int(sink, polygon.seed);
    put(sink, ",\"nedges\":");
    put_int(sink, polygon.nedges);
    put(sink, ",\"xmax\":");
    put_int(sink, polygon.xmax);
    put(sink, ",\"ymax\":");
    put_int(sink, polygon.ymax);
    put(sink, ",\"outcome\":\"");
    put(sink, to_string(polygon.outcome));
    put(sink, "\",\"leftover\":[");
    for (size_t i = 0; i < polygon.leftover.size(); ++i) {
        if (i != 0) put(sink, ",", 1);
        put_position(polygon.leftover[i], sink);
    }
    put(sink, "]}}");
}

}  // namespace

void write_wkt(const Polygon& polygon, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_wkt(polygon, sink);
    finish(sink);
}

std::string wkt_text(const Polygon& polygon) {
    std::string text;
    TextSink sink{nullptr, &text};
    try {
        put_wkt(polygon, sink);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return text;
}

void write_geojson(const Polygon& polygon, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_feature(polygon, sink);
    put(sink, "\n", 1);
    finish(sink);
}

std::string geojson_text(const Polygon& polygon) {
    std::string text;
    TextSink sink{nullptr, &text};
    try {
        put_feature(polygon, sink);
        put(sink, "\n", 1);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return text;
}

// The collection puts one Feature on each line: begin opens the array, each
// item starts its own line (after a comma from the second on), end closes it
// on a line of its own.
void write_geojson_collection_begin(std::FILE* out) {
    std::fputs("{\"type\":\"FeatureCollection\",\"features\":[", out);
}

void write_geojson_collection_item(const Polygon& polygon, size_t index, std::FILE* out) {
    TextSink sink{out, nullptr};
    put(sink, index == 0 ? "\n" : ",\n");
    put_feature(polygon, sink);
    finish(sink);
}

void write_geojson_collection_end(std::FILE* out) { std::fputs("\n]}\n", out); }

void write_geojson_collection(const std::vector<Polygon>& polygons, std::FILE* out) {
    write_geojson_collection_begin(out);
    for (size_t i = 0; i < polygons.size(); ++i) {
        write_geojson_collection_item(polygons[i], i, out);
    }
    write_geojson_collection_end(out);
}

}  // namespace gridpoly
