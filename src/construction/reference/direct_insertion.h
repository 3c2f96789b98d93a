#pragma once

#include <cstdint>
#include <vector>

#include "construction/core/insertion_result.h"
#include "construction/core/point.h"

namespace gridpoly {

// Working memory of direct_insert_all_points, kept by the caller so that a
// run of small builds allocates it once.
struct DirectScratch {
    // The positions not yet drawn for the current edge: in order, or as a set
    // of bits where the processor selects the n-th set bit in one step.
    std::vector<uint32_t> point_pool;
    std::vector<uint64_t> pool_bits;
    // Per live count n, the multiplier that gives a remainder modulo n
    // without a division.
    std::vector<uint64_t> reciprocal;
    // The pending points on the inner side of that edge, or on its line: their
    // positions and coordinates side by side, so that eight are tested at once.
    std::vector<uint32_t> inner;
    std::vector<int32_t> inner_x, inner_y;
    uint32_t inner_count = 0;
    // Per pending position: 1 when it lies strictly on that inner side, the
    // only candidates the edge can take, and how many do.
    std::vector<uint8_t> can_take;
    uint32_t can_take_count = 0;
    // Per polygon edge, kept in step with the polygon: its bounding box, the
    // corners side by side as well.
    std::vector<int32_t> box_x0, box_y0, box_x1, box_y1;
};

// insert_all_points with the same results in every respect (the polygon, the
// pending points in their order, the edge pool, the counts, the generator
// state), for small polygons, where triangulating costs more than testing
// the drawn points one by one: it draws exactly as insert_one_point does but
// keeps one point pool for the run, and finds can_insert's answer with the
// cheap tests first: the side of the edge, then the pending points that lie
// on its inner side (gathered once per edge), then the polygon edges whose
// bounding boxes meet the new edges'; the vector forms test eight at a time
// where the processor has AVX2. Relies on what the hull and the
// insertion keep between steps (a simple clockwise polygon, y up, every
// pending point strictly inside), as the triangulated phase does. May throw
// std::bad_alloc; the arrays are then of no account.
[[nodiscard]] InsertionResult direct_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                                       uint32_t& remaining, Point* points,
                                                       uint32_t& vertex_count, Point* polygon,
                                                       DirectScratch& scratch);

}  // namespace gridpoly
