/*
 * Walks through the triangulation from polygon edge A -> B towards vertex P, one triangle at a
 * time, to decide whether triangle A, B, P is free of other corners and polygon edges. At each
 * triangle the apex alone settles whether the walk ends, fails, or leaves over one of the two
 * other sides. The steps gathered so far stay in strip whatever the outcome.
 */
#include "construction/mesh/triangle_strip.h"

#include <cstdint>

#include "construction/core/predicates.h"

namespace gridpoly {

bool trace_strip(const PolygonMesh& shape, uint32_t a, uint32_t p, std::vector<StripStep>& strip) {
    return trace_strip_within(shape, a, p, strip, SIZE_MAX) == StripOutcome::ACCEPTED;
}

StripOutcome trace_strip_within(const PolygonMesh& shape, uint32_t a, uint32_t p,
                                std::vector<StripStep>& strip, size_t max_steps, LineFans* fans) {
    const TriangleMesh& mesh = shape.mesh;
    const uint32_t b_id = shape.next[a];
    const Point& a_point = shape.vertex[a];
    const Point& b_point = shape.vertex[b_id];
    const Point& target = shape.vertex[p];
    strip.clear();
    if (orient(b_point, a_point, target) <= 0) return StripOutcome::REJECTED;
    uint32_t t = mesh.inside[a];
    // The mesh holds the polygon edge as B -> A, so the entry edge is the one that starts at B.
    uint32_t e = corner_index(mesh, t, b_id);
    StripTurn turn = StripTurn::START;
    for (;;) {
        // Tested before each push: with max_steps 2, a P at the second apex is still accepted, and
        // a third triangle is never recorded.
        if (strip.size() == max_steps) return StripOutcome::UNDECIDED;
        strip.push_back(StripStep{t, e, turn});
        const uint32_t apex = corner_at(mesh, t, previous_corner(e));
        // Compared by number, ahead of the tests by position: another vertex at P's own place
        // would be rejected below.
        if (apex == p) return StripOutcome::ACCEPTED;
        const Point& w = shape.vertex[apex];
        // An apex strictly beyond B (or A) on the line turns the strip round a
        // fan as walk_line_fan goes (at B or A itself the strip fails, below).
        if (fans != nullptr && !fans->walks.empty() && orient(b_point, a_point, w) == 0) {
            const bool on_b_side = on_b_side_of_line(a_point, b_point, w);
            if (strictly_beyond(a_point, b_point, w, on_b_side)) {
                const FanExit out = walk_line_fan(*fans, shape, a_point, b_point, t, e, on_b_side);
                if (out.triangle == NO_TRIANGLE) return StripOutcome::REJECTED;
                t = out.triangle;
                e = out.entry;
                turn = on_b_side ? StripTurn::APEX_ON_B_SIDE : StripTurn::APEX_ON_A_SIDE;
                continue;
            }
        }
        uint32_t side = 0;
        uint32_t portal_end_b = 0;  // the next portal's end on B's side
        if (orient(a_point, target, w) < 0) {
            // The apex beyond A-P: the strip goes on over apex -> y.
            side = previous_corner(e);
            turn = StripTurn::APEX_ON_A_SIDE;
            portal_end_b = corner_at(mesh, t, e);
        } else if (orient(target, b_point, w) < 0) {
            side = next_corner(e);
            turn = StripTurn::APEX_ON_B_SIDE;
            portal_end_b = apex;
        } else {
            return StripOutcome::REJECTED;
        }
        const uint32_t n = neighbour_at(mesh, t, side);
        if (n == NO_TRIANGLE) return StripOutcome::REJECTED;
        // The neighbour holds the shared edge reversed, so its entry starts at the end on B's
        // side. That keeps corner e on B's side and the next corner on A's side at every step.
        e = corner_index(mesh, n, portal_end_b);
        t = n;
    }
}

}  // namespace gridpoly
