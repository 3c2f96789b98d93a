#include "construction/fast_insertion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>
#include <set>
#include <vector>

#include "construction/predicates.h"
#include "construction/random_source.h"

namespace gridpoly {
namespace {

constexpr uint32_t LCG_MUL = 214013u;
constexpr uint32_t LCG_ADD = 2531011u;
// Two steps at once: x -> LCG_MUL2 x + LCG_ADD2.
constexpr uint32_t LCG_MUL2 = LCG_MUL * LCG_MUL;
constexpr uint32_t LCG_ADD2 = LCG_MUL * LCG_ADD + LCG_ADD;
constexpr uint32_t NONE = 0xFFFFFFFFu;

// orient from the predicates, the same difference form, here so that it
// inlines.
inline int32_t orient_here(const Point& a, const Point& b, const Point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Counts of live pending points by original position, for their ranks.
struct Fenwick {
    std::vector<uint32_t> tree;  // 1-based

    void init(uint32_t n) {
        tree.assign(n + 1, 0);
        for (uint32_t i = 1; i <= n; ++i) {
            tree[i] += 1;
            const uint32_t parent = i + (i & (0u - i));
            if (parent <= n) tree[parent] += tree[i];
        }
    }
    // Live entries below position j.
    uint32_t below(uint32_t j) const {
        uint32_t sum = 0;
        for (uint32_t i = j; i > 0; i -= i & (0u - i)) sum += tree[i];
        return sum;
    }
    void remove(uint32_t j) {
        const auto n = static_cast<uint32_t>(tree.size() - 1);
        for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) --tree[i];
    }
};

// A k-d tree over the pending points, built once; points only leave it. Each
// node keeps the bounding box of its live points and their count.
struct KdNode {
    int32_t x0, y0, x1, y1;
    uint32_t lo, hi;  // range of slots
    uint32_t right;   // right child, 0 for a leaf; the left child is the next node
    uint32_t count;   // live points below
};

constexpr uint32_t KD_LEAF = 16;

// A slot of the k-d tree: one pending point, in the tree's order.
struct Slot {
    Point p;
    uint32_t id;    // original pending position
    uint32_t live;  // 1 while pending
};

struct KdTree {
    std::vector<KdNode> nodes;
    std::vector<Slot> slot;
    std::vector<uint32_t> slot_of;  // original pending position -> slot

    void box_of_slots(KdNode& node) const {
        node.x0 = node.y0 = INT32_MAX;
        node.x1 = node.y1 = INT32_MIN;
        for (uint32_t s = node.lo; s < node.hi; ++s) {
            if (!slot[s].live) continue;
            const Point& p = slot[s].p;
            node.x0 = std::min(node.x0, p.x);
            node.y0 = std::min(node.y0, p.y);
            node.x1 = std::max(node.x1, p.x);
            node.y1 = std::max(node.y1, p.y);
        }
    }

    uint32_t build(uint32_t lo, uint32_t hi) {
        const auto index = static_cast<uint32_t>(nodes.size());
        nodes.push_back(KdNode{0, 0, 0, 0, lo, hi, 0, hi - lo});
        box_of_slots(nodes[index]);
        if (hi - lo <= KD_LEAF) return index;
        const KdNode& node = nodes[index];
        const bool by_x = int64_t{node.x1} - node.x0 >= int64_t{node.y1} - node.y0;
        const uint32_t mid = lo + (hi - lo) / 2;
        std::nth_element(slot.begin() + lo, slot.begin() + mid, slot.begin() + hi,
                         [&](const Slot& u, const Slot& v) {
                             const Point& p = u.p;
                             const Point& q = v.p;
                             return by_x ? (p.x < q.x || (p.x == q.x && p.y < q.y))
                                         : (p.y < q.y || (p.y == q.y && p.x < q.x));
                         });
        build(lo, mid);
        const uint32_t right = build(mid, hi);
        nodes[index].right = right;
        return index;
    }

    void init(const Point* points, uint32_t count) {
        nodes.clear();
        slot.resize(count);
        for (uint32_t j = 0; j < count; ++j) slot[j] = Slot{points[j], j, 1};
        if (count != 0) build(0, count);
        slot_of.resize(count);
        for (uint32_t s = 0; s < count; ++s) slot_of[slot[s].id] = s;
    }

