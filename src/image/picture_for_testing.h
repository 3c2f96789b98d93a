#pragma once

#include <cstdint>
#include <cstdio>

#include "construction/core/point.h"

namespace gridpoly {

// The rows of each band that write_picture draws for this picture.
int32_t picture_band_rows(uint32_t vertex_count, uint32_t pending_count, int32_t xmax,
                          int32_t ymax);

// write_picture with bands of band_rows rows (the last one shorter when
// band_rows does not divide ymax), band_rows at least 1.
[[nodiscard]] bool write_picture_in_bands(uint32_t vertex_count, const Point* polygon,
                                          uint32_t pending_count, const Point* pending,
                                          int32_t xmax, int32_t ymax, int32_t band_rows,
                                          std::FILE* out);

}  // namespace gridpoly
