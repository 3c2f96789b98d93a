#include "construction/mesh/pocket_triangulation.h"

#include <algorithm>
#include <utility>

#include "construction/core/predicates.h"
#include "construction/mesh/pocket_triangulation_for_testing.h"

namespace gridpoly {
namespace {

// A pocket is scanned until the scans have looked at SCAN_BUDGET times its
// length in points: a pocket whose splits are balanced is done by then or
// left in short spans, and there the scan is faster than the flips (about
// 140 ns a point). Only then does a span longer than LARGEST_SCANNED_SPAN go
// to the flips. (bench/pocket_bench: the scan of a fan of 32 points takes as
// long as the flips, at 64 points three times as long; on the tall grid's
// pockets a budget of 8 did better than 2 or 32.)
constexpr uint32_t LARGEST_SCANNED_SPAN = 32;
constexpr uint32_t SCAN_BUDGET = 8;

// An outline point u (as seen from p = outline[lo], with w = outline[hi] - p)
// in two numbers: the circle through p, w and u has its centre at w / 2 + s n,
// n = w turned left, with s = lift / across.
struct CircleKey {
    int64_t lift;    // |u|^2 - w . u, below 2^62 in magnitude
    int64_t across;  // n . u, below 2^31: each product is below the grid's cells
};

CircleKey circle_key(const Point& p, const Point& w, const Point& at) {
    const int64_t ux = int64_t{at.x} - p.x, uy = int64_t{at.y} - p.y;
    return CircleKey{ux * ux + uy * uy - (w.x * ux + w.y * uy), w.x * uy - w.y * ux};
}

// The outline point strictly between lo and hi whose circle with outline[lo]
// and outline[hi] holds no other (the first such, where several lie on one
// circle): what in_circle(p, best, q, i) > 0 decides, with p as the origin, so
// that the terms of p and q are formed once per span. Point i lies strictly
// inside best's circle exactly when lift_i - (lift_best / across_best)
// across_i < 0.
uint32_t emptiest_circle(const std::vector<Point>& outline, uint32_t lo, uint32_t hi) {
    __extension__ typedef __int128 Wide;
    const Point& p = outline[lo];
    const Point& q = outline[hi];
    const Point w{q.x - p.x, q.y - p.y};
    uint32_t best = lo + 1;
    CircleKey key = circle_key(p, w, outline[best]);
    for (uint32_t i = lo + 2; i < hi; ++i) {
        const CircleKey at = circle_key(p, w, outline[i]);
        const Wide side =
            static_cast<Wide>(at.lift) * key.across - static_cast<Wide>(key.lift) * at.across;
        if (key.across > 0 ? side < 0 : side > 0) {
            best = i;
            key = at;
        }
    }
    return best;
}

// A shuffle of the positions 1 .. m-1 into work.order; from a generator of
// its own, so that the random source is untouched.
void shuffle_positions(uint32_t m, PocketWork& work) {
    work.order.clear();
    for (uint32_t k = 1; k < m; ++k) work.order.push_back(k);
    uint32_t state = work.random_state == 0 ? 0x9E3779B9u : work.random_state;
    for (auto k = static_cast<uint32_t>(work.order.size()); k > 1; --k) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const auto j = static_cast<uint32_t>((uint64_t{state} * k) >> 32);
        std::swap(work.order[k - 1], work.order[j]);
    }
    work.random_state = state;
}

constexpr uint32_t OFF = 0xFFFFFFFFu;

// Position v off the chain, into work.removal with the position before it;
// work.after keeps v's next, which is its next again when v comes back.
void take_off(uint32_t v, PocketWork& work) {
    const uint32_t u = work.before[v], w = work.after[v];
    work.after[u] = w;
    work.before[w] = u;
    work.before[v] = OFF;
    work.removal.emplace_back(v, u);
}

// The outline positions 1 .. m-1 off the chain in shuffled order. A tip never
// leaves while both copies of its point are its neighbours, which would make
// an edge of length 0: the copy after it goes first (the one before, at the
// closing edge's end).
void take_all_off(const Point* outline, uint32_t m, PocketWork& work) {
    shuffle_positions(m, work);
    work.before.resize(m + 1);
    work.after.resize(m + 1);
    for (uint32_t k = 0; k <= m; ++k) {
        work.before[k] = k - 1;  // OFF at 0, never read
        work.after[k] = k + 1;
    }
    work.removal.clear();
    for (const uint32_t v : work.order) {
        if (work.before[v] == OFF) continue;  // off already, as a copy beside a tip
        while (outline[work.before[v]] == outline[work.after[v]]) {
            take_off(work.after[v] != m ? work.after[v] : work.before[v], work);
        }
        take_off(v, work);
    }
}

// Notes, after a flip, which triangle now holds each chain edge of t: per
// position u, inner[u] is the triangle with the chain edge from u (an edge
// with no neighbour; inner[m], the closing edge's, is read at the end).
void note_inner(const TriangleMesh& local, uint32_t t, std::vector<uint32_t>& inner) {
    for (uint32_t i = 0; i < 3; ++i) {
        if (neighbour_at(local, t, i) == NO_TRIANGLE) inner[corner_at(local, t, i)] = t;
    }
}

// Restores empty circles around position v, just put back, from the
// triangles on the work stack, each with corner v. An edge facing v goes when
// its far triangle's corner lies strictly inside the circle, and also when
// the triangle at v is not strictly counter-clockwise: the chain before v
// came back need not have been simple, so an ear can lie folded over the
// triangles beyond its chord, and flipping unfolds it. A chain edge stays.
void dig_around(const Point* outline, uint32_t v, PocketWork& work) {
    TriangleMesh& local = work.local;
    while (!work.work.empty()) {
        const uint32_t t = work.work.back();
        work.work.pop_back();
        const uint32_t i = next_corner(corner_index(local, t, v));
        if (neighbour_at(local, t, i) == NO_TRIANGLE) continue;
        const EdgeSurroundings s = edge_surroundings(local, t, i);
        const Point& at = outline[v];
        if (outline[s.d] == at) continue;  // v's other copy: no edge of length 0
        if (orient(at, outline[s.a], outline[s.b]) > 0) {
            const int32_t side = in_circle(at, outline[s.a], outline[s.b], outline[s.d]);
            // On one circle the edge goes where the scan's tie rule (the first
            // point) would not have it: off the lowest of the four positions.
            if (side < 0 || (side == 0 && std::min(s.a, s.b) > std::min(v, s.d))) continue;
        }
        flip_edge(local, t, i);
        note_inner(local, t, work.inner);
        note_inner(local, s.n, work.inner);
        work.work.push_back(t);
        work.work.push_back(s.n);
    }
}

// Position v back on the chain after u, where it was taken off: an ear
// (u, v, w) over the chain edge u -> w, glued to the triangle that held it
// (none for the first ear, over the closing edge), then the digging.
void put_back(const Point* outline, uint32_t u, uint32_t v, PocketWork& work) {
    TriangleMesh& local = work.local;
    const uint32_t w = work.after[u];
    const uint32_t ear = add_triangle(local, u, v, w);
    const uint32_t t = work.inner[u];
    if (t != NO_TRIANGLE) {
        set_neighbour(local, ear, 2, t);
        set_neighbour(local, t, corner_index(local, t, u), ear);
    }
    work.inner[t != NO_TRIANGLE ? u : w] = ear;  // the first ear also holds the closing edge
    work.inner[u] = ear;
    work.inner[v] = ear;
    work.after[u] = v;
    work.work.assign(1, ear);
    dig_around(outline, v, work);
}

// Whether every triangle of work.local is strictly counter-clockwise and
// every inner edge has an empty circle: then it triangulates the pocket and
// is constrained Delaunay.
bool is_empty_circle_triangulation(const Point* outline, const PocketWork& work) {
    const TriangleMesh& local = work.local;
    for (uint32_t t = 0; t < triangle_slots(local); ++t) {
        const Point& a = outline[corner_at(local, t, 0)];
        const Point& b = outline[corner_at(local, t, 1)];
        const Point& c = outline[corner_at(local, t, 2)];
        if (orient(a, b, c) <= 0) return false;
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t n = neighbour_at(local, t, i);
            if (n == NO_TRIANGLE || n < t) continue;  // each inner edge once
            const uint32_t j = corner_index(local, n, corner_at(local, t, next_corner(i)));
            const Point& d = outline[corner_at(local, n, previous_corner(j))];
            if (in_circle(a, b, c, d) > 0) return false;
        }
    }
    return true;
}

