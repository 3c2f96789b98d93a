#include "construction/triangulated_insertion.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "construction/core/cancel_flag.h"
#include "construction/core/random_source.h"
#include "construction/draws/point_draws.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/draws/rank_index.h"
#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/pocket_fill.h"
#include "construction/search/accepted_points.h"
#include "construction/triangulated_insertion_for_testing.h"

// The insertion phase by a triangulation kept in step with the polygon.
//
// The reference draws an edge, then pending points in random order, and tests
// each with can_insert until one passes. Its answers are found here without
// testing the points one by one:
// - The polygon's inside is triangulated with the pending points as vertices
//   (delaunay_build: first the Delaunay triangulation of the hull and its
//   points). A point P passes for edge A -> B exactly when the triangle A, B,
//   P holds no other vertex and crosses no polygon edge; a search through the
//   triangulation from the edge finds exactly those points (accepted_points).
// - The point draws are played against the pool positions (ranks, from
//   rank_index) of those points alone; when there is none the generator jumps
//   ahead over all of the edge's draws (point_draws). For an edge whose search
//   grows long (a short edge that sees far), the drawn points are tested one
//   by one instead, and the search is completed only after several misses.
// - The chosen point's triangle is cut off the triangulation and the two
//   pockets it leaves are refilled (pocket_fill), so that the triangulation
//   stays a constrained Delaunay one of the new polygon.
// - Vertices have stable numbers and the polygon is a list of links, so the
//   edge pool's renumbering and the moves of the array tails stay implicit
//   until the arrays are written back at the end.

