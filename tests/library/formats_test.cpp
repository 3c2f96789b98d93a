#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "support/capture.h"

namespace gridpoly {
namespace {

using testing::Capture;
using testing::capture_close;
using testing::capture_open;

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
        Capture wkt = capture_open();
        Capture geojson = capture_open();
        Capture svg = capture_open();
        write_wkt(polygon, wkt.stream);
        write_geojson(polygon, geojson.stream);
        write_svg(polygon, svg.stream);
        EXPECT_EQ(capture_close(wkt), wkt_text(polygon));
        EXPECT_EQ(capture_close(geojson), geojson_text(polygon));
        EXPECT_EQ(capture_close(svg), svg_text(polygon));
    }
}

TEST(Formats, CollectionHoldsOneFeatureALine) {
    const std::vector<Polygon> polygons = {quadrilateral(), nothing_built()};
    Capture whole = capture_open();
    Capture parts = capture_open();
    Capture empty = capture_open();
    write_geojson_collection(polygons, whole.stream);
    write_geojson_collection_begin(parts.stream);
    for (size_t i = 0; i < polygons.size(); ++i) {
        write_geojson_collection_item(polygons[i], i, parts.stream);
    }
    write_geojson_collection_end(parts.stream);
    write_geojson_collection({}, empty.stream);

    std::string expected = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    expected += geojson_text(polygons[0]);
    expected.back() = ',';
    expected += '\n';
    expected += geojson_text(polygons[1]);
    expected += "]}\n";
    const std::string streamed = capture_close(parts);
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(capture_close(whole), streamed);
    EXPECT_EQ(capture_close(empty), "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");
}

}  // namespace
}  // namespace gridpoly
