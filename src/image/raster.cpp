#include "image/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gridpoly {

namespace {

void set_cell(uint8_t* raster, int32_t xmax, int32_t x, int32_t y, uint8_t value) {
    raster[static_cast<size_t>(y) * static_cast<size_t>(xmax) + static_cast<size_t>(x)] = value;
}

}  // namespace

void raster_clear(uint8_t* raster, int32_t xmax, int32_t ymax) {
    const size_t cells = static_cast<size_t>(xmax) * static_cast<size_t>(ymax);
    if (cells != 0) std::memset(raster, PIXEL_BACKGROUND, cells);
}

void draw_segment(const Point& p, const Point& q, uint8_t* raster, int32_t xmax,
                  int32_t /*ymax*/) {
    const int32_t xlo = std::min(p.x, q.x);
    const int32_t xhi = std::max(p.x, q.x);
    const int32_t ylo = std::min(p.y, q.y);
    const int32_t yhi = std::max(p.y, q.y);
    const int32_t dx = q.x - p.x;
    const int32_t dy = q.y - p.y;
    if (dx == 0 && dy == 0) {  // a single vertex's closing edge: its own cell
        set_cell(raster, xmax, p.x, p.y, PIXEL_OUTLINE);
        return;
    }
    // Products stay below (xmax - 1) * (ymax - 1) < 2^30 on every accepted grid.
    if (xhi - xlo > yhi - ylo) {
        for (int32_t x = xlo; x <= xhi; ++x) {
            set_cell(raster, xmax, x, p.y + ((x - p.x) * dy) / dx, PIXEL_OUTLINE);
        }
    } else {
        for (int32_t y = ylo; y <= yhi; ++y) {
            set_cell(raster, xmax, p.x + ((y - p.y) * dx) / dy, y, PIXEL_OUTLINE);
        }
    }
}

void draw_outline(uint32_t count, const Point* polygon, uint8_t* raster, int32_t xmax,
                  int32_t ymax) {
    if (count == 0) return;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        draw_segment(polygon[i], polygon[i + 1], raster, xmax, ymax);
    }
    draw_segment(polygon[count - 1], polygon[0], raster, xmax, ymax);
}

void mark_points(uint32_t count, const Point* points, uint8_t* raster, int32_t xmax,
                 int32_t /*ymax*/) {
    for (uint32_t i = count; i > 0; --i) {
        set_cell(raster, xmax, points[i - 1].x, points[i - 1].y, PIXEL_POINT);
    }
}

}  // namespace gridpoly
