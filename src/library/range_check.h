#pragma once

#include <cstdint>

namespace gridpoly {

// The largest grid build_polygon accepts, in cells: fewer than 2^30.
constexpr int64_t MAX_CELLS = (int64_t{1} << 30) - 1;

// The first range a build breaks, in the order the command reports them.
enum class RangeFault { NONE, XMAX, YMAX, CELLS, FEW_EDGES, MANY_EDGES };

// NONE when xmax >= 2, ymax >= 2, xmax * ymax <= MAX_CELLS and
// 3 <= nedges <= xmax * ymax; otherwise the first of these that fails.
[[nodiscard]] RangeFault range_fault(int32_t nedges, int32_t xmax, int32_t ymax);

}  // namespace gridpoly