    void remove(uint32_t id) {
        const uint32_t s = slot_of[id];
        slot[s].live = 0;
        uint32_t path[64];
        uint32_t depth = 0;
        uint32_t n = 0;
        for (;;) {
            path[depth++] = n;
            --nodes[n].count;
            if (nodes[n].right == 0) break;
            n = s < nodes[nodes[n].right].lo ? n + 1 : nodes[n].right;
        }
        box_of_slots(nodes[n]);
        for (uint32_t d = depth - 1; d-- > 0;) {
            KdNode& node = nodes[path[d]];
            const KdNode& left = nodes[path[d] + 1];
            const KdNode& right = nodes[node.right];
            node.x0 = node.y0 = INT32_MAX;
            node.x1 = node.y1 = INT32_MIN;
            for (const KdNode* child : {&left, &right}) {
                if (child->count == 0) continue;
                node.x0 = std::min(node.x0, child->x0);
                node.y0 = std::min(node.y0, child->y0);
                node.x1 = std::max(node.x1, child->x1);
                node.y1 = std::max(node.y1, child->y1);
            }
        }
    }
};

// A linear form c + ax x + ay y, exact in 64 bits for grid coordinates.
struct Linear {
    int64_t ax, ay, c;
    int64_t at(int64_t x, int64_t y) const { return c + ax * x + ay * y; }
    int64_t min_over(const KdNode& n) const {
        return c + (ax > 0 ? ax * n.x0 : ax * n.x1) + (ay > 0 ? ay * n.y0 : ay * n.y1);
    }
    int64_t max_over(const KdNode& n) const {
        return c + (ax > 0 ? ax * n.x1 : ax * n.x0) + (ay > 0 ? ay * n.y1 : ay * n.y0);
    }
};

// orient(u, v, X) as a linear form in X.
Linear orient_form(const Point& u, const Point& v) {
    const int64_t dx = int64_t{v.x} - u.x;
    const int64_t dy = int64_t{v.y} - u.y;
    // dx (X.y - u.y) - dy (X.x - u.x)
    return Linear{-dy, dx, dy * u.x - dx * u.y};
}

// A candidate of the staircase: a pending point on the inner side of the
// edge whose closed triangle with the edge holds no other pending point found
// so far. test says whether its new edges were tested against the polygon.
// VERTEX marks a polygon vertex, which only rejects the points whose
// triangles hold it and is no candidate itself.
enum class Test : uint8_t { UNTESTED, CLEAR, MEETS, VERTEX };

struct StairPoint {
    Point p;
    uint32_t id;  // original pending position
    mutable Test test;
    // The points X whose closed triangles hold p: both forms >= 0.
    Linear beyond_b;  // orient(B, p, X)
    Linear beyond_a;  // orient(p, A, X)
};

// Staircase order: by the angle at A from the ray A->B, for points on the
// inner side of the edge, where that angle lies strictly between 0 and 180
// degrees. Along the staircase the angle at B then decreases strictly.
struct ByAngleAtA {
    Point a;
    bool operator()(const StairPoint& p, const StairPoint& q) const {
        return orient_here(a, q.p, p.p) > 0;
    }
};

// The points X for which the closed segment O-X meets the closed segment
// X0-X1 of the polygon (O not on its line), seen from O = A or B: the cone
// from O over the segment, on or beyond its line.
struct Shadow {
    Linear left_of_first;    // >= 0
    Linear right_of_second;  // <= 0
    Linear beyond;           // <= 0
    bool holds(const Point& p) const {
        return left_of_first.at(p.x, p.y) >= 0 && right_of_second.at(p.x, p.y) <= 0 &&
               beyond.at(p.x, p.y) <= 0;
    }
    bool covers(const KdNode& n) const {
        return left_of_first.min_over(n) >= 0 && right_of_second.max_over(n) <= 0 &&
               beyond.max_over(n) <= 0;
    }
};

// The staircase is tested eagerly, for shadows to prune by, while it is
// smaller than this; later members only when a draw hits them.
constexpr size_t EAGER_STAIR = 6;
constexpr size_t MAX_SHADOWS = 32;
// After this many drawn members fail their test, the rest are tested at once.
constexpr uint32_t LAZY_FAILURES = 8;

// The polygon's edges in a grid of square buckets over the hull's bounding
// box, about one bucket per point; each edge (named by its start vertex) is
// listed in every bucket that its closed segment reaches. A bucket is one
// cache line with room for 15 edges, the rest go to an overflow list.
constexpr uint32_t BUCKET_ROOM = 15;

struct Bucket {
    uint32_t count;  // edges listed, here and in the overflow
    uint32_t edge[BUCKET_ROOM];
};

struct EdgeGrid {
    int32_t ox = 0, oy = 0;
    int32_t x_last = 0, y_last = 0;  // the box, from (ox, oy) to these, inclusive
    int64_t side = 1;
    int64_t columns = 1, rows = 1;
    std::vector<Bucket> buckets;
    std::vector<std::vector<uint32_t>> overflow;  // per bucket

