/*
 * Checks the writers that turn a Polygon into WKT, GeoJSON, SVG, a vertex list and an image. Two
 * hand-made polygons give known values, so whole texts can be compared byte for byte, and the
 * stream writers are then held to the bytes of the text functions through captured streams. The
 * Misuse tests edit a fresh copy of the quadrilateral for each table row and expect write_image to
 * refuse it with nothing written, while the text writers still print it.
 */
#include <gtest/gtest.h>

#include <cstdint>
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
    // After the outcome come xmax, ymax, the ring, the leftover, the seed and nedges. Four ring
    // vertices and one leftover point add up to nedges 5. The misuse rows break this polygon one
    // fact at a time, so it must itself stay consistent: keep that sum, and keep the points inside
    // 12 x 10.
    return {Outcome::NONCONVERGENCE,
            12,
            10,
            {{1, 0}, {11, 2}, {4, 9}, {0, 5}},
            {{5, 4}},
            4000000000u,
            5};
}

// A request within range that ended without ring or leftover, so the writers have to show an
// absent geometry.
Polygon nothing_built() { return {Outcome::ON_ONE_LINE, 1000, 2, {}, {}, 7, 3}; }

TEST(Formats, WktClosesTheRingInListOrder) {
    // WKT repeats the first vertex, 1 0, at the end of the ring; the vertex list itself holds it
    // once.
    EXPECT_EQ(wkt_text(quadrilateral()), "POLYGON ((1 0, 11 2, 4 9, 0 5, 1 0))\n");
    EXPECT_EQ(wkt_text(nothing_built()), "POLYGON EMPTY\n");
}

TEST(Formats, GeoJsonFeatureCarriesTheRequestAndTheLeftover) {
    // Read as a signed 32-bit value the seed would print as -294967296.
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
    // The height follows the grid's proportions: 1024 * 10 / 12 is 853 after rounding down. The
    // half-cell shift puts points at cell centres, so x = 11 lands at 11.5 in a box 12 wide. Each
    // "h0" is a line of no length, which the round caps turn into a dot.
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
    // The view box has both sides raised to 1, while the title below keeps the -4 and 0 that were
    // asked for.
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
    // The same list goes through the one-call writer (whole) and through the begin, item and end
    // calls in that order (parts); empty takes a collection without features.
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
    // A feature's text ends in a newline. Overwriting that newline with a comma and adding a new
    // one gives the separator between two features; the last feature keeps its plain newline
    // before the closing bracket.
    expected.back() = ',';
    expected += '\n';
    expected += geojson_text(polygons[1]);
    expected += "]}\n";
    const std::string streamed = capture_close(parts);
    EXPECT_EQ(streamed, expected);
    EXPECT_EQ(capture_close(whole), streamed);
    EXPECT_EQ(capture_close(empty), "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");
}

// Polygons edited after their build, or made by hand, as a careless caller
// passes them: each must be refused by write_image before it reaches the
// raster (an edited grid or an off-grid point once wrote outside it).
struct Misuse {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*edit)(Polygon&);
};

constexpr int32_t INT_LOW = INT32_MIN;
constexpr int32_t INT_HIGH = INT32_MAX;

// Each row starts from the quadrilateral with 4 vertices, 1 leftover and nedges 5. With xmax 5,
// for example, the vertex at x = 11 is off the grid; with the first vertex repeated, all points
// are on the grid but 5 + 1 no longer equals 5.
const Misuse MISUSES[] = {
    {"xmax shrunk", [](Polygon& p) { p.xmax = 5; }},
    {"ymax shrunk", [](Polygon& p) { p.ymax = 4; }},
    {"no grid", [](Polygon& p) { p.xmax = p.ymax = 0; }},
    {"negative grid", [](Polygon& p) { p.xmax = p.ymax = -12; }},
    {"grid too large", [](Polygon& p) { p.xmax = p.ymax = INT_HIGH; }},
    {"vertex left of the grid", [](Polygon& p) { p.vertices[1].x = -1; }},
    {"vertex below the grid", [](Polygon& p) { p.vertices[2].y = p.ymax; }},
    {"vertex at the lowest int", [](Polygon& p) { p.vertices[0].x = p.vertices[0].y = INT_LOW; }},
    {"leftover off the grid", [](Polygon& p) { p.leftover[0].x = p.xmax; }},
    {"no vertices", [](Polygon& p) { p.vertices.clear(); }},
    {"two vertices", [](Polygon& p) { p.vertices.resize(2); }},
    {"nedges edited", [](Polygon& p) { p.nedges = 3; }},
    {"nedges negative", [](Polygon& p) { p.nedges = -5; }},
    {"leftover after complete", [](Polygon& p) { p.outcome = Outcome::COMPLETE; }},
    {"vertex repeated", [](Polygon& p) { p.vertices.push_back(p.vertices[0]); }},
};

