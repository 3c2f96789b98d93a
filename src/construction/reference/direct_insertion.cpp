#include "construction/reference/direct_insertion.h"

#include <algorithm>
#include <cstring>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"
#include "construction/reference/point_insertion.h"

namespace gridpoly {
namespace {

using Box = SegmentBox;

Box box_of(const Point& a, const Point& b) {
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool boxes_meet(const Box& u, const Box& v) {
    return u.x0 <= v.x1 && v.x0 <= u.x1 && u.y0 <= v.y1 && v.y0 <= u.y1;
}

// The edge being tried and its ends, and the polygon edge that last rejected
// one of its candidates (vertex_count when none has).
struct TriedEdge {
    uint32_t b, b1;
    Point a_end, b_end;
    uint32_t blocking;
};

TriedEdge tried_edge(uint32_t b, uint32_t vertex_count, const Point* polygon) {
    const uint32_t b1 = b + 1 == vertex_count ? 0 : b + 1;
    return TriedEdge{b, b1, polygon[b], polygon[b1], vertex_count};
}

// The pending positions on the inner side of the edge or on its line: the only
// ones its triangles can hold.
void gather_inner(const TriedEdge& edge, uint32_t remaining, const Point* points,
                  std::vector<uint32_t>& inner) {
    inner.clear();
    for (uint32_t k = 0; k < remaining; ++k) {
        if (orient(edge.b_end, edge.a_end, points[k]) >= 0) inner.push_back(k);
    }
}

// Whether polygon edge i meets the new edge A-P or P-B (within the boxes ap
// and pb), other than where it shares their polygon end.
bool meets_new_edges(const TriedEdge& edge, const Point& p, const Box& ap, const Box& pb,
                     uint32_t i, uint32_t vertex_count, const Point* polygon, const Box* edge_box) {
    const uint32_t j = i + 1 == vertex_count ? 0 : i + 1;
    const Point& u = polygon[i];
    const Point& v = polygon[j];
    const Box& uv = edge_box[i];
    return (i != edge.b && j != edge.b && boxes_meet(ap, uv) &&
            segments_meet(edge.a_end, p, u, v)) ||
           (i != edge.b1 && j != edge.b1 && boxes_meet(pb, uv) &&
            segments_meet(p, edge.b_end, u, v));
}

// can_insert(edge.b, c, ...) by other means. A point on the outer side of the
// edge meets another polygon edge whenever every pending point lies strictly
// inside the polygon, and no segment meets one whose box its own box misses;
// the remaining tests are can_insert's, in another order, which does not
// change a conjunction. A pending point or polygon edge that rejects one of
// the edge's candidates often rejects the next: it is tested first.
bool accepts(TriedEdge& edge, uint32_t c, const Point* points, uint32_t vertex_count,
             const Point* polygon, std::vector<uint32_t>& inner, const Box* edge_box) {
    const Point& a = edge.a_end;
    const Point& b = edge.b_end;
    const Point& p = points[c];
    if (orient(a, b, p) >= 0) return false;
    const auto inner_count = static_cast<uint32_t>(inner.size());
    for (uint32_t at = 0; at < inner_count; ++at) {
        const uint32_t k = inner[at];
        const Point& q = points[k];
        if (k != c && orient(p, b, q) >= 0 && orient(a, p, q) >= 0) {
            inner[at] = inner[0];
            inner[0] = k;
            return false;
        }
    }
    const Box ap = box_of(a, p);
    const Box pb = box_of(p, b);
    if (edge.blocking != vertex_count &&
        meets_new_edges(edge, p, ap, pb, edge.blocking, vertex_count, polygon, edge_box)) {
        return false;
    }
    for (uint32_t i = 0; i < vertex_count; ++i) {
        if (meets_new_edges(edge, p, ap, pb, i, vertex_count, polygon, edge_box)) {
            edge.blocking = i;
            return false;
        }
    }
    return true;
}

// pool_draw from a carried generator state.
uint32_t draw_from(uint32_t* values, uint32_t& count, uint32_t& state) {
    const uint32_t i = draw_position(state, count);
    const uint32_t drawn = values[i];
    std::memmove(values + i, values + i + 1, (count - i - 1) * sizeof(uint32_t));
    --count;
    return drawn;
}

}  // namespace

InsertionResult direct_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                         uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                         Point* polygon, DirectScratch& scratch) {
    std::vector<uint32_t>& pool = scratch.point_pool;
    pool.resize(remaining);
    scratch.inner.reserve(remaining);
    scratch.edge_box.resize(vertex_count + remaining);
    Box* edge_box = scratch.edge_box.data();
    uint32_t state = rng_get_state();
    while (remaining != 0) {
        for (uint32_t i = 0; i < vertex_count; ++i) {
            edge_box[i] = box_of(polygon[i], polygon[i + 1 == vertex_count ? 0 : i + 1]);
        }
        uint32_t count = 0;
        TriedEdge edge{};
        uint32_t c = 0;
        for (;;) {
            if (count == 0) {
                if (edge_count == 0) {
                    rng_set_state(state);
                    return InsertionResult::NONCONVERGENCE;
                }
                for (uint32_t k = 0; k < remaining; ++k) pool[k] = k;
                count = remaining;
                edge = tried_edge(draw_from(edge_pool, edge_count, state), vertex_count, polygon);
                gather_inner(edge, remaining, points, scratch.inner);
            }
            c = draw_from(pool.data(), count, state);
            if (accepts(edge, c, points, vertex_count, polygon, scratch.inner, edge_box)) break;
        }
        const uint32_t b = edge.b;
        insert_vertex(b, c, remaining, points, vertex_count, polygon);
        for (uint32_t i = 0; i < edge_count; ++i) {
            if (edge_pool[i] > b) ++edge_pool[i];
        }
        edge_pool[edge_count] = b;
        edge_pool[edge_count + 1] = b + 1;
        edge_count += 2;
    }
    rng_set_state(state);
    return InsertionResult::COMPLETE;
}

}  // namespace gridpoly