namespace gridpoly {
namespace {

constexpr uint32_t NO_POINT = 0xFFFFFFFFu;

// Polygons of at most this many vertices are built faster by testing the
// drawn points directly (direct_insert_all_points) than by triangulating.
constexpr uint32_t DIRECT_MAX_VERTICES = 160;

// A search that enters more triangles than this (an edge that sees far, such
// as a very short one) gives way to testing the drawn points one by one.
constexpr size_t SEARCH_BUDGET = 256;
// A drawn point's test first gives up at a strip of this share of the
// search's budget.
constexpr size_t TRACE_SHARE = 4;
// A drawn point's test costs about as much as this many triangles more than
// its strip: the draw and the lookup of its vertex (as measured on thin
// grids, whose strips go round long fans at one step, 64 against 16 and 32).
constexpr size_t TRY_COST = 64;
// A drawn point's test walks its strip about this many times as fast as the
// search enters triangles (it makes one or two orientation tests a triangle,
// the search about ten), so the search is kept abreast of the tests' cost.
constexpr size_t TRACE_SPEEDUP = 4;

using Insertion = InsertionScratch;

// The pool positions of the accepted points among the live pending points.
void rank_accepted(Insertion& run) {
    const auto k = static_cast<uint32_t>(run.search.accepted.size());
    run.accepted_rank.resize(k);
    for (uint32_t m = 0; m < k; ++m) {
        run.accepted_rank[m] = ranks_below(run.live, run.search.accepted[m]);
    }
}

// The rest of an edge's draws against its complete accepted set, from count
// live points: the accepted pending position, or NO_POINT (jumped ahead).
uint32_t draw_from_accepted(Insertion& run, uint32_t count) {
    rank_accepted(run);
    if (run.accepted_rank.empty()) {
        skip_point_draws(count);
        return NO_POINT;
    }
    const auto k = static_cast<uint32_t>(run.accepted_rank.size());
    return run.search.accepted[play_point_draws(count, run.accepted_rank.data(), k)];
}

// Effort spent on an edge whose search ran over its budget: triangles the
// search may enter, the strip length at which a drawn point's test gives up,
// and what the tests have cost, as triangles of the search. The search is
// kept abreast of the tests, and both budgets double when a test gives up, so
// that neither a long search (an edge that sees far and accepts many) nor long
// or many failing tests (a thin grid, an edge that accepts few) costs much
// more than the other way would have.
struct Effort {
    size_t search;
    size_t trace;
    size_t traced = 0;
};

// Tests drawn point p for edge a on its own, going on with the search in
// turn: ACCEPTED or REJECTED, or UNDECIDED once the search is complete (then
// its set answers).
StripOutcome test_drawn_point(Insertion& run, uint32_t a, uint32_t p, Effort& effort) {
    for (;;) {
        const StripOutcome outcome =
            trace_strip_within(run.shape, a, p, run.pockets.strip, effort.trace, &run.search.fans);
        effort.traced += (run.pockets.strip.size() + TRY_COST) / TRACE_SPEEDUP;
        if (outcome != StripOutcome::UNDECIDED) return outcome;
        effort.search *= 2;
        if (continue_accepted_search(run.search, run.shape, a, effort.search)) return outcome;
        effort.trace *= 2;
    }
}

// Whether the search, kept abreast of the tests' walks, is now complete.
bool search_keeps_up(Insertion& run, uint32_t a, Effort& effort) {
    if (effort.traced <= effort.search) return false;
    effort.search = std::max(2 * effort.search, effort.traced);
    return continue_accepted_search(run.search, run.shape, a, effort.search);
}

// The point draws of an edge whose search ran over its budget: each drawn
// point is tested on its own until one is accepted or the search, going on
// meanwhile, is complete; then the rest of the draws are played against its
// set. The drawn points are set aside meanwhile, as the pool loses them.
// Returns the accepted pending position, or NO_POINT when every point is
// drawn and rejected or the run is cancelled. Consumes exactly the
// reference's generator values.
uint32_t draw_one_by_one(Insertion& run, uint32_t a, size_t budget) {
    uint32_t count = run.pending_count;
    uint32_t result = NO_POINT;
    Effort effort{budget, std::max<size_t>(1, budget / TRACE_SHARE)};
    run.set_aside.clear();
    uint32_t state = rng_get_state();
    uint32_t drawn = 0, j = 0;
    if (count != 0) {
        drawn = draw_position(state, count);
        j = rank_select(run.live, drawn);
    }
    while (count != 0) {
        rng_set_state(state);
        --count;
        const uint32_t p = run.shape.pending_vertex[j];
        // The next draw's point should this one be rejected, found before
        // this one leaves the index (the ranks from its own up move up one),
        // so that the load of its number goes out while this one is tested.
        uint32_t next_state = state;
        uint32_t next_drawn = 0, next_j = 0;
        if (count != 0) {
            next_drawn = draw_position(next_state, count);
            next_j = rank_select(run.live, next_drawn < drawn ? next_drawn : next_drawn + 1);
            __builtin_prefetch(&run.shape.pending_vertex[next_j]);
        }
        const StripOutcome outcome = test_drawn_point(run, a, p, effort);
        // An edge's tests may take long on a thin grid; the caller sees the flag too.
        if (cancel_requested(run.cancel)) break;
        if (outcome == StripOutcome::ACCEPTED ||
            (outcome == StripOutcome::UNDECIDED && was_accepted(run.search, p))) {
            result = j;
            break;
        }
        rank_remove(run.live, j);
        run.set_aside.push_back(j);
        if (outcome == StripOutcome::UNDECIDED || search_keeps_up(run, a, effort)) {
            result = draw_from_accepted(run, count);
            break;
        }
        state = next_state;
        drawn = next_drawn;
        j = next_j;
    }
    for (const uint32_t aside : run.set_aside) rank_restore(run.live, aside);
    return result;
}

// The edge pool stays in the caller's array, but a draw only marks its entry
// gone in a rank index instead of moving every later entry down (at a
// million vertices that moved megabytes a draw), and the two halves of a
// split edge take the next free places: the pool's order is that of the live
// places. The array is packed when it is full and at the end.
void pack_edges(Insertion& run, uint32_t* edge_pool, uint32_t edges) {
    uint32_t kept = 0;
    for (uint32_t slot = 0; slot < run.edge_end; ++slot) {
        if (rank_is_live(run.edge_live, slot)) edge_pool[kept++] = edge_pool[slot];
    }
    run.edge_end = kept;
    rank_index_fill_first(run.edge_live, run.edge_capacity, edges);
}

// pool_draw on the edge pool, edges its live count.
uint32_t draw_edge(Insertion& run, const uint32_t* edge_pool, uint32_t& edges) {
    uint32_t state = rng_get_state();
    const uint32_t slot = rank_select(run.edge_live, draw_position(state, edges));
    rng_set_state(state);
    rank_remove(run.edge_live, slot);
    --edges;
    return edge_pool[slot];
}

// Appends edge a to the pool.
void append_edge(Insertion& run, uint32_t* edge_pool, uint32_t& edges, uint32_t a) {
    if (run.edge_end == run.edge_capacity) pack_edges(run, edge_pool, edges);
    edge_pool[run.edge_end] = a;
    rank_restore(run.edge_live, run.edge_end++);
    ++edges;
}

// One step's draws, as insert_one_point makes them: edges from the pool until
// one accepts a drawn point. Returns the pending position, with its edge's
// start in a, or NO_POINT when the pool ran dry or the run is cancelled (a
// thin grid may try many edges for one point).
uint32_t choose_point(Insertion& run, uint32_t* edge_pool, uint32_t& edges, uint32_t& a,
                      std::vector<uint32_t>* trace, size_t budget) {
    // A traced run completes every search, so that the trace holds the
    // accepted set itself.
    if (trace != nullptr) budget = SIZE_MAX;
    while (edges != 0) {
        if (cancel_requested(run.cancel)) return NO_POINT;
        const uint32_t pool_live = edges;
        a = draw_edge(run, edge_pool, edges);
        start_accepted_search(run.search, run.shape, a);
        uint32_t chosen = NO_POINT;
        if (!continue_accepted_search(run.search, run.shape, a, budget)) {
            chosen = draw_one_by_one(run, a, budget);
        } else {
            if (trace != nullptr) {
                rank_accepted(run);
                append_draw_record(*trace, pool_live, run.pending_count, run.accepted_rank);
            }
            chosen = draw_from_accepted(run, run.pending_count);
        }
        if (chosen != NO_POINT) return chosen;
    }
    return NO_POINT;
}

// Writes the phase's result back into the caller's arrays: the polygon from
// vertex 0 along its links, the edge pool's vertex numbers as edge indices,
// the pending points left in their original order.
void write_back(Insertion& run, uint32_t* edge_pool, uint32_t edge_count, uint32_t& remaining,
                Point* points, uint32_t& vertex_count, Point* polygon) {
    const PolygonMesh& shape = run.shape;
    std::vector<uint32_t>& index_of = run.index_of;
    index_of.assign(shape.vertex.size(), NO_POINT);
    uint32_t count = 0;
    uint32_t v = 0;
    do {
        polygon[count] = shape.vertex[v];
        index_of[v] = count++;
        v = shape.next[v];
    } while (v != 0);
    vertex_count = count;
    for (uint32_t i = 0; i < edge_count; ++i) edge_pool[i] = index_of[edge_pool[i]];
    uint32_t kept = 0;
    for (const uint32_t v_id : shape.pending_vertex) {
        if (is_pending(shape, v_id)) points[kept++] = shape.vertex[v_id];
    }
    remaining = kept;
}

InsertionResult insert_with_triangulation(
    uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
    uint32_t& vertex_count, Point* polygon, std::vector<uint32_t>* trace, size_t budget,
    std::atomic<uint32_t>* progress, const std::atomic<bool>* cancel, Insertion& run, bool direct) {
    if (remaining == 0) return InsertionResult::COMPLETE;
    if (direct && vertex_count + remaining <= DIRECT_MAX_VERTICES) {
        // Such a build takes microseconds: the flag is read once.
        if (cancel_requested(cancel)) return InsertionResult::CANCELLED;
        return direct_insert_all_points(edge_pool, edge_count, remaining, points, vertex_count,
                                        polygon, run.direct);
    }
    run.cancel = cancel;
    // The pockets' private shuffle starts where a fresh build's does.
    run.pockets.pocket.random_state = 0;
    build_polygon_mesh(polygon, vertex_count, points, remaining, run.shape, cancel);
    if (cancel_requested(cancel)) return InsertionResult::CANCELLED;
    rank_index_fill(run.live, remaining);
    prepare_accepted_search(run.search, run.shape);
    run.pending_count = remaining;
    uint32_t edges = edge_count;
    run.edge_capacity = vertex_count + remaining;
    run.edge_end = edge_count;
    rank_index_fill_first(run.edge_live, run.edge_capacity, edge_count);
    InsertionResult result = InsertionResult::COMPLETE;
    while (run.pending_count != 0) {
        uint32_t a = 0;
        const uint32_t chosen = choose_point(run, edge_pool, edges, a, trace, budget);
        if (chosen == NO_POINT) {
            if (cancel_requested(cancel)) return InsertionResult::CANCELLED;
            result = InsertionResult::NONCONVERGENCE;
            break;
        }
        const uint32_t p = run.shape.pending_vertex[chosen];
        insert_into_edge(run.shape, a, p, run.pockets);
        forget_changed_triangles(run.search, run.pockets);
        remove_pending_point(run.search.lines, run.shape.vertex[p]);
        rank_remove(run.live, chosen);
        --run.pending_count;
        if (progress != nullptr && run.pending_count % 1024 == 0) {
            progress->store(vertex_count + remaining - run.pending_count,
                            std::memory_order_relaxed);
        }
        // The two halves of the edge, by the vertex each starts at.
        append_edge(run, edge_pool, edges, a);
        append_edge(run, edge_pool, edges, p);
    }
    pack_edges(run, edge_pool, edges);
    edge_count = edges;
    write_back(run, edge_pool, edge_count, remaining, points, vertex_count, polygon);
    return result;
}

// Working memory that cannot be allocated ends the phase here. The hooks for
// tests (a trace, a budget) always triangulate, so that they reach the
// triangulation with small polygons too.
InsertionResult insert_guarded(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining,
                               Point* points, uint32_t& vertex_count, Point* polygon,
                               std::vector<uint32_t>* trace, size_t budget, bool direct,
                               std::atomic<uint32_t>* progress = nullptr,
                               const std::atomic<bool>* cancel = nullptr,
                               Insertion* scratch = nullptr) {
    try {
        if (scratch != nullptr) {
            return insert_with_triangulation(edge_pool, edge_count, remaining, points, vertex_count,
                                             polygon, trace, budget, progress, cancel, *scratch,
                                             direct);
        }
        Insertion run;
        return insert_with_triangulation(edge_pool, edge_count, remaining, points, vertex_count,
                                         polygon, trace, budget, progress, cancel, run, direct);
    } catch (const std::bad_alloc&) {
        return InsertionResult::OUT_OF_MEMORY;
    }
}

}  // namespace

InsertionResult triangulated_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                               uint32_t& remaining, Point* points,
                                               uint32_t& vertex_count, Point* polygon,
                                               std::atomic<uint32_t>* progress,
                                               const std::atomic<bool>* cancel) {
    return insert_guarded(edge_pool, edge_count, remaining, points, vertex_count, polygon, nullptr,
                          SEARCH_BUDGET, true, progress, cancel);
}

