#pragma once

#include <cstdint>
#include <cstdio>

#include "construction/core/point.h"

namespace gridpoly {

// Writes to out the TIFF file (as write_tiff writes it) of the xmax * ymax
// raster that raster_clear, draw_outline (vertex_count, polygon), mark_points
// (vertex_count, polygon) and mark_points (pending_count, pending) give, in
// that order: the closed outline in array order, the vertices and the points
// left over marked. The raster is made a band of rows at a time and each band
// written before the next is drawn, so it is never whole in memory and the
// first bytes go out early. False, with nothing written, when even one band
// cannot be allocated. Neither flushes nor checks out; the caller does.
[[nodiscard]] bool write_picture(uint32_t vertex_count, const Point* polygon,
                                 uint32_t pending_count, const Point* pending, int32_t xmax,
                                 int32_t ymax, std::FILE* out);

}  // namespace gridpoly
