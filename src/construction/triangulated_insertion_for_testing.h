#pragma once

// The insertion phase's hooks for tests, benchmarks and fuzzers: a run that
// records its draws, and a run with the search's length per edge set.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/triangulated_insertion.h"

namespace gridpoly {

// triangulated_insert_all_points that also appends to draw_trace one record
// per candidate edge (append_draw_record), for replay_draws; its searches
// always run to the end.
[[nodiscard]] InsertionResult triangulated_insert_all_points_traced(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, std::vector<uint32_t>* draw_trace);

// triangulated_insert_all_points with the search's length per edge set: past
// search_budget triangles an edge's drawn points are tested one by one (0:
// always). The results are the same for every budget; the tests use it to
// reach both ways.
[[nodiscard]] InsertionResult triangulated_insert_all_points_budgeted(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, size_t search_budget);

// The same in the working memory of scratch, for benchmarks that set the
// triangulation beside the direct tests on small polygons.
[[nodiscard]] InsertionResult triangulated_insert_all_points_budgeted(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, size_t search_budget, InsertionScratch& scratch);

}  // namespace gridpoly
