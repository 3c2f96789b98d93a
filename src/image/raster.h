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

// The same picture a band of rows at a time, so that it need never be whole in
// memory: band holds rows first_row to first_row + rows - 1 (rows * xmax
// cells, row-major, row first_row first), and each of these sets exactly the
// cells of those rows that its whole-raster form above sets, and no other.
// Drawing every band with the same calls in the same order as the whole
// raster gives its cells band by band.
void draw_segment_rows(const Point& p, const Point& q, uint8_t* band, int32_t xmax,
                       int32_t first_row, int32_t rows);
void draw_outline_rows(uint32_t count, const Point* polygon, uint8_t* band, int32_t xmax,
                       int32_t first_row, int32_t rows);
void mark_points_rows(uint32_t count, const Point* points, uint8_t* band, int32_t xmax,
                      int32_t first_row, int32_t rows);

}  // namespace gridpoly