    void init(const Point* hull, uint32_t count, uint32_t target) {
        int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (uint32_t i = 0; i < count; ++i) {
            x0 = std::min(x0, hull[i].x);
            y0 = std::min(y0, hull[i].y);
            x1 = std::max(x1, hull[i].x);
            y1 = std::max(y1, hull[i].y);
        }
        ox = x0;
        oy = y0;
        x_last = x1;
        y_last = y1;
        const int64_t width = int64_t{x1} - x0 + 1;
        const int64_t height = int64_t{y1} - y0 + 1;
        const int64_t area = width * height;
        // The smallest side with at most target buckets.
        int64_t lo = 0, hi = 1;
        while (hi * hi * target < area) hi *= 2;
        while (hi - lo > 1) {
            const int64_t mid = (lo + hi) / 2;
            if (mid * mid * target < area) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        side = hi;
        columns = (width + side - 1) / side;
        rows = (height + side - 1) / side;
        buckets.assign(static_cast<size_t>(columns * rows), Bucket{});
        overflow.assign(buckets.size(), {});
    }

    // Calls f(bucket) for every bucket that the closed segment p-q reaches,
    // from p's end to q's, until f returns true (a superset: each band of
    // rows takes the whole x-extent of the part of the segment in it, widened
    // to whole numbers). The segment lies within the grid's box.
    template <typename F>
    void for_each_bucket(const Point& p, const Point& q, F&& f) const {
        const int64_t px = int64_t{p.x} - ox, py = int64_t{p.y} - oy;
        const int64_t qx = int64_t{q.x} - ox, qy = int64_t{q.y} - oy;
        const int64_t dx = qx - px, dy = qy - py;
        const int64_t xmin = std::min(px, qx), xmax = std::max(px, qx);
        const int64_t r_first = py / side, r_last = qy / side;
        const int64_t r_step = dy >= 0 ? 1 : -1;
        const bool rightward = dx >= 0;
        // The segment's x at height y, rounded down and up: dx (y - py) / dy
        // stays below 2^30 in magnitude on every grid the tool accepts.
        const auto den = static_cast<int32_t>(dy >= 0 ? dy : -dy);
        const auto x_at = [&](int64_t y, int64_t& lo, int64_t& hi) {
            auto num = static_cast<int32_t>(dx * (y - py));
            if (dy < 0) num = -num;
            int32_t quotient = num / den;
            const int32_t rest = num - quotient * den;
            if (rest < 0) --quotient;
            lo = px + quotient;
            hi = lo + (rest != 0 ? 1 : 0);
        };
        // Where the segment enters the current band: its x range there.
        int64_t in_lo = px, in_hi = px;
        for (int64_t r = r_first;; r += r_step) {
            int64_t a, b;
            if (dy == 0) {
                a = xmin;
                b = xmax;
            } else {
                int64_t out_lo = qx, out_hi = qx;
                if (r != r_last) {
                    x_at(dy > 0 ? r * side + side : r * side, out_lo, out_hi);
                    out_lo = std::max(out_lo, xmin);
                    out_hi = std::min(out_hi, xmax);
                }
                a = std::min(in_lo, out_lo);
                b = std::max(in_hi, out_hi);
                in_lo = out_lo;
                in_hi = out_hi;
            }
            const int64_t c0 = a / side, c1 = std::min(b / side, columns - 1);
            if (rightward) {
                for (int64_t c = c0; c <= c1; ++c) {
                    if (f(static_cast<size_t>(r * columns + c))) return;
                }
            } else {
                for (int64_t c = c1; c >= c0; --c) {
                    if (f(static_cast<size_t>(r * columns + c))) return;
                }
            }
            if (r == r_last) return;
        }
    }

    void add(uint32_t start, const Point& p, const Point& q) {
        for_each_bucket(p, q, [&](size_t k) {
            Bucket& bucket = buckets[k];
            if (bucket.count < BUCKET_ROOM) {
                bucket.edge[bucket.count] = start;
            } else {
                overflow[k].push_back(start);
            }
            ++bucket.count;
            return false;
        });
    }

    void remove(uint32_t start, const Point& p, const Point& q) {
        for_each_bucket(p, q, [&](size_t k) {
            Bucket& bucket = buckets[k];
            std::vector<uint32_t>& more = overflow[k];
            // The last edge listed takes the place of the one removed.
            const uint32_t last = bucket.count - 1;
            const uint32_t moved = last < BUCKET_ROOM ? bucket.edge[last] : more.back();
            for (uint32_t i = 0; i < bucket.count; ++i) {
                uint32_t& slot = i < BUCKET_ROOM ? bucket.edge[i] : more[i - BUCKET_ROOM];
                if (slot != start) continue;
                slot = moved;
                if (last >= BUCKET_ROOM) more.pop_back();
                --bucket.count;
                break;
            }
            return false;
        });
    }
};

struct FastState {
    // Vertices with stable identities: the polygon's vertices on entry are
    // 0 .. V-1, a pending point becomes vertex V + its k-d tree slot when it
    // is inserted.
    std::vector<Point> vertex;
    std::vector<uint32_t> next;
    std::vector<uint32_t> prev;

    std::vector<Point> pending;  // by original position
    Fenwick live;
    KdTree tree;
    EdgeGrid grid;

