// SVG: the grid as the view box, one unit a cell, row 0 at the top as in the
// TIFF picture; every point sits at the centre of its cell. Line widths and
// dots are sized from the grid and from the spacing of the points, so that
// the picture reads the same at 256 x 256 with a few vertices and at
// 32,768 x 32,767 with 100,000: dots never wider than a quarter of the mean
// spacing, never more than a hundredth of the grid (half a cell on small
// grids), the outline a quarter of a dot; the few leftover points at least
// a two-hundredth of the grid, so that they show on a dense picture. All
// sizes are computed in integer thousandths of a cell.

#include <algorithm>
#include <new>
#include <string>

#include "gridpoly/gridpoly.h"
#include "library/svg_parts.h"
#include "library/text_sink.h"

namespace gridpoly {

namespace {

// The picture's larger side on screen, in pixels.
constexpr int64_t PICTURE_PIXELS = 1024;

// Floor of the square root of value >= 0, bit by bit.
int64_t square_root(int64_t value) {
    int64_t root = 0;
    int64_t bit = int64_t{1} << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

}  // namespace

SvgSizes svg_sizes(int32_t grid_xmax, int32_t grid_ymax, size_t point_count) {
    const int64_t xmax = std::max(grid_xmax, 1);
    const int64_t ymax = std::max(grid_ymax, 1);
    const int64_t side = std::max(xmax, ymax);
    const auto points = std::max<int64_t>(static_cast<int64_t>(point_count), 1);
    // The mean distance between points if they were spread evenly; xmax * ymax
    // < 2^30 on every grid that has points, so the product stays below 2^50.
    const int64_t spacing =
        square_root(std::min<int64_t>(xmax * ymax, int64_t{1} << 30) * 1000000 / points);
    const int64_t dot =
        std::max<int64_t>(std::min(spacing / 4, std::max<int64_t>(side * 10, 500)), 1);
    return {xmax,
            ymax,
            std::max<int64_t>(xmax * PICTURE_PIXELS / side, 1),
            std::max<int64_t>(ymax * PICTURE_PIXELS / side, 1),
            dot,
            std::max(dot, side * 5),
            std::max<int64_t>(dot / 4, 1)};
}

// Points as one path of zero-length strokes: with round caps each is a dot of
// the stroke's width, and one element carries any number of them.
void put_dots(const std::vector<Point>& points, const char* colour, int64_t diameter,
              TextSink& sink) {
    if (points.empty()) return;
    put(sink, "<path fill=\"none\" stroke=\"");
    put(sink, colour);
    put(sink, "\" stroke-width=\"");
    put_thousandths(sink, diameter);
    put(sink, "\" d=\"");
    for (const Point& point : points) {
        put(sink, "M", 1);
        put_int(sink, point.x);
        put(sink, " ", 1);
        put_int(sink, point.y);
        put(sink, "h0", 2);
    }
    put(sink, "\"/>\n");
}

void put_svg_head(const SvgSizes& sizes, const SvgTitle& title, TextSink& sink) {
    put(sink, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    put(sink, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    put_int(sink, sizes.width);
    put(sink, "\" height=\"");
    put_int(sink, sizes.height);
    put(sink, "\" viewBox=\"0 0 ");
    put_int(sink, sizes.columns);
    put(sink, " ");
    put_int(sink, sizes.rows);
    put(sink, "\">\n<title>gridpoly seed ");
    put_int(sink, title.seed);
    put(sink, ": -n ");
    put_int(sink, title.nedges);
    put(sink, " -s ");
    put_int(sink, title.xmax);
    put(sink, " ");
    put_int(sink, title.ymax);
    if (title.holes >= 0) {
        put(sink, " -H ");
        put_int(sink, title.holes);
    }
    if (title.parts != 0) {
        put(sink, " -m ");
        put_int(sink, title.parts);
    }
    put(sink, ", ");
    put(sink, to_string(title.outcome));
    put(sink, "</title>\n<rect width=\"");
    put_int(sink, sizes.columns);
    put(sink, "\" height=\"");
    put_int(sink, sizes.rows);
    put(sink, "\" fill=\"#ffffff\"/>\n");
    put(sink,
        "<g transform=\"translate(0.5 0.5)\" stroke-linecap=\"round\" "
        "stroke-linejoin=\"round\">\n");
}

namespace {

void put_svg(const Polygon& polygon, TextSink& sink) {
    const SvgSizes sizes =
        svg_sizes(polygon.xmax, polygon.ymax, polygon.vertices.size() + polygon.leftover.size());
    put_svg_head(
        sizes,
        SvgTitle{polygon.seed, polygon.nedges, polygon.xmax, polygon.ymax, -1, 0, polygon.outcome},
        sink);
    if (!polygon.vertices.empty()) {
        put(sink, "<polygon fill=\"#cfe0f3\" stroke=\"#1b4f8a\" stroke-width=\"");
        put_thousandths(sink, sizes.line_thousandths);
        put(sink, "\" points=\"");
        for (size_t i = 0; i < polygon.vertices.size(); ++i) {
            if (i != 0) put(sink, " ", 1);
            put_int(sink, polygon.vertices[i].x);
            put(sink, ",", 1);
            put_int(sink, polygon.vertices[i].y);
        }
        put(sink, "\"/>\n");
    }
    put_dots(polygon.vertices, "#0b2545", sizes.dot_thousandths, sink);
    put_dots(polygon.leftover, "#d7301f", sizes.leftover_thousandths, sink);
    put(sink, "</g>\n</svg>\n");
}

}  // namespace

void write_svg(const Polygon& polygon, std::FILE* out) {
    TextSink sink{out, nullptr};
    put_svg(polygon, sink);
    finish(sink);
}

std::string svg_text(const Polygon& polygon) {
    std::string text;
    TextSink sink{nullptr, &text};
    try {
        put_svg(polygon, sink);
    } catch (const std::bad_alloc&) {
        return {};
    }
    return text;
}

}  // namespace gridpoly
