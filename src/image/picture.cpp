#include "image/picture.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>

#include "image/picture_for_testing.h"
#include "image/raster.h"
#include "image/tiff_writer.h"

namespace gridpoly {

namespace {

// A band of this many cells stays in the core's cache between being drawn and
// being expanded into the output buffer.
constexpr uint64_t BAND_CELLS = uint64_t{1} << 18;

// Every band visits every edge and every point, so a band holds at least this
// many cells per vertex and pending point: the visits then cost a small share
// of expanding the cells, however many points there are.
constexpr uint64_t CELLS_PER_MARK = 64;

}  // namespace

int32_t picture_band_rows(uint32_t vertex_count, uint32_t pending_count, int32_t xmax,
                          int32_t ymax) {
    const uint64_t marks = uint64_t{vertex_count} + pending_count;
    const uint64_t cells = std::max(BAND_CELLS, CELLS_PER_MARK * marks);
    const uint64_t rows = cells / static_cast<uint64_t>(xmax);
    return static_cast<int32_t>(std::clamp<uint64_t>(rows, 1, static_cast<uint64_t>(ymax)));
}

bool write_picture_in_bands(uint32_t vertex_count, const Point* polygon, uint32_t pending_count,
                            const Point* pending, int32_t xmax, int32_t ymax, int32_t band_rows,
                            std::FILE* out) {
    const int32_t rows = std::min(band_rows, ymax);
    std::unique_ptr<uint8_t[]> band(
        new (std::nothrow) uint8_t[static_cast<size_t>(rows) * static_cast<size_t>(xmax)]);
    if (!band) return false;
    TiffStream tiff;
    tiff_begin(tiff, xmax, ymax, out);
    for (int32_t first = 0; first < ymax; first += rows) {
        const int32_t here = std::min(rows, ymax - first);
        raster_clear(band.get(), xmax, here);
        draw_outline_rows(vertex_count, polygon, band.get(), xmax, first, here);
        mark_points_rows(vertex_count, polygon, band.get(), xmax, first, here);
        if (pending_count != 0) {
            mark_points_rows(pending_count, pending, band.get(), xmax, first, here);
        }
        tiff_put_cells(tiff, band.get(), static_cast<size_t>(here) * static_cast<size_t>(xmax));
    }
    tiff_finish(tiff);
    return true;
}

bool write_picture(uint32_t vertex_count, const Point* polygon, uint32_t pending_count,
                   const Point* pending, int32_t xmax, int32_t ymax, std::FILE* out) {
    return write_picture_in_bands(vertex_count, polygon, pending_count, pending, xmax, ymax,
                                  picture_band_rows(vertex_count, pending_count, xmax, ymax), out);
}

}  // namespace gridpoly
