/*
 * Grows a polygon by brute force, checking a drawn edge and pending point directly against the
 * polygon's edges and the other pending points. insert_all_points repeats insert_one_point, which
 * draws pairs until can_insert accepts one and then lets insert_vertex shift both arrays in place.
 * Edges are named by the position of their first vertex, so the edge pool has to be renumbered
 * after each shift.
 */
#include "construction/reference/point_insertion.h"

#include <memory>
#include <new>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"

namespace gridpoly {

int32_t can_insert(uint32_t b, uint32_t c, uint32_t remaining, const Point* points,
                   uint32_t vertex_count, const Point* polygon) {
    const uint32_t b1 = (b + 1) % vertex_count;
    const Point& a_end = polygon[b];
    const Point& b_end = polygon[b1];
    const Point& p = points[c];

    if (orient(p, a_end, b_end) == 0) return 0;

    for (uint32_t i = 0; i < vertex_count; ++i) {
        const uint32_t j = (i + 1) % vertex_count;
        // The edges that share A (or B) touch A-P (or P-B) there by design.
        if (i != b && j != b && segments_meet(a_end, p, polygon[i], polygon[j])) return 0;
        if (i != b1 && j != b1 && segments_meet(p, b_end, polygon[i], polygon[j])) return 0;
    }

    for (uint32_t k = 0; k < remaining; ++k) {
        if (k == c) continue;
        const Point& q = points[k];
        // Boundaries count as inside. With A (0,0), B (0,2), P (2,1), the point q (1,1) gives 1, 1
        // and 2, so P is rejected.
        if (orient(p, b_end, q) >= 0 && orient(a_end, p, q) >= 0 && orient(b_end, a_end, q) >= 0) {
            return 0;
        }
    }
    return 1;
}

void insert_vertex(uint32_t b, uint32_t c, uint32_t& remaining, Point* points,
                   uint32_t& vertex_count, Point* polygon) {
    const uint32_t v = vertex_count;
    const uint32_t r = remaining;
    vertex_count = v + 1;
    // Runs from the top down so that no vertex is overwritten before it is copied; for the closing
    // edge (b = v - 1) nothing moves.
    for (uint32_t i = v; i > b + 1; --i) polygon[i] = polygon[i - 1];
    polygon[b + 1] = points[c];
    remaining = r - 1;
    // Closes the gap only after points[c] was copied, and keeps the pending order, on which later
    // draws by position depend.
    for (uint32_t k = c; k + 1 < r; ++k) points[k] = points[k + 1];
}

int32_t insert_one_point(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining,
                         Point* points, uint32_t& vertex_count, Point* polygon) {
    std::unique_ptr<uint32_t[]> point_pool(new (std::nothrow) uint32_t[remaining]);
    if (!point_pool) return -2;
    uint32_t point_count = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    for (;;) {
        // True at the start and whenever the current edge has rejected every pending point.
        if (point_count == 0) {
            if (edge_count == 0) return -1;
            pool_fill(point_pool.get(), remaining);
            point_count = remaining;
            b = pool_draw(edge_pool, edge_count);
        }
        c = pool_draw(point_pool.get(), point_count);
        if (can_insert(b, c, remaining, points, vertex_count, polygon)) break;
    }
    insert_vertex(b, c, remaining, points, vertex_count, polygon);
    // With b = 2 and five vertices, edges 3 and 4 become 4 and 5, then 2 and 3 are appended.
    for (uint32_t i = 0; i < edge_count; ++i) {
        if (edge_pool[i] > b) ++edge_pool[i];
    }
    edge_pool[edge_count] = b;
    edge_pool[edge_count + 1] = b + 1;
    edge_count += 2;
    return 0;
}

InsertionResult insert_all_points(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining,
                                  Point* points, uint32_t& vertex_count, Point* polygon) {
    while (remaining != 0) {
        const int32_t step =
            insert_one_point(edge_pool, edge_count, remaining, points, vertex_count, polygon);
        if (step == -1) return InsertionResult::NONCONVERGENCE;
        if (step != 0) return InsertionResult::OUT_OF_MEMORY;
    }
    return InsertionResult::COMPLETE;
}

}  // namespace gridpoly
