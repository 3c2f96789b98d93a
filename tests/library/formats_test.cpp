#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace gridpoly {
namespace {

// Everything written to a temporary stream.
struct Stream {
    std::FILE* file = std::tmpfile();
    ~Stream() { std::fclose(file); }
    std::string bytes() {
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
};

// A nonconvergence as the library reports one: a quadrilateral, counter-
// clockwise with y up, one point left inside, and a seed above 2^31 that
// must print unsigned.
Polygon quadrilateral() {
    return {Outcome::NONCONVERGENCE,
            12,
            10,
            {{1, 0}, {11, 2}, {4, 9}, {0, 5}},
            {{5, 4}},
            4000000000u,
            5};
}

Polygon nothing_built() { return {Outcome::ON_ONE_LINE, 1000, 2, {}, {}, 7, 3}; }

TEST(Formats, WktClosesTheRingInListOrder) {
    EXPECT_EQ(wkt_text(quadrilateral()), "POLYGON ((1 0, 11 2, 4 9, 0 5, 1 0))\n");
    EXPECT_EQ(wkt_text(nothing_built()), "POLYGON EMPTY\n");
}

TEST(Formats, GeoJsonFeatureCarriesTheRequestAndTheLeftover) {
    EXPECT_EQ(geojson_text(quadrilateral()),
              "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\",\"coordinates\":"
              "[[[1,0],[11,2],[4,9],[0,5],[1,0]]]},\"properties\":{\"seed\":4000000000,"
              "\"nedges\":5,\"xmax\":12,\"ymax\":10,\"outcome\":\"nonconvergence\","
              "\"leftover\":[[5,4]]}}\n");
    EXPECT_EQ(geojson_text(nothing_built()),
              "{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"seed\":7,\"nedges\":3,"
              "\"xmax\":1000,\"ymax\":2,\"outcome\":\"on_one_line\",\"leftover\":[]}}\n");
}

TEST(Formats, SvgDrawsTheGridAsItsViewBox) {
    EXPECT_EQ(svg_text(quadrilateral()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"853\" "
              "viewBox=\"0 0 12 10\">\n"
              "<title>gridpoly seed 4000000000: -n 5 -s 12 10, nonconvergence</title>\n"
              "<rect width=\"12\" height=\"10\" fill=\"#ffffff\"/>\n"
              "<g transform=\"translate(0.5 0.5)\" stroke-linecap=\"round\" "
              "stroke-linejoin=\"round\">\n"
              "<polygon fill=\"#cfe0f3\" stroke=\"#1b4f8a\" stroke-width=\"0.125\" "
              "points=\"1,0 11,2 4,9 0,5\"/>\n"
              "<path fill=\"none\" stroke=\"#0b2545\" stroke-width=\"0.500\" "
              "d=\"M1 0h0M11 2h0M4 9h0M0 5h0\"/>\n"
              "<path fill=\"none\" stroke=\"#d7301f\" stroke-width=\"0.500\" d=\"M5 4h0\"/>\n"
              "</g>\n</svg>\n");
    // A grid out of range still gives a document with a usable view box.
    const std::string svg = svg_text(build_polygon(1, 3, -4, 0));
    EXPECT_NE(svg.find("viewBox=\"0 0 1 1\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("-s -4 0, out_of_range"), std::string::npos) << svg;
}

TEST(Formats, StreamsGetTheBytesOfTheTexts) {
    const Polygon polygons[] = {quadrilateral(), nothing_built(), build_polygon(0, 99, 256, 256),
                                build_polygon(1000000000u, 30, 256, 256)};
    for (const Polygon& polygon : polygons) {
        SCOPED_TRACE(to_string(polygon.outcome));
        Stream wkt, geojson, svg;
        write_wkt(polygon, wkt.file);
        write_geojson(polygon, geojson.file);
        write_svg(polygon, svg.file);
        EXPECT_EQ(wkt.bytes(), wkt_text(polygon));
        EXPECT_EQ(geojson.bytes(), geojson_text(polygon));
        EXPECT_EQ(svg.bytes(), svg_text(polygon));
    }
}

TEST(Formats, CollectionHoldsOneFeatureALine) {
    const std::vector<Polygon> polygons = {quadrilateral(), nothing_built()};
    Stream whole, parts, empty;
    write_geojson_collection(polygons, whole.file);
    write_geojson_collection_begin(parts.file);
    for (size_t i = 0; i < polygons.size(); ++i) {
        write_geojson_collection_item(polygons[i], i, parts.file);
    }
    write_geojson_collection_end(parts.file);
    write_geojson_collection({}, empty.file);

    std::string expected = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    expected += geojson_text(polygons[0]);
    expected.back() = ',';
    expected += '\n';
    expected += geojson_text(polygons[1]);
    expected += "]}\n";
    const std::string streamed = parts.bytes();
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(whole.bytes(), streamed);
    EXPECT_EQ(empty.bytes(), "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");
}

}  // namespace
}  // namespace gridpoly
