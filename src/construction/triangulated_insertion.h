#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "construction/core/insertion_result.h"
#include "construction/core/point.h"
#include "construction/draws/rank_index.h"
#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/pocket_fill.h"
#include "construction/reference/direct_insertion.h"
#include "construction/search/accepted_points.h"

// The construction in layers, each folder using only those above it:
//   core/       Point, the exact predicates, the generator and its pool draws
//   setup/      the random points, their convex hull and the first edge pool
//   reference/  the direct insertion, one can_insert test per drawn point:
//               the plain form that this phase must match byte for byte, and
//               a fast form of it that this phase runs for small polygons
//   mesh/       the triangulation of the polygon's inside: triangles and
//               neighbour links, the first Delaunay build, the strip a new
//               triangle crosses, pockets cut off and triangulated again
//   search/     the pending points an edge accepts, found by walking strips,
//               and the grid-line test that ends walks on thin grids
//   draws/      the point draws played against the accepted points' pool
//               positions, in a plain form and in vector forms
// This phase drives them: per edge a search, then the draws, then a pocket fill.
//   holes/      holes in a finished ring: ears, points drawn inside them and
//               rings through those points by the hull and this phase

namespace gridpoly {

// The whole insertion phase, with exactly the contract and the results of
// insert_all_points: the same final polygon, vertex_count, remaining, pending
// points in the same order, edge_count and live edge_pool entries, and the
// same generator state afterwards; only the way the answers of can_insert are
// found differs (see triangulated_insertion.cpp). Relies on what the hull and
// the insertion keep between steps: the polygon is simple and clockwise
// (y up), every pending point strictly inside it.
// Returns COMPLETE when every point is in the polygon, NONCONVERGENCE after
// the edge pool ran dry (edge_count 0, the partial polygon and the pending
// points as the reference leaves them), OUT_OF_MEMORY when its working memory
// (linear in vertex_count + remaining) cannot be allocated; after
// OUT_OF_MEMORY the arrays' contents are of no account. Consumes the
// generator exactly as insert_all_points does. When progress is not null, the
// polygon's vertex count so far is stored to it (relaxed) every 1,024
// insertions, for another thread to show; nothing else depends on it. When
// cancel is not null, it is read (relaxed) at every edge drawn and every few
// thousand steps of the set-up; once it reads true the phase returns
// CANCELLED, the arrays and the generator then of no account.
[[nodiscard]] InsertionResult triangulated_insert_all_points(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, std::atomic<uint32_t>* progress = nullptr,
    const std::atomic<bool>* cancel = nullptr);

// Everything the phase keeps between its steps. A caller that runs many
// builds (a batch's thread) keeps one and hands it to each, so that its
// arrays keep their capacity from build to build; each build sets every part
// of it afresh, also after one that ran out of memory or was cancelled, so
// the results are those of a fresh one.
struct InsertionScratch {
    PolygonMesh shape;
    RankIndex live;  // the live pending points by original position
    // The edge pool's live places in the caller's array (see draw_edge), up to
    // edge_end, and the array's capacity.
    RankIndex edge_live;
    uint32_t edge_end = 0;
    uint32_t edge_capacity = 0;
    AcceptedSearch search;
    PocketScratch pockets;
    std::vector<uint32_t> accepted_rank;  // the accepted points' pool positions
    std::vector<uint32_t> set_aside;      // points drawn for the current edge, out of live
    std::vector<uint32_t> index_of;       // per vertex number: its place in the polygon
    DirectScratch direct;                 // for polygons too small to triangulate
    uint32_t pending_count = 0;
    const std::atomic<bool>* cancel = nullptr;  // the caller's, read at every edge drawn
};

// triangulated_insert_all_points in the working memory of scratch.
[[nodiscard]] InsertionResult triangulated_insert_all_points(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, InsertionScratch& scratch,
    std::atomic<uint32_t>* progress = nullptr, const std::atomic<bool>* cancel = nullptr);

}  // namespace gridpoly