// The triangulation of the pocket outline[0..m] by flips into work.local;
// false when it failed the final check, or at once for a span from one copy
// of a point to the other, which no triangle can close.
bool flip_into_local(const Point* outline, uint32_t m, PocketWork& work) {
    if (outline[0] == outline[m]) return false;
    take_all_off(outline, m, work);
    work.local.slots.clear();
    work.local.spare.clear();
    work.inner.assign(m + 1, NO_TRIANGLE);
    for (auto at = work.removal.rbegin(); at != work.removal.rend(); ++at) {
        put_back(outline, at->second, at->first, work);
    }
    return is_empty_circle_triangulation(outline, work);
}

// Appends the triangles of work.local to triangles, each moved up by lo and
// started from its lowest position, in the order in which the scan writes
// them: from the triangle on the closing edge, each one's subtree over its
// second edge before the one over its first. The mesh then takes their slots
// as it did from the scan, and the walks find the triangles of one strip
// close together in memory.
void append_in_scan_order(uint32_t m, uint32_t lo, PocketWork& work,
                          std::vector<uint32_t>& triangles) {
    const TriangleMesh& local = work.local;
    work.work.assign(1, work.inner[m]);
    while (!work.work.empty()) {
        const uint32_t t = work.work.back();
        work.work.pop_back();
        const uint32_t* c = corners_of(local, t);
        const uint32_t first = c[0] < c[1] ? (c[0] < c[2] ? 0 : 2) : (c[1] < c[2] ? 1 : 2);
        const uint32_t second = next_corner(first);
        triangles.insert(triangles.end(),
                         {lo + c[first], lo + c[second], lo + c[next_corner(second)]});
        for (const uint32_t i : {first, second}) {
            const uint32_t n = neighbour_at(local, t, i);
            if (n != NO_TRIANGLE) work.work.push_back(n);
        }
    }
}

