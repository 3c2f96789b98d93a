/*
 * Draws outline edges and point marks into a byte raster, whole or one band of rows at a time. The
 * band forms work in grid coordinates and subtract first_row only when storing, so both forms
 * reach the same cells. Later writes replace earlier ones, so the order is clear, outline, marks.
 * Coordinates are not checked against the grid here; the caller must pass points on it.
 */
#include "image/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gridpoly {

namespace {

void set_cell(uint8_t* raster, int32_t xmax, int32_t x, int32_t y, uint8_t value) {
    raster[static_cast<size_t>(y) * static_cast<size_t>(xmax) + static_cast<size_t>(x)] = value;
}

// Row of the wide segment's cell in column x: y = p.y + ((x - p.x) * dy) / dx.
int32_t row_at(const Point& p, int32_t dx, int32_t dy, int32_t x) {
    // Needs dx nonzero. Truncation pulls the row toward p, so direction matters: from (0,0) to
    // (3,2) column 1 gets 0 + 2/3 = row 0, but from (3,2) to (0,0) it gets 2 + 4/-3 = row 1.
    return p.y + ((x - p.x) * dy) / dx;
}

// The first column x in [xlo, xhi + 1) whose row, taken with sign (+1 where
// the rows grow with x, -1 where they shrink), is at least key; xhi + 1 when
// none is. The truncated offset from p is monotone in x, so a bisection finds
// it.
int32_t first_column_from(const Point& p, int32_t dx, int32_t dy, int32_t sign, int32_t xlo,
                          int32_t xhi, int32_t key) {
    int32_t lo = xlo;
    int32_t hi = xhi + 1;
    // Columns before lo are known to miss key and those from hi on to reach it, so lo == hi is the
    // answer.
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (sign * row_at(p, dx, dy, mid) >= key) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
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
    // Without this return the else branch would divide by a zero dy.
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
    // A count of 1 skips this loop and leaves only the closing edge, from the vertex to itself.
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

void draw_segment_rows(const Point& p, const Point& q, uint8_t* band, int32_t xmax,
                       int32_t first_row, int32_t rows) {
    const int32_t last_row = first_row + rows - 1;
    const int32_t xlo = std::min(p.x, q.x);
    const int32_t xhi = std::max(p.x, q.x);
    const int32_t ylo = std::min(p.y, q.y);
    const int32_t yhi = std::max(p.y, q.y);
    // Past this test a single-cell segment is sure to lie in the band, so it is stored without
    // another check.
    if (yhi < first_row || ylo > last_row) return;
    const int32_t dx = q.x - p.x;
    const int32_t dy = q.y - p.y;
    if (dx == 0 && dy == 0) {
        set_cell(band, xmax, p.x, p.y - first_row, PIXEL_OUTLINE);
        return;
    }
    if (xhi - xlo > yhi - ylo) {
        // The columns whose rows fall in the band form one run.
        int32_t begin = xlo;
        int32_t end = xhi + 1;
        if (ylo < first_row || yhi > last_row) {
            // dy is nonzero here: a flat segment that passed the row test above lies wholly in the
            // band and skips this branch.
            const int32_t sign = (dy < 0) == (dx < 0) ? 1 : -1;
            // Falling rows are negated so that both searches see rising values. For rows 4 to 7
            // and a segment from (0,9) to (18,0), near is -7 and beyond is -3: column 4 is the
            // first at row 7 or less, column 12 the first at row 3 or less, so columns 4 to 11 are
            // drawn.
            const int32_t near = sign > 0 ? first_row : -last_row;
            const int32_t beyond = sign > 0 ? last_row + 1 : 1 - first_row;
            begin = first_column_from(p, dx, dy, sign, xlo, xhi, near);
            end = first_column_from(p, dx, dy, sign, begin, xhi, beyond);
        }
        for (int32_t x = begin; x < end; ++x) {
            set_cell(band, xmax, x, row_at(p, dx, dy, x) - first_row, PIXEL_OUTLINE);
        }
    } else {
        // One cell per row lets the rows be clipped directly. Interpolation still starts at p.y,
        // not at from, or the cells would differ from the whole raster's.
        const int32_t from = std::max(ylo, first_row);
        const int32_t to = std::min(yhi, last_row);
        for (int32_t y = from; y <= to; ++y) {
            set_cell(band, xmax, p.x + ((y - p.y) * dx) / dy, y - first_row, PIXEL_OUTLINE);
        }
    }
}

void draw_outline_rows(uint32_t count, const Point* polygon, uint8_t* band, int32_t xmax,
                       int32_t first_row, int32_t rows) {
    if (count == 0) return;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        draw_segment_rows(polygon[i], polygon[i + 1], band, xmax, first_row, rows);
    }
    draw_segment_rows(polygon[count - 1], polygon[0], band, xmax, first_row, rows);
}

void mark_points_rows(uint32_t count, const Point* points, uint8_t* band, int32_t xmax,
                      int32_t first_row, int32_t rows) {
    for (uint32_t i = count; i > 0; --i) {
        const Point& w = points[i - 1];
        if (w.y >= first_row && w.y - first_row < rows) {
            set_cell(band, xmax, w.x, w.y - first_row, PIXEL_POINT);
        }
    }
}

}  // namespace gridpoly