    std::vector<uint32_t> seen;  // per edge: the query that last tested it
    uint32_t query = 0;
    std::vector<Shadow> shadows;
    std::vector<uint32_t> stack;
    // The candidates of one edge: pending position, rank, test state.
    std::vector<uint32_t> candidate_id;
    std::vector<uint32_t> candidate_rank;
    std::vector<Test> candidate_test;
};

// The first edge found of the polygon that meets the closed segment p-q and
// neither starts nor ends at vertex skip (can_insert step 2 for one new
// edge), or NONE.
uint32_t meeting_edge(FastState& st, const Point& p, const Point& q, uint32_t skip,
                      uint32_t skip_too = NONE) {
    if (++st.query == 0) {
        std::fill(st.seen.begin(), st.seen.end(), 0u);
        st.query = 1;
    }
    const uint32_t query = st.query;
    uint32_t met = NONE;
    const auto test = [&](uint32_t start) {
        // An edge in several buckets is tested once.
        if (st.seen[start] == query) return false;
        st.seen[start] = query;
        const uint32_t end = st.next[start];
        if (start == skip || end == skip) return false;
        if (start == skip_too || end == skip_too) return false;
        const Point& x = st.vertex[start];
        const Point& y = st.vertex[end];
        // Both ends strictly on one side of the line p-q: the segments do not
        // meet (segments_meet would find that out more slowly).
        const int32_t side_x = orient_here(p, q, x);
        const int32_t side_y = orient_here(p, q, y);
        if ((side_x > 0 && side_y > 0) || (side_x < 0 && side_y < 0)) return false;
        return segments_meet(p, q, x, y) != 0;
    };
    st.grid.for_each_bucket(p, q, [&](size_t k) {
        const Bucket& bucket = st.grid.buckets[k];
        const uint32_t here = std::min(bucket.count, BUCKET_ROOM);
        for (uint32_t i = 0; i < here; ++i) {
            if (test(bucket.edge[i])) {
                met = bucket.edge[i];
                return true;
            }
        }
        if (bucket.count <= BUCKET_ROOM) return false;
        for (const uint32_t start : st.grid.overflow[k]) {
            if (test(start)) {
                met = start;
                return true;
            }
        }
        return false;
    });
    return met;
}

// Adds the shadow of edge e seen from o, one end of the edge a -> b under
// test (the other end is far), unless o lies on e's line. The shadow only
// ever judges points on the inner side H of a -> b; when its cone holds a
// ray of the line a-b and one of its sides lies outside H, the constraint of
// that side follows from lying in H and the other constraints, and is left
// out, so that boxes across the line a-b are covered too.
void add_shadow(FastState& st, const Point& a, const Point& b, bool from_a, uint32_t e) {
    if (st.shadows.size() >= MAX_SHADOWS) return;
    const Point& o = from_a ? a : b;
    const Point& far = from_a ? b : a;
    Point x0 = st.vertex[e];
    Point x1 = st.vertex[st.next[e]];
    const int32_t sense = orient_here(o, x0, x1);
    if (sense == 0) return;
    if (sense < 0) std::swap(x0, x1);
    Shadow shadow{orient_form(o, x0), orient_form(o, x1), orient_form(x0, x1)};
    const bool x0_inner = orient_here(b, a, x0) > 0;
    const bool x1_inner = orient_here(b, a, x1) > 0;
    if (!x0_inner && !x1_inner) return;  // the cone misses H
    if (x0_inner != x1_inner) {
        // The line's two rays from o: towards far and away from it.
        const int64_t tx = far.x, ty = far.y;
        const int64_t ux = 2 * int64_t{o.x} - far.x, uy = 2 * int64_t{o.y} - far.y;
        const bool holds_ray =
            (shadow.left_of_first.at(tx, ty) >= 0 && shadow.right_of_second.at(tx, ty) <= 0) ||
            (shadow.left_of_first.at(ux, uy) >= 0 && shadow.right_of_second.at(ux, uy) <= 0);
        if (holds_ray) {
            if (x0_inner) {
                shadow.right_of_second = Linear{0, 0, 0};
            } else {
                shadow.left_of_first = Linear{0, 0, 0};
            }
        }
    }
    st.shadows.push_back(shadow);
}

// Adds the shadows of edge e seen from each end of the edge a_id -> b_id
// that e is not incident to (the test of the new edge from that end does not
// exempt e then).
void add_shadows(FastState& st, uint32_t a_id, uint32_t b_id, uint32_t e) {
    const Point& a = st.vertex[a_id];
    const Point& b = st.vertex[b_id];
    const uint32_t f = st.next[e];
    if (e != a_id && f != a_id) add_shadow(st, a, b, true, e);
    if (e != b_id && f != b_id) add_shadow(st, a, b, false, e);
}

// At an end o of the edge a -> b where the polygon does not turn inward, the
// points near the edge's line beyond o are inside; the first edge found on
// that line beyond o (within a few buckets, incident to neither end) shadows
// them, seen from the other end.
void add_ray_shadow(FastState& st, uint32_t a_id, uint32_t b_id, bool beyond_b) {
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    const Point& o = beyond_b ? b : a;
    const Point& far = beyond_b ? a : b;
    const int64_t dx = int64_t{o.x} - far.x, dy = int64_t{o.y} - far.y;
    const int64_t reach = st.grid.side * 8;
    int64_t t = std::max<int64_t>(1, reach / std::max(std::abs(dx), std::abs(dy)));
    // Stay within the hull's box, where every product of the bucket walk
    // stays below 2^30.
    const int64_t x_lo = st.grid.ox, y_lo = st.grid.oy;
    const int64_t x_hi = st.grid.x_last, y_hi = st.grid.y_last;
    if (dx > 0) t = std::min(t, (x_hi - o.x) / dx);
    if (dx < 0) t = std::min(t, (o.x - x_lo) / -dx);
    if (dy > 0) t = std::min(t, (y_hi - o.y) / dy);
    if (dy < 0) t = std::min(t, (o.y - y_lo) / -dy);
    if (t <= 0) return;
    const Point end{static_cast<int32_t>(o.x + t * dx), static_cast<int32_t>(o.y + t * dy)};
    const uint32_t e = meeting_edge(st, o, end, a_id, b_id);
    if (e != NONE) add_shadows(st, a_id, b_id, e);
}

// can_insert step 2 for pending point p and edge a_id -> b_id; adds the
// shadow of the edge that rejects p.
Test crossing_test(FastState& st, uint32_t a_id, uint32_t b_id, const Point& p) {
    const Point& a = st.vertex[a_id];
    const Point& b = st.vertex[b_id];
    const uint32_t ea = meeting_edge(st, a, p, a_id);
    if (ea != NONE) {
        add_shadows(st, a_id, b_id, ea);
        return Test::MEETS;
    }
    const uint32_t eb = meeting_edge(st, p, b, b_id);
    if (eb != NONE) {
        add_shadows(st, a_id, b_id, eb);
        return Test::MEETS;
    }
    return Test::CLEAR;
}

// The candidates of edge a_id -> next (into st.candidate_*): a set of pending
// points that holds every point the edge accepts, each either tested
// (CLEAR) or still to be tested against the polygon (UNTESTED); every point
// outside the set fails can_insert.
//
// A closed triangle A, B, P of an accepted P meets the polygon's boundary only
// in the segment A-B (its new edges meet no other edge, and a vertex inside it
// would put the whole chain from B to A inside it, P outside the polygon).
// Hence every pending point whose triangle holds a point Q is rejected, when
// Q is another pending point, and also when A-Q or Q-B meets an edge of the
// polygon that the test of that new edge does not exempt (Q in a shadow). The
// search skips whole boxes of the k-d tree on these grounds; what is left is
// the staircase of the points whose triangles hold none of the others.
void find_candidates(FastState& st, uint32_t a_id, bool test_all) {
    const uint32_t b_id = st.next[a_id];
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    st.candidate_id.clear();
    st.candidate_test.clear();
    st.shadows.clear();
    if (st.tree.nodes.empty() || st.tree.nodes[0].count == 0) return;
    // The edges next to A-B, seen from the far end.
    const uint32_t c_id = st.next[b_id];
    const uint32_t z_id = st.prev[a_id];
    add_shadow(st, a, b, true, b_id);
    if (z_id != b_id) add_shadow(st, a, b, false, z_id);
    if (orient_here(a, b, st.vertex[c_id]) >= 0) add_ray_shadow(st, a_id, b_id, true);
    if (orient_here(st.vertex[z_id], a, b) >= 0) add_ray_shadow(st, a_id, b_id, false);

    std::set<StairPoint, ByAngleAtA> stair(ByAngleAtA{a});
    // The vertices next to the edge, where on its inner side: a vertex other
    // than A and B in the closed triangle of P rejects P, like a pending point.
    for (const uint32_t v : {z_id, st.next[b_id]}) {
        const Point& p = st.vertex[v];
        if (orient_here(p, a, b) >= 0 || stair.count(StairPoint{p, NONE, Test::VERTEX, {}, {}})) {
            continue;
        }
        const StairPoint point{p, NONE, Test::VERTEX, orient_form(b, p), orient_form(p, a)};
        auto after = stair.upper_bound(point);
        if (after != stair.begin() && orient_here(p, b, std::prev(after)->p) >= 0) continue;
        auto first = stair.lower_bound(point);
        auto last = first;
        while (last != stair.end() && orient_here(last->p, b, p) >= 0) ++last;
        stair.insert(stair.erase(first, last), point);
    }
    // h(X) = orient(B, A, X) > 0 on the inner side of the edge. A pending
    // point with h <= 0 is never accepted: on the line it fails step 1, beyond
    // it (while every pending point is strictly inside) it fails step 2; and
    // it never lies in the closed triangle of a point with h > 0 unless on
    // the segment A-B, which no pending point is.
    const Linear height = orient_form(b, a);
    std::vector<uint32_t>& stack = st.stack;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        const KdNode& node = st.tree.nodes[n];
        if (node.count == 0) continue;
        if (height.max_over(node) <= 0) continue;
        // A box inside the region of points whose triangles hold a staircase
        // point Q: angle at A and angle at B both at least Q's.
        bool covered = false;
        // A box across the edge's line is never inside such a region, which
        // lies beyond the staircase point.
        const int64_t lowest_height = height.min_over(node);
        if (lowest_height <= 0) {
        } else if (stair.size() <= 8) {
            for (const StairPoint& q : stair) {
                if (q.beyond_b.min_over(node) >= 0 && q.beyond_a.min_over(node) >= 0) {
                    covered = true;
                    break;
                }
            }
        } else {
            // The corner with the smallest angle at A, and the staircase point
            // with the largest angle not above it, which has the smallest
            // angle at B of those.
            const Point corners[4] = {
                {node.x0, node.y0}, {node.x1, node.y0}, {node.x0, node.y1}, {node.x1, node.y1}};
            StairPoint lowest{corners[0], NONE, Test::UNTESTED, {}, {}};
            for (int k = 1; k < 4; ++k) {
                if (orient_here(a, lowest.p, corners[k]) > 0) lowest.p = corners[k];
            }
            auto it = stair.upper_bound(lowest);
            if (it != stair.begin()) {
                --it;
                covered = it->beyond_b.min_over(node) >= 0 && it->beyond_a.min_over(node) >= 0;
            }
        }
        if (covered) continue;
        for (size_t k = 0; k < st.shadows.size(); ++k) {
            if (st.shadows[k].covers(node)) {
                // The shadow that covers most is soon tried first.
                if (k != 0) std::swap(st.shadows[k], st.shadows[k - 1]);
                covered = true;
                break;
            }
        }
        if (covered) continue;
        if (node.right != 0) {
            const uint32_t left = n + 1;
            const uint32_t right = node.right;
            const int64_t hl = height.min_over(st.tree.nodes[left]);
            const int64_t hr = height.min_over(st.tree.nodes[right]);
            // The nearer child is searched first.
            if (hl <= hr) {
                stack.push_back(right);
                stack.push_back(left);
            } else {
                stack.push_back(left);
                stack.push_back(right);
            }
            continue;
        }
        for (uint32_t s = node.lo; s < node.hi; ++s) {
            if (!st.tree.slot[s].live) continue;
            const Point p = st.tree.slot[s].p;
            if (orient_here(p, a, b) >= 0) continue;
            const StairPoint point{p, st.tree.slot[s].id, Test::UNTESTED, {}, {}};
            auto after = stair.upper_bound(point);
            if (after != stair.begin()) {
                // The staircase point with the largest angle at A not above
                // p's has the smallest angle at B of those.
                const Point& q = std::prev(after)->p;
                if (orient_here(p, b, q) >= 0) continue;
            }
            bool shadowed = false;
            for (const Shadow& q : st.shadows) {
                if (q.holds(p)) {
                    shadowed = true;
                    break;
                }
            }
            if (shadowed) continue;
            // Drop the staircase points whose triangles hold p: from the first
            // with an angle at A not below p's, while their angle at B is not
            // below p's.
            auto first = stair.lower_bound(point);
            auto last = first;
            while (last != stair.end() && orient_here(last->p, b, p) >= 0) ++last;
            auto at = stair.erase(first, last);
            auto placed = stair.insert(
                at, StairPoint{p, point.id, Test::UNTESTED, orient_form(b, p), orient_form(p, a)});
            if (test_all || stair.size() <= EAGER_STAIR) {
                placed->test = crossing_test(st, a_id, b_id, p);
            }
        }
    }
    for (const StairPoint& q : stair) {
        if (q.test == Test::MEETS || q.test == Test::VERTEX) continue;
        st.candidate_id.push_back(q.id);
        st.candidate_test.push_back(q.test);
    }
}

void rebuild_arrays(FastState& st, uint32_t* edge_pool, uint32_t edge_count, uint32_t& remaining,
                    Point* points, uint32_t& vertex_count, Point* polygon) {
    std::vector<uint32_t> index_of(st.vertex.size(), NONE);
    uint32_t count = 0;
    uint32_t v = 0;
    do {
        polygon[count] = st.vertex[v];
        index_of[v] = count++;
        v = st.next[v];
    } while (v != 0);
    vertex_count = count;
    for (uint32_t i = 0; i < edge_count; ++i) edge_pool[i] = index_of[edge_pool[i]];
    uint32_t kept = 0;
    const auto total = static_cast<uint32_t>(st.pending.size());
    for (uint32_t j = 0; j < total; ++j) {
        if (st.tree.slot[st.tree.slot_of[j]].live) points[kept++] = st.pending[j];
    }
    remaining = kept;
}

void drop_candidate(FastState& st, uint32_t m) {
    const size_t last = st.candidate_id.size() - 1;
    st.candidate_id[m] = st.candidate_id[last];
    st.candidate_rank[m] = st.candidate_rank[last];
    st.candidate_test[m] = st.candidate_test[last];
    st.candidate_id.pop_back();
    st.candidate_rank.pop_back();
    st.candidate_test.pop_back();
}

// The point draws of one candidate edge: the original position of the point
// that the reference's draws would insert, or NONE when every point is drawn
// and rejected. Consumes exactly the reference's generator values.
uint32_t draw_point(FastState& st, uint32_t a_id, uint32_t live) {
    const uint32_t b_id = st.next[a_id];
    uint32_t failures = 0;
    for (;;) {
        if (st.candidate_id.empty()) {
            rng_skip(uint64_t{2} * live);
            return NONE;
        }
        const uint32_t m = play_point_draws(live, st.candidate_rank.data(),
                                            static_cast<uint32_t>(st.candidate_id.size()));
        const uint32_t id = st.candidate_id[m];
        if (st.candidate_test[m] == Test::UNTESTED) {
            st.candidate_test[m] = crossing_test(st, a_id, b_id, st.pending[id]);
        }
        if (st.candidate_test[m] == Test::CLEAR) return id;
        // Drawn and rejected: it leaves the pool like any other.
        drop_candidate(st, m);
        if (++failures == LAZY_FAILURES) {
            for (size_t k = st.candidate_id.size(); k-- > 0;) {
                if (st.candidate_test[k] == Test::UNTESTED) {
                    st.candidate_test[k] =
                        crossing_test(st, a_id, b_id, st.pending[st.candidate_id[k]]);
                }
                if (st.candidate_test[k] == Test::MEETS)
                    drop_candidate(st, static_cast<uint32_t>(k));
            }
        }
    }
}

int32_t run_fast(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining, Point* points,
                 uint32_t& vertex_count, Point* polygon, std::vector<uint32_t>* trace) {
    if (remaining == 0) return 0;
    FastState st;
    const uint32_t v0 = vertex_count;
    const uint32_t r0 = remaining;
    const uint32_t total = v0 + r0;
    st.vertex.resize(total);
    st.next.assign(total, NONE);
    st.prev.assign(total, NONE);
    for (uint32_t i = 0; i < v0; ++i) {
        st.vertex[i] = polygon[i];
        st.next[i] = (i + 1) % v0;
        st.prev[i] = (i + v0 - 1) % v0;
    }
    st.pending.assign(points, points + r0);
    st.live.init(r0);
    st.tree.init(points, r0);
    st.grid.init(polygon, v0, total);
    st.seen.assign(total, 0);
    for (uint32_t i = 0; i < v0; ++i) {
        st.grid.add(i, st.vertex[i], st.vertex[st.next[i]]);
    }

    uint32_t pending_count = r0;
    uint32_t edges = edge_count;
    int32_t result = 0;
    for (;;) {
        // One step of insert_one_point.
        uint32_t a_id = 0;
        uint32_t chosen = NONE;
        while (chosen == NONE && edges != 0) {
            const uint32_t pool_live = edges;
            a_id = pool_draw(edge_pool, edges);
            // A traced run tests every candidate, so that the trace holds the
            // accepted set itself.
            find_candidates(st, a_id, trace != nullptr);
            const auto k = static_cast<uint32_t>(st.candidate_id.size());
            st.candidate_rank.resize(k);
            for (uint32_t m = 0; m < k; ++m) {
                st.candidate_rank[m] = st.live.below(st.candidate_id[m]);
            }
            if (trace != nullptr) {
                trace->push_back(pool_live);
                trace->push_back(pending_count);
                trace->push_back(k);
                trace->insert(trace->end(), st.candidate_rank.begin(), st.candidate_rank.end());
            }
            chosen = draw_point(st, a_id, pending_count);
        }
        if (chosen == NONE) {
            result = -1;
            break;
        }
        // insert_vertex, and the edge pool's renumbering kept implicit.
        const uint32_t b_id = st.next[a_id];
        // Identities in the k-d tree's slot order keep nearby vertices close in memory.
        const uint32_t w = v0 + st.tree.slot_of[chosen];
        st.grid.remove(a_id, st.vertex[a_id], st.vertex[b_id]);
        st.vertex[w] = st.pending[chosen];
        st.next[a_id] = w;
        st.prev[w] = a_id;
        st.next[w] = b_id;
        st.prev[b_id] = w;
        st.grid.add(a_id, st.vertex[a_id], st.vertex[w]);
        st.grid.add(w, st.vertex[w], st.vertex[b_id]);
        st.tree.remove(chosen);
        st.live.remove(chosen);
        --pending_count;
        edge_pool[edges] = a_id;
        edge_pool[edges + 1] = w;
        edges += 2;
        if (pending_count == 0) break;
    }
    edge_count = edges;
    rebuild_arrays(st, edge_pool, edge_count, remaining, points, vertex_count, polygon);
    return result;
}

}  // namespace

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_state;
    uint32_t count = live;
    if (k == 1) {
        uint32_t rank = ranks[0];
        for (;;) {
            const uint32_t r1 = ((state * LCG_MUL + LCG_ADD) >> 16) & 0x7FFFu;
            state = state * LCG_MUL2 + LCG_ADD2;
            const uint32_t r2 = (state >> 16) & 0x7FFFu;
            const uint32_t i = (r1 * r2) % count;
            --count;
            if (i == rank) break;
            rank -= i < rank ? 1u : 0u;
        }
        rng_state = state;
        live = count;
        return 0;
    }
#if defined(__SSE2__)
    if (k <= 8) {
        // Eight ranks in two vectors, unused lanes far above every position
        // (ranks stay below 2^30, so signed lanes compare as unsigned would).
        alignas(16) int32_t lane[8];
        for (uint32_t m = 0; m < 8; ++m) {
            lane[m] = m < k ? static_cast<int32_t>(ranks[m]) : INT32_MAX;
        }
        __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(lane));
        __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(lane + 4));
        for (;;) {
            const uint32_t r1 = ((state * LCG_MUL + LCG_ADD) >> 16) & 0x7FFFu;
            state = state * LCG_MUL2 + LCG_ADD2;
            const uint32_t r2 = (state >> 16) & 0x7FFFu;
            const uint32_t i = (r1 * r2) % count;
            --count;
            const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
            const __m128i hit_low = _mm_cmpeq_epi32(low, position);
            const __m128i hit_high = _mm_cmpeq_epi32(high, position);
            // The ranks above the drawn position move down one place.
            low = _mm_add_epi32(low, _mm_cmpgt_epi32(low, position));
            high = _mm_add_epi32(high, _mm_cmpgt_epi32(high, position));
            if (_mm_movemask_epi8(_mm_or_si128(hit_low, hit_high)) == 0) continue;
            const int mask_low = _mm_movemask_ps(_mm_castsi128_ps(hit_low));
            const int mask_high = _mm_movemask_ps(_mm_castsi128_ps(hit_high));
            const auto hit = static_cast<uint32_t>(
                mask_low != 0 ? __builtin_ctz(static_cast<unsigned>(mask_low))
                              : 4 + __builtin_ctz(static_cast<unsigned>(mask_high)));
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), low);
            _mm_store_si128(reinterpret_cast<__m128i*>(lane + 4), high);
            for (uint32_t m = 0; m < k; ++m) ranks[m] = static_cast<uint32_t>(lane[m]);
            rng_state = state;
            live = count;
            return hit;
        }
    }