// Fills the spans of the pocket from the closing edge inwards, each edge
// taking the point that emptiest_circle finds; with flips, once the scans
// have looked at SCAN_BUDGET times the pocket's length, a span longer than
// LARGEST_SCANNED_SPAN goes to the flips (the scan goes on with a span they
// turn down).
void fill_spans(const std::vector<Point>& outline, PocketWork& work, bool flips) {
    const auto m = static_cast<uint32_t>(outline.size() - 1);
    work.triangles.clear();
    work.spans.clear();
    work.spans.insert(work.spans.end(), {0, m});
    uint64_t scanned = 0;
    const uint64_t budget = uint64_t{SCAN_BUDGET} * m;
    while (!work.spans.empty()) {
        const uint32_t hi = work.spans.back();
        work.spans.pop_back();
        const uint32_t lo = work.spans.back();
        work.spans.pop_back();
        if (hi - lo < 2) continue;
        if (flips && hi - lo > LARGEST_SCANNED_SPAN && scanned >= budget &&
            flip_into_local(outline.data() + lo, hi - lo, work)) {
            append_in_scan_order(hi - lo, lo, work, work.triangles);
            continue;
        }
        const uint32_t best = emptiest_circle(outline, lo, hi);
        scanned += hi - lo;
        work.triangles.insert(work.triangles.end(), {lo, best, hi});
        work.spans.insert(work.spans.end(), {lo, best, best, hi});
    }
}

}  // namespace

void triangulate_pocket_by_scan(const std::vector<Point>& outline, PocketWork& work) {
    fill_spans(outline, work, false);
}

bool triangulate_pocket_by_flips(const std::vector<Point>& outline, PocketWork& work) {
    work.triangles.clear();
    if (!flip_into_local(outline.data(), static_cast<uint32_t>(outline.size() - 1), work)) {
        return false;
    }
    append_in_scan_order(static_cast<uint32_t>(outline.size() - 1), 0, work, work.triangles);
    return true;
}

void triangulate_pocket(const std::vector<Point>& outline, PocketWork& work) {
    fill_spans(outline, work, true);
}

}  // namespace gridpoly
