#include "library/range_check.h"

namespace gridpoly {

RangeFault range_fault(int32_t nedges, int32_t xmax, int32_t ymax) {
    if (xmax < 2) return RangeFault::XMAX;
    if (ymax < 2) return RangeFault::YMAX;
    const int64_t cells = int64_t{xmax} * ymax;
    if (cells > MAX_CELLS) return RangeFault::CELLS;
    if (nedges < 3) return RangeFault::FEW_EDGES;
    if (nedges > cells) return RangeFault::MANY_EDGES;
    return RangeFault::NONE;
}

}  // namespace gridpoly
