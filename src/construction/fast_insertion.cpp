#include "construction/fast_insertion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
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

bool same_point(const Point& p, const Point& q) { return p.x == q.x && p.y == q.y; }

// ---------------------------------------------------------------------------
// Ranks: counts of live pending points by original position in a Fenwick
// tree (1-based), so that a point's position among the live pool entries is
// a prefix count.

void ranks_fill(std::vector<uint32_t>& tree, uint32_t n) {
    tree.assign(n + 1, 0);
    for (uint32_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const uint32_t parent = i + (i & (0u - i));
        if (parent <= n) tree[parent] += tree[i];
    }
}

// Live entries below position j.
uint32_t ranks_below(const std::vector<uint32_t>& tree, uint32_t j) {
    uint32_t sum = 0;
    for (uint32_t i = j; i > 0; i -= i & (0u - i)) sum += tree[i];
    return sum;
}

void ranks_remove(std::vector<uint32_t>& tree, uint32_t j) {
    const auto n = static_cast<uint32_t>(tree.size() - 1);
    for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) --tree[i];
}

// ---------------------------------------------------------------------------
// A k-d tree over the pending points; points only leave it, and it is built
// again from the live points when half of them have left, so that its boxes
// stay tight and a search reads fewer nodes. Each node keeps the bounding box
// of its live points and their count; a leaf keeps its live points at the
// front of its slots.

struct KdNode {
    int32_t x0, y0, x1, y1;
    uint32_t lo;     // first slot
    uint32_t count;  // live points below
    uint32_t right;  // right child, 0 for a leaf; the left child is the next node
    uint32_t by_x;   // 1 when split on x, else on y
};

constexpr uint32_t KD_LEAF = 16;
// Below this many points the tree is never built again.
constexpr uint32_t KD_REBUILD_FLOOR = 64;

struct KdTree {
    std::vector<KdNode> nodes;
    std::vector<Point> point;       // by slot
    std::vector<uint32_t> id;       // by slot: original pending position
    std::vector<uint32_t> slot_of;  // original pending position -> slot
    uint32_t built = 0;             // points when last built
};

// Working memory of one build, given back when it ends: the split keys with
// their slots, and the slots' contents in their new order.
struct KdScratch {
    std::vector<std::pair<uint64_t, uint32_t>> keys;
    std::vector<Point> point;
    std::vector<uint32_t> id;
};

void box_of_leaf(const KdTree& tree, KdNode& node) {
    node.x0 = node.y0 = INT32_MAX;
    node.x1 = node.y1 = INT32_MIN;
    for (uint32_t s = node.lo; s < node.lo + node.count; ++s) {
        const Point& p = tree.point[s];
        node.x0 = std::min(node.x0, p.x);
        node.y0 = std::min(node.y0, p.y);
        node.x1 = std::max(node.x1, p.x);
        node.y1 = std::max(node.y1, p.y);
    }
}

// Builds the subtree of slots lo..hi-1 (hi > lo), in pre-order; returns its
// node. The median split orders points by one coordinate, then the other.
uint32_t kd_build_range(KdTree& tree, KdScratch& scratch, uint32_t lo, uint32_t hi) {
    const auto index = static_cast<uint32_t>(tree.nodes.size());
    tree.nodes.push_back(KdNode{0, 0, 0, 0, lo, hi - lo, 0, 0});
    box_of_leaf(tree, tree.nodes[index]);
    if (hi - lo <= KD_LEAF) return index;
    const KdNode box = tree.nodes[index];
    const bool by_x = int64_t{box.x1} - box.x0 >= int64_t{box.y1} - box.y0;
    for (uint32_t s = lo; s < hi; ++s) {
        // Grid coordinates are not negative, so the pair orders as the point does.
        const Point& p = tree.point[s];
        const auto major = static_cast<uint64_t>(by_x ? p.x : p.y);
        const auto minor = static_cast<uint64_t>(by_x ? p.y : p.x);
        scratch.keys[s] = {major << 32 | minor, s};
    }
    const uint32_t mid = lo + (hi - lo) / 2;
    std::nth_element(scratch.keys.begin() + lo, scratch.keys.begin() + mid,
                     scratch.keys.begin() + hi);
    for (uint32_t s = lo; s < hi; ++s) {
        scratch.point[s] = tree.point[scratch.keys[s].second];
        scratch.id[s] = tree.id[scratch.keys[s].second];
    }
    std::copy(scratch.point.begin() + lo, scratch.point.begin() + hi, tree.point.begin() + lo);
    std::copy(scratch.id.begin() + lo, scratch.id.begin() + hi, tree.id.begin() + lo);
    tree.nodes[index].by_x = by_x ? 1 : 0;
    kd_build_range(tree, scratch, lo, mid);
    const uint32_t right = kd_build_range(tree, scratch, mid, hi);
    tree.nodes[index].right = right;
    return index;
}

