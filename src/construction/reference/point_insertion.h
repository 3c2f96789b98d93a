#pragma once

#include <cstdint>

#include "construction/core/insertion_result.h"
#include "construction/core/point.h"

namespace gridpoly {

// 1 if the pending point points[c] may go into edge b, from polygon[b] (A) to
// polygon[(b + 1) mod vertex_count] (B), else 0. Rejects, in this order: P on
// the line through A and B; a new edge A-P or P-B meeting any polygon edge
// other than the ones sharing its polygon end; another pending point in the
// closed triangle P, B, A. The polygon must run clockwise (y up). Changes
// nothing and consumes no random values.
int32_t can_insert(uint32_t b, uint32_t c, uint32_t remaining, const Point* points,
                   uint32_t vertex_count, const Point* polygon);

// Makes points[c] the vertex after polygon[b]: the vertices after b move up one
// place and vertex_count grows by one; the pending points after c move down one
// place and remaining drops by one. polygon needs room for vertex_count + 1.
void insert_vertex(uint32_t b, uint32_t c, uint32_t& remaining, Point* points,
                   uint32_t& vertex_count, Point* polygon);

// One insertion step (remaining >= 1). Draws candidate edges from edge_pool
// (live count edge_count) and, for each, the pending points in random order
// from a fresh pool of positions, until can_insert accepts; then inserts the
// point, renumbers the pool's edges behind it and appends b and b + 1. A
// rejected edge is not put back. Each pool draw takes two generator values,
// the edge draw before the point draw. Returns 0 after an insertion, -1 when
// the edge pool ran dry first (no values consumed once edge_count is 0; the
// polygon and the pending points are unchanged), -2 when the point pool cannot
// be allocated.
[[nodiscard]] int32_t insert_one_point(uint32_t* edge_pool, uint32_t& edge_count,
                                       uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                       Point* polygon);

// The whole insertion phase: insert_one_point while remaining is above 0.
// Returns COMPLETE when every point is in the polygon, NONCONVERGENCE after a
// step found no edge left (the partial polygon and the pending points stay),
// OUT_OF_MEMORY when a step's memory cannot be allocated.
[[nodiscard]] InsertionResult insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                                uint32_t& remaining, Point* points,
                                                uint32_t& vertex_count, Point* polygon);

}  // namespace gridpoly
