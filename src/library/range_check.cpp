/*
 * Decides whether an edge count and a grid size can be built, and words the refusal when they
 * cannot. range_message takes its case from range_fault, so the limits and the order in which they
 * are reported are set in one place. An empty string means the values are in range.
 */
#include "library/range_check.h"

#include <cstdio>
#include <string>

#include "gridpoly/gridpoly.h"

namespace gridpoly {

RangeFault range_fault(int32_t nedges, int32_t xmax, int32_t ymax) {
    if (xmax < 2) return RangeFault::XMAX;
    if (ymax < 2) return RangeFault::YMAX;
    // Widened before multiplying: 65536 x 65536 is 4294967296 cells, which 32 bits cannot hold.
    const int64_t cells = int64_t{xmax} * ymax;
    if (cells > MAX_CELLS) return RangeFault::CELLS;
    if (nedges < 3) return RangeFault::FEW_EDGES;
    // nedges may equal cells, so a 2 x 2 grid takes 3 or 4.
    if (nedges > cells) return RangeFault::MANY_EDGES;
    return RangeFault::NONE;
}

std::string range_message(int32_t nedges, Grid grid) {
    const int64_t cells = int64_t{grid.xmax} * grid.ymax;
    char text[160];
    switch (range_fault(nedges, grid.xmax, grid.ymax)) {
        case RangeFault::NONE:
            return {};
        case RangeFault::XMAX:
            std::snprintf(text, sizeof text, "xmax is %d, must be at least 2", grid.xmax);
            break;
        case RangeFault::YMAX:
            std::snprintf(text, sizeof text, "ymax is %d, must be at least 2", grid.ymax);
            break;
        case RangeFault::CELLS:
            // The text says "fewer than", hence MAX_CELLS + 1, which is 1073741824.
            std::snprintf(text, sizeof text,
                          "grid of %d x %d has %lld cells, must have fewer than %lld", grid.xmax,
                          grid.ymax, static_cast<long long>(cells),
                          static_cast<long long>(MAX_CELLS + 1));
            break;
        case RangeFault::FEW_EDGES:
            std::snprintf(text, sizeof text, "nedges is %d, must be at least 3", nedges);
            break;
        case RangeFault::MANY_EDGES:
            std::snprintf(text, sizeof text,
                          "nedges is %d, must be at most the %lld cells of the %d x %d grid",
                          nedges, static_cast<long long>(cells), grid.xmax, grid.ymax);
            break;
    }
    return text;
}

}  // namespace gridpoly