// Builds the tree over point[0..count-1] with their ids already in place.
void kd_build(KdTree& tree, uint32_t count) {
    tree.nodes.clear();
    tree.point.resize(count);
    tree.id.resize(count);
    KdScratch scratch;
    scratch.keys.resize(count);
    scratch.point.resize(count);
    scratch.id.resize(count);
    if (count != 0) kd_build_range(tree, scratch, 0, count);
    for (uint32_t s = 0; s < count; ++s) tree.slot_of[tree.id[s]] = s;
    tree.built = count;
}

void kd_init(KdTree& tree, const Point* points, uint32_t count) {
    tree.point.assign(points, points + count);
    tree.id.resize(count);
    for (uint32_t j = 0; j < count; ++j) tree.id[j] = j;
    tree.slot_of.assign(count, NONE);
    kd_build(tree, count);
}

uint32_t kd_live(const KdTree& tree) { return tree.nodes.empty() ? 0 : tree.nodes[0].count; }

// Builds the tree again from its live points once half of them have left.
void kd_tidy(KdTree& tree) {
    const uint32_t live = kd_live(tree);
    if (tree.built < KD_REBUILD_FLOOR || live * 2 > tree.built) return;
    uint32_t kept = 0;
    for (const KdNode& node : tree.nodes) {
        if (node.right != 0) continue;
        for (uint32_t s = node.lo; s < node.lo + node.count; ++s) {
            tree.point[kept] = tree.point[s];
            tree.id[kept] = tree.id[s];
            ++kept;
        }
    }
    kd_build(tree, kept);
}

void kd_remove(KdTree& tree, uint32_t pending_id) {
    const uint32_t s = tree.slot_of[pending_id];
    tree.slot_of[pending_id] = NONE;
    uint32_t path[64];
    uint32_t depth = 0;
    uint32_t n = 0;
    for (;;) {
        path[depth++] = n;
        --tree.nodes[n].count;
        if (tree.nodes[n].right == 0) break;
        n = s < tree.nodes[tree.nodes[n].right].lo ? n + 1 : tree.nodes[n].right;
    }
    // The leaf's last live point takes the place of the one that left.
    KdNode& leaf = tree.nodes[n];
    const uint32_t last = leaf.lo + leaf.count;
    if (last != s) {
        tree.point[s] = tree.point[last];
        tree.id[s] = tree.id[last];
        tree.slot_of[tree.id[s]] = s;
    }
    box_of_leaf(tree, leaf);
    for (uint32_t d = depth - 1; d-- > 0;) {
        KdNode& node = tree.nodes[path[d]];
        node.x0 = node.y0 = INT32_MAX;
        node.x1 = node.y1 = INT32_MIN;
        for (const uint32_t c : {path[d] + 1, node.right}) {
            const KdNode& child = tree.nodes[c];
            if (child.count == 0) continue;
            node.x0 = std::min(node.x0, child.x0);
            node.y0 = std::min(node.y0, child.y0);
            node.x1 = std::max(node.x1, child.x1);
            node.y1 = std::max(node.y1, child.y1);
        }
    }
}