#endif
    for (;;) {
        const uint32_t r1 = ((state * LCG_MUL + LCG_ADD) >> 16) & 0x7FFFu;
        state = state * LCG_MUL2 + LCG_ADD2;
        const uint32_t r2 = (state >> 16) & 0x7FFFu;
        const uint32_t i = (r1 * r2) % count;
        --count;
        uint32_t hit = NONE;
        for (uint32_t m = 0; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit != NONE) {
            rng_state = state;
            live = count;
            return hit;
        }
    }
}

int32_t fast_insert_all_points_traced(uint32_t* edge_pool, uint32_t& edge_count,
                                      uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                      Point* polygon, std::vector<uint32_t>* draw_trace) {
    try {
        return run_fast(edge_pool, edge_count, remaining, points, vertex_count, polygon,
                        draw_trace);
    } catch (const std::bad_alloc&) {
        return -2;
    }
}

int32_t fast_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count, uint32_t& remaining,
                               Point* points, uint32_t& vertex_count, Point* polygon) {
    return fast_insert_all_points_traced(edge_pool, edge_count, remaining, points, vertex_count,
                                         polygon, nullptr);
}

uint64_t replay_draws(const std::vector<uint32_t>& draw_trace) {
    uint64_t checksum = 0;
    std::vector<uint32_t> ranks;
    size_t at = 0;
    while (at + 3 <= draw_trace.size()) {
        const uint32_t pool_live = draw_trace[at];
        uint32_t pending_count = draw_trace[at + 1];
        const uint32_t k = draw_trace[at + 2];
        at += 3;
        const auto r1 = static_cast<uint32_t>(rng_next());
        const auto r2 = static_cast<uint32_t>(rng_next());
        checksum += (r1 * r2) % pool_live;
        if (k == 0) {
            rng_skip(uint64_t{2} * pending_count);
            continue;
        }
        ranks.assign(draw_trace.begin() + static_cast<std::ptrdiff_t>(at),
                     draw_trace.begin() + static_cast<std::ptrdiff_t>(at + k));
        at += k;
        checksum += play_point_draws(pending_count, ranks.data(), k);
    }
    return checksum;
}

}  // namespace gridpoly
