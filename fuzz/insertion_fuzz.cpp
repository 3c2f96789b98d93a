// The triangulated insertion against the reference, byte for byte, on fuzzed
// small point sets (up to 120 distinct points on grids up to 64 x 64, in any
// order and configuration, not only the ones random_points draws) from a
// fuzzed generator state: the result, the polygon, the pending points in their
// order, the live edge pool and the generator state afterwards. The
// triangulated phase runs with a fuzzed search budget, once in each draw form.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "construction/core/random_source.h"
#include "construction/draws/point_draws_for_testing.h"
#include "construction/reference/point_insertion.h"
#include "construction/setup/convex_hull.h"
#include "construction/triangulated_insertion.h"
#include "construction/triangulated_insertion_for_testing.h"
#include "fuzz_check.h"

namespace gridpoly::fuzzing {
namespace {

// The insertion phase's inputs and everything it leaves behind.
struct Phase {
    std::vector<Point> points;
    std::vector<Point> polygon;
    std::vector<uint32_t> edge_pool;
    uint32_t remaining = 0;
    uint32_t vertex_count = 0;
    uint32_t edge_count = 0;
    uint32_t rng = 0;
    InsertionResult result = InsertionResult::COMPLETE;
};

void require_same(const Phase& want, const Phase& got) {
    require(want.result == got.result, "same result");
    require(want.rng == got.rng, "same generator state");
    require(want.vertex_count == got.vertex_count, "same vertex count");
    require(want.remaining == got.remaining, "same pending count");
    require(want.edge_count == got.edge_count, "same edge count");
    for (uint32_t i = 0; i < want.vertex_count; ++i) {
        require(want.polygon[i] == got.polygon[i], "same polygon");
    }
    for (uint32_t k = 0; k < want.remaining; ++k) {
        require(want.points[k] == got.points[k], "same pending points in the same order");
    }
    for (uint32_t e = 0; e < want.edge_count; ++e) {
        require(want.edge_pool[e] == got.edge_pool[e], "same live edge pool");
    }
}

// The triangulated phase from start with the search budget chosen by low.
Phase triangulated_phase(const Phase& start, uint32_t low) {
    Phase got = start;
    rng_set_state(start.rng);
    got.result = low < 7 ? triangulated_insert_all_points_budgeted(
                               got.edge_pool.data(), got.edge_count, got.remaining,
                               got.points.data(), got.vertex_count, got.polygon.data(), low)
                         : triangulated_insert_all_points(got.edge_pool.data(), got.edge_count,
                                                          got.remaining, got.points.data(),
                                                          got.vertex_count, got.polygon.data());
    got.rng = rng_get_state();
    return got;
}

}  // namespace
}  // namespace gridpoly::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gridpoly;
    using namespace gridpoly::fuzzing;
    Input in{data, size, 0};
    const uint32_t state = take(in, 4);
    const auto xmax = static_cast<int32_t>(1 + take(in, 1) % 64);
    const auto ymax = static_cast<int32_t>(1 + take(in, 1) % 64);
    const uint32_t budget_choice = take(in, 1);
    // The rest: one point per two bytes, repeats dropped.
    Phase start;
    std::set<std::pair<int32_t, int32_t>> taken;
    while (in.next + 2 <= size && start.points.size() < 120) {
        const auto x = static_cast<int32_t>(take(in, 1) % static_cast<uint32_t>(xmax));
        const auto y = static_cast<int32_t>(take(in, 1) % static_cast<uint32_t>(ymax));
        if (taken.insert({x, y}).second) start.points.push_back({x, y});
    }
    const auto count = static_cast<uint32_t>(start.points.size());
    if (count < 3 || all_on_one_line(start.points.data(), count)) return 0;
    start.polygon.assign(count, Point{0, 0});
    start.edge_pool.assign(count, 0);
    start.remaining = count;
    start.vertex_count = convex_hull(start.points.data(), start.remaining, start.polygon.data());
    start.edge_count = start.vertex_count;
    pool_fill(start.edge_pool.data(), start.vertex_count);
    start.rng = state;

    Phase want = start;
    rng_set_state(start.rng);
    want.result = insert_all_points(want.edge_pool.data(), want.edge_count, want.remaining,
                                    want.points.data(), want.vertex_count, want.polygon.data());
    want.rng = rng_get_state();

    // Budgets 0 to 6 reach the one-by-one draws at once or after a few
    // triangles; the rest run as the program does. Every draw form plays
    // every call (forced: left to choose, these small pools would all play
    // in SSE2), and then the program's own choice; each must match.
    const uint32_t low = budget_choice & 15u;
    for (const DrawForm form :
         {DrawForm::SCALAR, DrawForm::SSE2, DrawForm::AVX2, DrawForm::AVX512}) {
        select_draw_form(form, true);
        require_same(want, triangulated_phase(start, low));
    }
    select_draw_form(widest_draw_form());
    require_same(want, triangulated_phase(start, low));
    return 0;
}