// ---------------------------------------------------------------------------
// A linear form c + ax x + ay y, exact in 64 bits for grid coordinates.

struct Linear {
    int64_t ax, ay, c;
};

int64_t linear_at(const Linear& f, int64_t x, int64_t y) { return f.c + f.ax * x + f.ay * y; }

int64_t linear_min(const Linear& f, const KdNode& n) {
    return f.c + (f.ax > 0 ? f.ax * n.x0 : f.ax * n.x1) + (f.ay > 0 ? f.ay * n.y0 : f.ay * n.y1);
}

int64_t linear_max(const Linear& f, const KdNode& n) {
    return f.c + (f.ax > 0 ? f.ax * n.x1 : f.ax * n.x0) + (f.ay > 0 ? f.ay * n.y1 : f.ay * n.y0);
}

// orient(u, v, X) as a linear form in X.
Linear orient_form(const Point& u, const Point& v) {
    const int64_t dx = int64_t{v.x} - u.x;
    const int64_t dy = int64_t{v.y} - u.y;
    // dx (X.y - u.y) - dy (X.x - u.x)
    return Linear{-dy, dx, dy * u.x - dx * u.y};
}

// ---------------------------------------------------------------------------
// The polygon's edges in a grid of square buckets over the hull's bounding
// box, about one bucket per point; each edge (named by its start vertex) is
// listed in every bucket that its closed segment reaches. A bucket is one
// cache line with room for 15 edges, the rest go to its overflow list.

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
};

void grid_init(EdgeGrid& grid, const Point* hull, uint32_t count, uint32_t target) {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (uint32_t i = 0; i < count; ++i) {
        x0 = std::min(x0, hull[i].x);
        y0 = std::min(y0, hull[i].y);
        x1 = std::max(x1, hull[i].x);
        y1 = std::max(y1, hull[i].y);
    }
    grid.ox = x0;
    grid.oy = y0;
    grid.x_last = x1;
    grid.y_last = y1;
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
    grid.side = hi;
    grid.columns = (width + grid.side - 1) / grid.side;
    grid.rows = (height + grid.side - 1) / grid.side;
    grid.buckets.assign(static_cast<size_t>(grid.columns * grid.rows), Bucket{});
    grid.overflow.assign(grid.buckets.size(), {});
}

// The segment's x (relative to the grid) at relative height y, rounded down
// and up: dx (y - py) / dy stays below 2^30 in magnitude on every grid the
// tool accepts.
void x_at_height(int64_t px, int64_t py, int64_t dx, int64_t dy, int64_t y, int64_t& lo,
                 int64_t& hi) {
    const auto den = static_cast<int32_t>(dy >= 0 ? dy : -dy);
    auto num = static_cast<int32_t>(dx * (y - py));
    if (dy < 0) num = -num;
    int32_t quotient = num / den;
    const int32_t rest = num - quotient * den;
    if (rest < 0) --quotient;
    lo = px + quotient;
    hi = lo + (rest != 0 ? 1 : 0);
}

// Writes into cells every bucket that the closed segment p-q reaches, from
// p's end to q's (a superset: each band of rows takes the whole x-extent of
// the part of the segment in it, widened to whole numbers). The segment lies
// within the grid's box.
void segment_buckets(const EdgeGrid& grid, const Point& p, const Point& q,
                     std::vector<uint32_t>& cells) {
    cells.clear();
    const int64_t side = grid.side;
    const int64_t px = int64_t{p.x} - grid.ox, py = int64_t{p.y} - grid.oy;
    const int64_t qx = int64_t{q.x} - grid.ox, qy = int64_t{q.y} - grid.oy;
    const int64_t dx = qx - px, dy = qy - py;
    const int64_t xmin = std::min(px, qx), xmax = std::max(px, qx);
    const int64_t r_first = py / side, r_last = qy / side;
    const int64_t r_step = dy >= 0 ? 1 : -1;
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
                x_at_height(px, py, dx, dy, dy > 0 ? r * side + side : r * side, out_lo, out_hi);
                out_lo = std::max(out_lo, xmin);
                out_hi = std::min(out_hi, xmax);
            }
            a = std::min(in_lo, out_lo);
            b = std::max(in_hi, out_hi);
            in_lo = out_lo;
            in_hi = out_hi;
        }
        const int64_t c0 = a / side, c1 = std::min(b / side, grid.columns - 1);
        if (dx >= 0) {
            for (int64_t c = c0; c <= c1; ++c)
                cells.push_back(static_cast<uint32_t>(r * grid.columns + c));
        } else {
            for (int64_t c = c1; c >= c0; --c)
                cells.push_back(static_cast<uint32_t>(r * grid.columns + c));
        }
        if (r == r_last) return;
    }
}