TEST(Misuse, WriteImageRefusesAPolygonThatDoesNotFitItsGrid) {
    Capture control = capture_open();
    // The unedited polygon has to be written, or the refusals below would prove nothing about the
    // edits. Its size is 360 + 206 = 566 bytes.
    ASSERT_EQ(write_image(quadrilateral(), control.stream), IMAGE_WRITTEN);
    EXPECT_EQ(capture_close(control).size(), 3u * 12 * 10 + 206);
    for (const Misuse& misuse : MISUSES) {
        SCOPED_TRACE(misuse.name);
        Polygon polygon = quadrilateral();
        misuse.edit(polygon);
        Capture image = capture_open();
        EXPECT_EQ(write_image(polygon, image.stream), IMAGE_INVALID);
        // The refusal has to come before the first byte, so that the caller's stream is left
        // untouched.
        EXPECT_EQ(capture_close(image), "");
    }
    // A built polygon on a large grid, its grid halved: most points fall off.
    Polygon built = build_polygon(3, 2000, 4096, 4096);
    // Without vertices the polygon could be turned away for that reason alone, and the halved grid
    // would not be tested.
    ASSERT_NE(built.vertices.size(), 0u);
    built.xmax = built.ymax = 2048;
    Capture image = capture_open();
    EXPECT_EQ(write_image(built, image.stream), IMAGE_INVALID);
    EXPECT_EQ(capture_close(image), "");
}

TEST(Misuse, APolygonNeverBuiltHasNoPicture) {
    // Zero-initialised, or default-initialised: not complete, so no picture
    // (it once wrote a 0 x 0 TIFF that readers reject).
    const Polygon zeroed{};
    EXPECT_EQ(zeroed.outcome, Outcome::OUT_OF_RANGE);
    // No braces here: the values checked next must come from the type's own defaults.
    Polygon defaulted;
    EXPECT_EQ(defaulted.outcome, Outcome::OUT_OF_RANGE);
    EXPECT_EQ(defaulted.xmax, 0);
    Polygon unknown{};
    // A value that names no outcome must be treated as not complete, too.
    unknown.outcome = static_cast<Outcome>(99);
    for (const Polygon& polygon : {zeroed, nothing_built(), unknown}) {
        Capture image = capture_open();
        // This code differs from IMAGE_INVALID above: here the outcome promises no picture, there
        // it promises one that the other fields contradict.
        EXPECT_EQ(write_image(polygon, image.stream), IMAGE_NO_PICTURE);
        EXPECT_EQ(capture_close(image), "");
    }
    // The codes kept their values.
    EXPECT_EQ(IMAGE_WRITTEN, 0);
    EXPECT_EQ(IMAGE_NO_PICTURE, -1);
    EXPECT_EQ(IMAGE_OUT_OF_MEMORY, -2);
}

TEST(Misuse, ArrayVertexOutsideTheArrayIsNoVertex) {
    const Polygon empty{};
    const Polygon four = quadrilateral();
    // SIZE_MAX is tried because index arithmetic can wrap: for four vertices, 4 - 1 - SIZE_MAX
    // comes out as 4 in size_t.
    for (const size_t i : {size_t{0}, size_t{1}, SIZE_MAX}) {
        EXPECT_EQ(array_vertex(empty, i), NO_VERTEX) << i;
    }
    // The array runs against the vertex list: index 0 gives the last vertex and index 3 the first.
    // The parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(array_vertex(four, 0), (Point{0, 5}));
    EXPECT_EQ(array_vertex(four, 3), (Point{1, 0}));
    for (const size_t i : {size_t{4}, size_t{5}, SIZE_MAX}) {
        EXPECT_EQ(array_vertex(four, i), NO_VERTEX) << i;
    }
}

// The text writers print what a polygon holds, whatever it holds; under the
// sanitizers this shows that nothing they do is undefined.
TEST(Misuse, TextWritersPrintAnyPolygon) {
    // Two polygons never built, the second with an outcome that has no name; the misuse rows and
    // the integer extremes join them below.
    std::vector<Polygon> hostile(2);
    hostile[1].outcome = static_cast<Outcome>(-7);
    for (const Misuse& misuse : MISUSES) {
        hostile.push_back(quadrilateral());
        misuse.edit(hostile.back());
    }
    Polygon extremes = quadrilateral();
    extremes.xmax = INT_LOW;
    extremes.ymax = INT_HIGH;
    extremes.nedges = INT_LOW;
    extremes.seed = UINT32_MAX;
    extremes.vertices = {{INT_LOW, INT_HIGH}, {INT_HIGH, INT_LOW}, {INT_LOW, INT_LOW}};
    extremes.leftover = {{INT_HIGH, INT_HIGH}};
    hostile.push_back(extremes);
    for (const Polygon& polygon : hostile) {
        Capture list = capture_open();
        Capture collection = capture_open();
        write_vertex_list(polygon, list.stream);
        // The list is empty exactly when there are no vertices, whatever the other fields say.
        EXPECT_EQ(capture_close(list).size() == 0, polygon.vertices.empty());
        EXPECT_EQ(wkt_text(polygon).back(), '\n');
        EXPECT_EQ(geojson_text(polygon).back(), '\n');
        EXPECT_NE(svg_text(polygon).find("</svg>"), std::string::npos);
        // The polygon is passed twice so that the separator between features is written as well.
        write_geojson_collection({polygon, polygon}, collection.stream);
        EXPECT_NE(capture_close(collection).find("]}\n"), std::string::npos);
    }
    EXPECT_EQ(wkt_text(extremes),
              "POLYGON ((-2147483648 2147483647, 2147483647 -2147483648, "
              "-2147483648 -2147483648, -2147483648 2147483647))\n");
    // Only the negative xmax is raised to 1; the largest ymax is kept as it is.
    EXPECT_NE(svg_text(extremes).find("viewBox=\"0 0 1 2147483647\""), std::string::npos);
}

}  // namespace
}  // namespace gridpoly
