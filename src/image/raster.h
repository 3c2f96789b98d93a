#pragma once

#include <cstdint>

#include "construction/core/point.h"

namespace gridpoly {

// Cell values of a raster: xmax * ymax bytes, row-major, the cell of (x, y) at
// y * xmax + x. Only these three values are ever stored.
constexpr uint8_t PIXEL_BACKGROUND = 0;
constexpr uint8_t PIXEL_OUTLINE = 127;
constexpr uint8_t PIXEL_POINT = 255;

// Sets all xmax * ymax cells to PIXEL_BACKGROUND.
void raster_clear(uint8_t* raster, int32_t xmax, int32_t ymax);

// Sets the cells of the segment from p to q to PIXEL_OUTLINE: one cell per
// step along the longer extent (along y when the extents are equal), the other
// coordinate interpolated from p with the product formed first and the
// division truncating toward zero. p and q lie on the grid; p == q sets the
// one cell.
void draw_segment(const Point& p, const Point& q, uint8_t* raster, int32_t xmax, int32_t ymax);

// Draws the closed outline through polygon[0..count-1] in array order, each
// edge anchored at its first vertex and the closing edge at the last one.
void draw_outline(uint32_t count, const Point* polygon, uint8_t* raster, int32_t xmax,
                  int32_t ymax);

// Sets the cell of each of points[0..count-1] to PIXEL_POINT.
void mark_points(uint32_t count, const Point* points, uint8_t* raster, int32_t xmax,
                 int32_t ymax);

}  // namespace gridpoly