void grid_add(EdgeGrid& grid, uint32_t start, const Point& p, const Point& q,
              std::vector<uint32_t>& cells) {
    segment_buckets(grid, p, q, cells);
    for (const uint32_t k : cells) {
        Bucket& bucket = grid.buckets[k];
        if (bucket.count < BUCKET_ROOM) {
            bucket.edge[bucket.count] = start;
        } else {
            grid.overflow[k].push_back(start);
        }
        ++bucket.count;
    }
}

void grid_remove(EdgeGrid& grid, uint32_t start, const Point& p, const Point& q,
                 std::vector<uint32_t>& cells) {
    segment_buckets(grid, p, q, cells);
    for (const uint32_t k : cells) {
        Bucket& bucket = grid.buckets[k];
        std::vector<uint32_t>& more = grid.overflow[k];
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
    }
}

// ---------------------------------------------------------------------------
// The search for one edge's candidates.

// A candidate of the staircase: a pending point on the inner side of the
// edge whose closed triangle with the edge holds no other pending point found
// so far. test says whether its new edges were tested against the polygon.
// VERTEX marks a polygon vertex, which only rejects the points whose
// triangles hold it and is no candidate itself.
// An edge of the polygon by its ends, start and end in the polygon's order.
struct Segment {
    Point p, q;
};

enum class Test : uint8_t { UNTESTED, CLEAR, MEETS, VERTEX };

struct StairPoint {
    Point p;
    uint32_t id;  // original pending position
    Test test;
};

// The points X for which the closed segment O-X meets the closed segment
// X0-X1 of the polygon (O not on its line), seen from O = A or B: the cone
// from O over the segment, on or beyond its line.
struct Shadow {
    Linear left_of_first;    // >= 0
    Linear right_of_second;  // <= 0
    Linear beyond;           // <= 0
};

bool shadow_holds(const Shadow& s, const Point& p) {
    return linear_at(s.left_of_first, p.x, p.y) >= 0 &&
           linear_at(s.right_of_second, p.x, p.y) <= 0 && linear_at(s.beyond, p.x, p.y) <= 0;
}

bool shadow_covers(const Shadow& s, const KdNode& n) {
    return linear_min(s.left_of_first, n) >= 0 && linear_max(s.right_of_second, n) <= 0 &&
           linear_max(s.beyond, n) <= 0;
}

// The staircase is tested eagerly, for shadows to prune by, while it is
// smaller than this; later members only when a draw hits them.
constexpr size_t EAGER_STAIR = 6;
constexpr size_t MAX_SHADOWS = 32;
// After this many drawn members fail their test, the rest are tested at once.
constexpr uint32_t LAZY_FAILURES = 8;

struct FastState {
    // Vertices with stable identities: the polygon's vertices on entry are
    // 0 .. V-1, pending point j becomes vertex V + identity[j] when it is
    // inserted (its first k-d tree slot, so that nearby vertices lie close in
    // memory).
    std::vector<Point> vertex;
    std::vector<uint32_t> next;
    std::vector<uint32_t> prev;
    std::vector<uint32_t> identity;