InsertionResult triangulated_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                               uint32_t& remaining, Point* points,
                                               uint32_t& vertex_count, Point* polygon,
                                               InsertionScratch& scratch,
                                               std::atomic<uint32_t>* progress,
                                               const std::atomic<bool>* cancel) {
    return insert_guarded(edge_pool, edge_count, remaining, points, vertex_count, polygon, nullptr,
                          SEARCH_BUDGET, true, progress, cancel, &scratch);
}

InsertionResult triangulated_insert_all_points_traced(uint32_t* edge_pool, uint32_t& edge_count,
                                                      uint32_t& remaining, Point* points,
                                                      uint32_t& vertex_count, Point* polygon,
                                                      std::vector<uint32_t>* draw_trace) {
    return insert_guarded(edge_pool, edge_count, remaining, points, vertex_count, polygon,
                          draw_trace, SIZE_MAX, false);
}

InsertionResult triangulated_insert_all_points_budgeted(uint32_t* edge_pool, uint32_t& edge_count,
                                                        uint32_t& remaining, Point* points,
                                                        uint32_t& vertex_count, Point* polygon,
                                                        size_t search_budget) {
    return insert_guarded(edge_pool, edge_count, remaining, points, vertex_count, polygon, nullptr,
                          search_budget, false);
}

InsertionResult triangulated_insert_all_points_budgeted(uint32_t* edge_pool, uint32_t& edge_count,
                                                        uint32_t& remaining, Point* points,
                                                        uint32_t& vertex_count, Point* polygon,
                                                        size_t search_budget,
                                                        InsertionScratch& scratch) {
    return insert_guarded(edge_pool, edge_count, remaining, points, vertex_count, polygon, nullptr,
                          search_budget, false, nullptr, nullptr, &scratch);
}

}  // namespace gridpoly
