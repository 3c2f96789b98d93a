#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "gridpoly/point.h"
#include "library/text_sink.h"

namespace gridpoly {

// What the pictures of a Polygon and of a Shape share.
struct SvgSizes {
    int64_t columns;  // the view box: the grid, at least one cell each way
    int64_t rows;
    int64_t width;  // on screen, pixels
    int64_t height;
    int64_t dot_thousandths;       // a vertex dot's diameter, in thousandths of a cell
    int64_t leftover_thousandths;  // a leftover point's
    int64_t line_thousandths;      // the outline's width
};

// What a picture's title names: the options it was built with and how it
// ended. A negative holes leaves -H out, and no parts leaves -m out.
struct SvgTitle {
    uint32_t seed;
    int32_t nedges;
    int32_t xmax;
    int32_t ymax;
    int32_t holes;
    int32_t parts;
    Outcome outcome;
};

// The document's head: the XML declaration, the svg element with its sizes
// and view box, the title, the white background and the opening of the group
// that every mark goes in (half a cell across and down, so that cell (x, y)
// spans x to x + 1, y to y + 1).
void put_svg_head(const SvgSizes& sizes, const SvgTitle& title, TextSink& sink);

// The sizes for a picture of point_count points on the grid.
SvgSizes svg_sizes(int32_t xmax, int32_t ymax, size_t point_count);

// Points as one path of zero-length strokes: with round caps each is a dot of
// the stroke's width, and one element carries any number of them.
void put_dots(const std::vector<Point>& points, const char* colour, int64_t diameter,
              TextSink& sink);

}  // namespace gridpoly