    std::vector<Point> pending;  // by original position
    std::vector<uint32_t> live;  // ranks of the live pending positions
    KdTree tree;
    EdgeGrid grid;
    std::vector<uint32_t> cells;  // scratch: the buckets of one segment
    std::vector<uint32_t> seen;   // per edge: the query that last tested it
    uint32_t query = 0;

    std::vector<Shadow> shadows;
    std::vector<StairPoint> stair;  // in staircase order
    std::vector<uint32_t> stack;
    // The candidates of one edge: pending position, rank, test state.
    std::vector<uint32_t> candidate_id;
    std::vector<uint32_t> candidate_rank;
    std::vector<Test> candidate_test;
};

bool touches(const Segment& s, const Point& v) { return same_point(s.p, v) || same_point(s.q, v); }

// Whether the edge starting at vertex start meets the closed segment p-q and
// has neither end at vertex skip nor at skip_too; tests each edge once per
// query.
bool edge_meets(FastState& st, uint32_t start, const Point& p, const Point& q, uint32_t skip,
                uint32_t skip_too) {
    if (st.seen[start] == st.query) return false;
    st.seen[start] = st.query;
    const uint32_t end = st.next[start];
    if (start == skip || end == skip || start == skip_too || end == skip_too) return false;
    const Point& x = st.vertex[start];
    const Point& y = st.vertex[end];
    // Both ends strictly on one side of the line p-q: the segments do not
    // meet (segments_meet would find that out more slowly).
    const int32_t side_x = orient(p, q, x);
    const int32_t side_y = orient(p, q, y);
    if ((side_x > 0 && side_y > 0) || (side_x < 0 && side_y < 0)) return false;
    return segments_meet(p, q, x, y) != 0;
}

// Finds an edge of the polygon that meets the closed segment p-q and has
// neither end at vertex skip nor at skip_too (can_insert step 2 for one new
// edge, where skip is the new edge's polygon vertex); true and the edge in
// met when there is one.
bool meeting_edge(FastState& st, const Point& p, const Point& q, uint32_t skip, uint32_t skip_too,
                  Segment& met) {
    if (++st.query == 0) {
        std::fill(st.seen.begin(), st.seen.end(), 0u);
        st.query = 1;
    }
    segment_buckets(st.grid, p, q, st.cells);
    for (const uint32_t k : st.cells) {
        const Bucket& bucket = st.grid.buckets[k];
        const uint32_t count = bucket.count;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t start =
                i < BUCKET_ROOM ? bucket.edge[i] : st.grid.overflow[k][i - BUCKET_ROOM];
            if (!edge_meets(st, start, p, q, skip, skip_too)) continue;
            met = Segment{st.vertex[start], st.vertex[st.next[start]]};
            return true;
        }
    }
    return false;
}

// Adds the shadow of polygon edge x0-x1 seen from o, one end of the edge
// a -> b under test (the other end is far), unless o lies on its line. The
// shadow only ever judges points on the inner side H of a -> b; when its
// cone holds a ray of the line a-b and one of its sides lies outside H, the
// constraint of that side follows from lying in H and the other constraints,
// and is left out, so that boxes across the line a-b are covered too.
void add_shadow(FastState& st, const Point& a, const Point& b, bool from_a, Point x0, Point x1) {
    if (st.shadows.size() >= MAX_SHADOWS) return;
    const Point& o = from_a ? a : b;
    const Point& far = from_a ? b : a;
    const int32_t sense = orient(o, x0, x1);
    if (sense == 0) return;
    if (sense < 0) std::swap(x0, x1);
    Shadow shadow{orient_form(o, x0), orient_form(o, x1), orient_form(x0, x1)};
    const bool x0_inner = orient(b, a, x0) > 0;
    const bool x1_inner = orient(b, a, x1) > 0;
    if (!x0_inner && !x1_inner) return;  // the cone misses H
    if (x0_inner != x1_inner) {
        // The line's two rays from o: towards far and away from it.
        const int64_t tx = far.x, ty = far.y;
        const int64_t ux = 2 * int64_t{o.x} - far.x, uy = 2 * int64_t{o.y} - far.y;
        const bool holds_ray = (linear_at(shadow.left_of_first, tx, ty) >= 0 &&
                                linear_at(shadow.right_of_second, tx, ty) <= 0) ||
                               (linear_at(shadow.left_of_first, ux, uy) >= 0 &&
                                linear_at(shadow.right_of_second, ux, uy) <= 0);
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

// Adds the shadows of polygon edge s seen from each end of the edge a -> b
// that s does not touch (the test of the new edge from that end does not
// exempt s then).
void add_shadows(FastState& st, const Point& a, const Point& b, const Segment& s) {
    if (!touches(s, a)) add_shadow(st, a, b, true, s.p, s.q);
    if (!touches(s, b)) add_shadow(st, a, b, false, s.p, s.q);
}

// At an end o of the edge a -> b where the polygon does not turn inward, the
// points near the edge's line beyond o are inside; the first edge found on
// that line beyond o (within a few buckets, touching neither end) shadows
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
    Segment met{};
    if (meeting_edge(st, o, end, a_id, b_id, met)) add_shadows(st, a, b, met);
}

// can_insert step 2 for pending point p and edge a -> b; adds the shadow of
// the edge that rejects p.
Test crossing_test(FastState& st, uint32_t a_id, uint32_t b_id, const Point& p) {
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    Segment met{};
    if (meeting_edge(st, a, p, a_id, a_id, met) || meeting_edge(st, p, b, b_id, b_id, met)) {
        add_shadows(st, a, b, met);
        return Test::MEETS;
    }
    return Test::CLEAR;
}

// Staircase order: by the angle at A from the ray A->B, for points on the
// inner side of the edge, where that angle lies strictly between 0 and 180
// degrees. Along the staircase the angle at B then decreases strictly.

// The first member whose angle at A is above p's.
size_t stair_after(const std::vector<StairPoint>& stair, const Point& a, const Point& p) {
    size_t lo = 0, hi = stair.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (orient(a, stair[mid].p, p) > 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// The first member whose angle at A is not below p's.
size_t stair_from(const std::vector<StairPoint>& stair, const Point& a, const Point& p) {
    size_t lo = 0, hi = stair.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (orient(a, p, stair[mid].p) > 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

// Puts point into the staircase in place of the members whose triangles hold
// it: from the first with an angle at A not below its own, while their angle
// at B is not below its own. Returns its position.
size_t stair_place(std::vector<StairPoint>& stair, const Point& a, const Point& b,
                   const StairPoint& point) {
    const size_t first = stair_from(stair, a, point.p);
    size_t last = first;
    while (last < stair.size() && orient(stair[last].p, b, point.p) >= 0) ++last;
    if (last == first) {
        stair.insert(stair.begin() + static_cast<std::ptrdiff_t>(first), point);
    } else {
        stair[first] = point;
        stair.erase(stair.begin() + static_cast<std::ptrdiff_t>(first + 1),
                    stair.begin() + static_cast<std::ptrdiff_t>(last));
    }
    return first;
}

// Whether the closed triangle of every point X of the box with the edge
// a -> b holds q: orient(B, q, X) >= 0 and orient(q, A, X) >= 0.
bool holds_box(const Point& a, const Point& b, const Point& q, const KdNode& node) {
    return linear_min(orient_form(b, q), node) >= 0 && linear_min(orient_form(q, a), node) >= 0;
}

// Whether the staircase rules out every point of the box: it lies inside
// the region of points whose triangles hold some member Q (angle at A and
// angle at B both at least Q's).
bool stair_covers(const std::vector<StairPoint>& stair, const Point& a, const Point& b,
                  const KdNode& node) {
    if (stair.size() <= 8) {
        for (const StairPoint& q : stair) {
            if (holds_box(a, b, q.p, node)) return true;
        }
        return false;
    }
    // The corner with the smallest angle at A, and the member with the
    // largest angle not above it, which has the smallest angle at B of those.
    const Point corners[4] = {
        {node.x0, node.y0}, {node.x1, node.y0}, {node.x0, node.y1}, {node.x1, node.y1}};
    Point lowest = corners[0];
    for (int k = 1; k < 4; ++k) {
        if (orient(a, lowest, corners[k]) > 0) lowest = corners[k];
    }
    const size_t after = stair_after(stair, a, lowest);
    if (after == 0) return false;
    return holds_box(a, b, stair[after - 1].p, node);
}

bool shadows_cover(FastState& st, const KdNode& node) {
    for (size_t k = 0; k < st.shadows.size(); ++k) {
        if (!shadow_covers(st.shadows[k], node)) continue;
        // The shadow that covers most is soon tried first.
        if (k != 0) std::swap(st.shadows[k], st.shadows[k - 1]);
        return true;
    }
    return false;
}

bool shadows_hold(const FastState& st, const Point& p) {
    for (const Shadow& s : st.shadows) {
        if (shadow_holds(s, p)) return true;
    }
    return false;
}

// The live points of one leaf against the staircase and the shadows.
void search_leaf(FastState& st, const KdNode& node, uint32_t a_id, uint32_t b_id, bool test_all) {
    const Point a = st.vertex[a_id];
    const Point b = st.vertex[b_id];
    for (uint32_t s = node.lo; s < node.lo + node.count; ++s) {
        const Point p = st.tree.point[s];
        if (orient(p, a, b) >= 0) continue;
        const size_t after = stair_after(st.stair, a, p);
        // The member with the largest angle at A not above p's has the
        // smallest angle at B of those.
        if (after != 0 && orient(p, b, st.stair[after - 1].p) >= 0) continue;
        if (shadows_hold(st, p)) continue;
        const StairPoint point{p, st.tree.id[s], Test::UNTESTED};
        const size_t placed = stair_place(st.stair, a, b, point);
        if (test_all || st.stair.size() <= EAGER_STAIR) {
            st.stair[placed].test = crossing_test(st, a_id, b_id, p);
        }
    }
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
    st.stair.clear();
    if (kd_live(st.tree) == 0) return;
    // The edges next to A-B, seen from the far end.
    const uint32_t c_id = st.next[b_id];
    const uint32_t z_id = st.prev[a_id];
    const Point c = st.vertex[c_id];
    const Point z = st.vertex[z_id];
    add_shadow(st, a, b, true, b, c);
    if (z_id != b_id) add_shadow(st, a, b, false, z, a);
    if (orient(a, b, c) >= 0) add_ray_shadow(st, a_id, b_id, true);
    if (orient(z, a, b) >= 0) add_ray_shadow(st, a_id, b_id, false);

    // The vertices next to the edge, where on its inner side: a vertex other
    // than A and B in the closed triangle of P rejects P, like a pending point.
    for (const Point& p : {z, c}) {
        if (orient(p, a, b) >= 0) continue;
        const size_t from = stair_from(st.stair, a, p);
        if (from < st.stair.size() && orient(a, st.stair[from].p, p) == 0) continue;
        const size_t after = stair_after(st.stair, a, p);
        if (after != 0 && orient(p, b, st.stair[after - 1].p) >= 0) continue;
        stair_place(st.stair, a, b, StairPoint{p, NONE, Test::VERTEX});
    }
    // h(X) = orient(B, A, X) > 0 on the inner side of the edge. A pending
    // point with h <= 0 is never accepted: on the line it fails step 1, beyond
    // it (while every pending point is strictly inside) it fails step 2; and
    // it never lies in the closed triangle of a point with h > 0 unless on
    // the segment A-B, which no pending point is.
    const Linear height = orient_form(b, a);
    const std::vector<KdNode>& nodes = st.tree.nodes;
    std::vector<uint32_t>& stack = st.stack;
    stack.clear();
    stack.push_back(0);
    while (!stack.empty()) {
        const uint32_t n = stack.back();
        stack.pop_back();
        const KdNode& node = nodes[n];
        if (node.count == 0) continue;
        if (linear_max(height, node) <= 0) continue;
        // A box across the edge's line is never inside a staircase member's
        // region, which lies beyond the member.
        if (linear_min(height, node) > 0 && stair_covers(st.stair, a, b, node)) continue;
        if (shadows_cover(st, node)) continue;
        if (node.right == 0) {
            search_leaf(st, node, a_id, b_id, test_all);
            continue;
        }
        // The child on the side nearer the edge's line is searched first;
        // both are fetched now, ahead of their turn.
        const uint32_t left = n + 1;
        const uint32_t right = node.right;
        __builtin_prefetch(&nodes[left]);
        __builtin_prefetch(&nodes[right]);
        const int64_t slope = node.by_x != 0 ? height.ax : height.ay;
        if (slope >= 0) {
            stack.push_back(right);
            stack.push_back(left);
        } else {
            stack.push_back(left);
            stack.push_back(right);
        }
    }
    for (const StairPoint& q : st.stair) {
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
        if (st.tree.slot_of[j] != NONE) points[kept++] = st.pending[j];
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
    ranks_fill(st.live, r0);
    kd_init(st.tree, points, r0);
    st.identity = st.tree.slot_of;
    grid_init(st.grid, polygon, v0, total);
    st.seen.assign(total, 0);
    for (uint32_t i = 0; i < v0; ++i) {
        grid_add(st.grid, i, st.vertex[i], st.vertex[st.next[i]], st.cells);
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
                st.candidate_rank[m] = ranks_below(st.live, st.candidate_id[m]);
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
        const uint32_t w = v0 + st.identity[chosen];
        grid_remove(st.grid, a_id, st.vertex[a_id], st.vertex[b_id], st.cells);
        st.vertex[w] = st.pending[chosen];
        st.next[a_id] = w;
        st.prev[w] = a_id;
        st.next[w] = b_id;
        st.prev[b_id] = w;
        grid_add(st.grid, a_id, st.vertex[a_id], st.vertex[w], st.cells);
        grid_add(st.grid, w, st.vertex[w], st.vertex[b_id], st.cells);
        kd_remove(st.tree, chosen);
        kd_tidy(st.tree);
        ranks_remove(st.live, chosen);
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

// One point draw as pool_draw makes it from the generator state: two steps,
// the position (r1 * r2) mod count.
inline uint32_t next_position(uint32_t& state, uint32_t count) {
    const uint32_t r1 = ((state * LCG_MUL + LCG_ADD) >> 16) & 0x7FFFu;
    state = state * LCG_MUL2 + LCG_ADD2;
    const uint32_t r2 = (state >> 16) & 0x7FFFu;
    return (r1 * r2) % count;
}

}  // namespace

uint32_t play_point_draws(uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t state = rng_state;
    uint32_t count = live;
    if (k == 1) {
        uint32_t rank = ranks[0];
        for (;;) {
            const uint32_t i = next_position(state, count);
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
            const uint32_t i = next_position(state, count);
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
    // More ranks: four to a vector in place, the rest one by one.
    const uint32_t whole = k - k % 4;
    for (;;) {
        const uint32_t i = next_position(state, count);
        --count;
        const __m128i position = _mm_set1_epi32(static_cast<int32_t>(i));
        uint32_t hit = NONE;
        for (uint32_t m = 0; m < whole; m += 4) {
            auto* lanes = reinterpret_cast<__m128i*>(ranks + m);
            const __m128i value = _mm_loadu_si128(lanes);
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(value, position)));
            if (equal != 0)
                hit = m + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(equal)));
            _mm_storeu_si128(lanes, _mm_add_epi32(value, _mm_cmpgt_epi32(value, position)));
        }
        for (uint32_t m = whole; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
        if (hit == NONE) continue;
        rng_state = state;
        live = count;
        return hit;
    }
#else
    for (;;) {
        const uint32_t i = next_position(state, count);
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
#endif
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
