#include "construction/reference/direct_insertion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "construction/core/predicates.h"
#include "construction/core/random_source.h"
#include "construction/reference/direct_insertion_for_testing.h"
#include "construction/reference/point_insertion.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Per-function target, so that the product builds for any x86-64 and takes
// the vector form where the processor has it.
#define GRIDPOLY_DIRECT_AVX2 __attribute__((target("avx2")))
#define GRIDPOLY_DIRECT_BMI2 __attribute__((target("bmi,bmi2,popcnt")))
#define GRIDPOLY_DIRECT_AVX512 __attribute__((target("avx512f,popcnt")))
#endif

namespace gridpoly {
namespace {

#ifdef GRIDPOLY_DIRECT_AVX2
const bool HAS_AVX2 = __builtin_cpu_supports("avx2") != 0;
const bool HAS_AVX512 =
    __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("popcnt") != 0;
#else
const bool HAS_AVX2 = false;
const bool HAS_AVX512 = false;
#endif

// The widest form at or below form that this build and processor run.
DirectForm available_at_most(DirectForm form) {
    if (form == DirectForm::AVX512 && !HAS_AVX512) form = DirectForm::AVX2;
    if (form == DirectForm::AVX2 && !HAS_AVX2) form = DirectForm::PLAIN;
    return form;
}

const DirectForm WIDEST = available_at_most(DirectForm::AVX512);

// The widest form this thread may take: tests choose a narrower one to reach
// every form on one machine. Constant, so that reading it costs no check.
thread_local DirectForm widest_allowed = DirectForm::AVX512;

// This thread's form of the tests. The point pool's bits go with any vector
// form.
DirectForm current_form() { return std::min(widest_allowed, WIDEST); }

// A closed axis-aligned box.
struct Box {
    int32_t x0, y0, x1, y1;
};

Box box_of(const Point& a, const Point& b) {
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool boxes_meet(const Box& u, const Box& v) {
    return u.x0 <= v.x1 && v.x0 <= u.x1 && u.y0 <= v.y1 && v.y0 <= u.y1;
}

void set_edge_box(DirectScratch& scratch, uint32_t i, const Point& u, const Point& v) {
    const Box uv = box_of(u, v);
    scratch.box_x0[i] = uv.x0;
    scratch.box_y0[i] = uv.y0;
    scratch.box_x1[i] = uv.x1;
    scratch.box_y1[i] = uv.y1;
}

// The edge being tried and its ends, the polygon edge that last rejected one
// of its candidates (vertex_count when none has) and the inner point that
// last did (its index among the inner points, NO_POINT when none has), and
// the form of the tests, read once per run.
struct TriedEdge {
    uint32_t b, b1;
    Point a_end, b_end;
    uint32_t blocking;
    uint32_t rejecting;
    DirectForm form;
};

constexpr uint32_t NO_POINT = UINT32_MAX;

TriedEdge tried_edge(uint32_t b, uint32_t vertex_count, const Point* polygon, DirectForm form) {
    const uint32_t b1 = b + 1 == vertex_count ? 0 : b + 1;
    return TriedEdge{b, b1, polygon[b], polygon[b1], vertex_count, NO_POINT, form};
}

// The pending positions on the inner side of the edge or on its line: the only
// ones its triangles can hold.
void gather_inner(const TriedEdge& edge, uint32_t remaining, const Point* points,
                  DirectScratch& scratch) {
    // Each point is written, and kept by counting it: no branch on its side.
    uint32_t count = 0;
    uint32_t strictly = 0;
    for (uint32_t k = 0; k < remaining; ++k) {
        const int32_t side = orient(edge.b_end, edge.a_end, points[k]);
        scratch.inner[count] = k;
        scratch.inner_x[count] = points[k].x;
        scratch.inner_y[count] = points[k].y;
        scratch.can_take[k] = side > 0 ? 1 : 0;
        count += side >= 0 ? 1u : 0u;
        strictly += side > 0 ? 1u : 0u;
    }
    scratch.inner_count = count;
    scratch.can_take_count = strictly;
}

#ifdef GRIDPOLY_DIRECT_AVX2
static_assert(sizeof(Point) == 2 * sizeof(int32_t));

// The first `count` of sixteen lanes (count below 16 or not).
GRIDPOLY_DIRECT_AVX512 __mmask16 first_lanes(uint32_t count) {
    return count >= 16 ? static_cast<__mmask16>(0xFFFF)
                       : static_cast<__mmask16>((1u << count) - 1u);
}

// The same, sixteen points at a time: the kept ones packed into place and
// stored whole, over the arrays' sixteen spare entries.
GRIDPOLY_DIRECT_AVX512 void gather_inner_avx512(const TriedEdge& edge, uint32_t remaining,
                                                const Point* points, DirectScratch& scratch) {
    // orient(b_end, a_end, q) = (a.x - b.x) (q.y - b.y) - (a.y - b.y) (q.x - b.x).
    const Point& a = edge.a_end;
    const Point& b = edge.b_end;
    const __m512i ex = _mm512_set1_epi32(a.x - b.x), ey = _mm512_set1_epi32(a.y - b.y);
    const __m512i bx = _mm512_set1_epi32(b.x), by = _mm512_set1_epi32(b.y);
    const __m512i even =
        _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i one = _mm512_set1_epi32(1);
    const auto* coordinates = reinterpret_cast<const int32_t*>(points);
    uint32_t* inner = scratch.inner.data();
    int32_t* inner_x = scratch.inner_x.data();
    int32_t* inner_y = scratch.inner_y.data();
    uint8_t* can_take = scratch.can_take.data();
    uint32_t count = 0;
    uint32_t strictly = 0;
    for (uint32_t k = 0; k < remaining; k += 16) {
        const uint32_t left = remaining - k;
        const __mmask16 live = first_lanes(left);
        const __m512i low = _mm512_maskz_loadu_epi32(first_lanes(2 * left), coordinates + 2 * k);
        const __m512i high = _mm512_maskz_loadu_epi32(first_lanes(left > 8 ? 2 * (left - 8) : 0),
                                                      coordinates + 2 * k + 16);
        const __m512i qx = _mm512_permutex2var_epi32(low, even, high);
        const __m512i qy = _mm512_permutex2var_epi32(low, odd, high);
        const __m512i side = _mm512_sub_epi32(_mm512_mullo_epi32(ex, _mm512_sub_epi32(qy, by)),
                                              _mm512_mullo_epi32(ey, _mm512_sub_epi32(qx, bx)));
        const __mmask16 on_or_inside = _mm512_mask_cmpge_epi32_mask(live, side, zero);
        const __mmask16 inside = _mm512_mask_cmpgt_epi32_mask(live, side, zero);
        const __m512i position = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(k)), lane);
        _mm512_storeu_si512(inner + count, _mm512_maskz_compress_epi32(on_or_inside, position));
        _mm512_storeu_si512(inner_x + count, _mm512_maskz_compress_epi32(on_or_inside, qx));
        _mm512_storeu_si512(inner_y + count, _mm512_maskz_compress_epi32(on_or_inside, qy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(can_take + k),
                         _mm512_maskz_cvtepi32_epi8(inside, one));
        count += static_cast<uint32_t>(__builtin_popcount(on_or_inside));
        strictly += static_cast<uint32_t>(__builtin_popcount(inside));
    }
    scratch.inner_count = count;
    scratch.can_take_count = strictly;
}
#endif

void gather_inner_in_form(const TriedEdge& edge, uint32_t remaining, const Point* points,
                          DirectScratch& scratch) {
#ifdef GRIDPOLY_DIRECT_AVX2
    if (edge.form == DirectForm::AVX512)
        return gather_inner_avx512(edge, remaining, points, scratch);
#endif
    gather_inner(edge, remaining, points, scratch);
}

// The first inner point from index `from` on that lies in the closed
// triangle A, B, P (on the inner side of A -> B already), other than P itself
// (position c): its index, or the count when there is none. The same sums
// as orient, in the same 32-bit arithmetic.
uint32_t first_in_triangle_from(const DirectScratch& scratch, uint32_t from, const Point& a,
                                const Point& b, const Point& p, uint32_t c) {
    const uint32_t count = scratch.inner_count;
    for (uint32_t at = from; at < count; ++at) {
        const Point q{scratch.inner_x[at], scratch.inner_y[at]};
        if (scratch.inner[at] != c && orient(p, b, q) >= 0 && orient(a, p, q) >= 0) return at;
    }
    return count;
}

#ifdef GRIDPOLY_DIRECT_AVX2
// The same, eight inner points at a time.
GRIDPOLY_DIRECT_AVX2 uint32_t first_in_triangle_avx2(const DirectScratch& scratch, const Point& a,
                                                     const Point& b, const Point& p, uint32_t c) {
    const uint32_t count = scratch.inner_count;
    // orient(p, b, q) = (b.x - p.x) (q.y - p.y) - (b.y - p.y) (q.x - p.x), and
    // orient(a, p, q) = (p.x - a.x) (q.y - a.y) - (p.y - a.y) (q.x - a.x).
    const __m256i pbx = _mm256_set1_epi32(b.x - p.x), pby = _mm256_set1_epi32(b.y - p.y);
    const __m256i apx = _mm256_set1_epi32(p.x - a.x), apy = _mm256_set1_epi32(p.y - a.y);
    const __m256i px = _mm256_set1_epi32(p.x), py = _mm256_set1_epi32(p.y);
    const __m256i ax = _mm256_set1_epi32(a.x), ay = _mm256_set1_epi32(a.y);
    const __m256i candidate = _mm256_set1_epi32(static_cast<int32_t>(c));
    uint32_t at = 0;
    for (; at + 8 <= count; at += 8) {
        const __m256i qx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.inner_x.data() + at));
        const __m256i qy =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.inner_y.data() + at));
        const __m256i position =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.inner.data() + at));
        const __m256i at_b = _mm256_sub_epi32(_mm256_mullo_epi32(pbx, _mm256_sub_epi32(qy, py)),
                                              _mm256_mullo_epi32(pby, _mm256_sub_epi32(qx, px)));
        const __m256i at_a = _mm256_sub_epi32(_mm256_mullo_epi32(apx, _mm256_sub_epi32(qy, ay)),
                                              _mm256_mullo_epi32(apy, _mm256_sub_epi32(qx, ax)));
        // In the triangle: both sums' sign bits clear, and not P itself.
        const __m256i outside =
            _mm256_or_si256(_mm256_or_si256(at_b, at_a), _mm256_cmpeq_epi32(position, candidate));
        const auto inside =
            static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(outside))) & 0xFFu;
        if (inside != 0) return at + static_cast<uint32_t>(__builtin_ctz(inside));
    }
    return first_in_triangle_from(scratch, at, a, b, p, c);
}

// The same, sixteen at a time, the last ones under a mask.
GRIDPOLY_DIRECT_AVX512 uint32_t first_in_triangle_avx512(const DirectScratch& scratch,
                                                         const Point& a, const Point& b,
                                                         const Point& p, uint32_t c) {
    const uint32_t count = scratch.inner_count;
    const __m512i pbx = _mm512_set1_epi32(b.x - p.x), pby = _mm512_set1_epi32(b.y - p.y);
    const __m512i apx = _mm512_set1_epi32(p.x - a.x), apy = _mm512_set1_epi32(p.y - a.y);
    const __m512i px = _mm512_set1_epi32(p.x), py = _mm512_set1_epi32(p.y);
    const __m512i ax = _mm512_set1_epi32(a.x), ay = _mm512_set1_epi32(a.y);
    const __m512i candidate = _mm512_set1_epi32(static_cast<int32_t>(c));
    const __m512i zero = _mm512_setzero_si512();
    for (uint32_t at = 0; at < count; at += 16) {
        const __mmask16 live = first_lanes(count - at);
        const __m512i qx = _mm512_maskz_loadu_epi32(live, scratch.inner_x.data() + at);
        const __m512i qy = _mm512_maskz_loadu_epi32(live, scratch.inner_y.data() + at);
        const __m512i position = _mm512_maskz_loadu_epi32(live, scratch.inner.data() + at);
        const __m512i at_b = _mm512_sub_epi32(_mm512_mullo_epi32(pbx, _mm512_sub_epi32(qy, py)),
                                              _mm512_mullo_epi32(pby, _mm512_sub_epi32(qx, px)));
        const __m512i at_a = _mm512_sub_epi32(_mm512_mullo_epi32(apx, _mm512_sub_epi32(qy, ay)),
                                              _mm512_mullo_epi32(apy, _mm512_sub_epi32(qx, ax)));
        // In the triangle: both sums' sign bits clear, and not P itself.
        const __mmask16 other = _mm512_mask_cmpneq_epi32_mask(live, position, candidate);
        const __mmask16 inside =
            _mm512_mask_cmpge_epi32_mask(other, _mm512_or_si512(at_b, at_a), zero);
        if (inside != 0) return at + static_cast<uint32_t>(__builtin_ctz(inside));
    }
    return count;
}
#endif

uint32_t first_in_triangle(DirectForm form, const DirectScratch& scratch, const Point& a,
                           const Point& b, const Point& p, uint32_t c) {
#ifdef GRIDPOLY_DIRECT_AVX2
    if (form == DirectForm::AVX512) return first_in_triangle_avx512(scratch, a, b, p, c);
    if (form == DirectForm::AVX2) return first_in_triangle_avx2(scratch, a, b, p, c);
#endif
    return first_in_triangle_from(scratch, 0, a, b, p, c);
}

// segments_meet(from, to, u, v), the sides of u and v found once: apart when
// they lie strictly on one side of the line through from and to; when they lie
// strictly on its two sides, the line through u and v crosses it at one point,
// within u-v, and the segments meet unless from and to lie strictly on one
// side of that line. Only an end on a line is left to the full test.
bool meets_segment(const Point& from, const Point& to, const Point& u, const Point& v) {
    const int32_t su = orient(from, to, u);
    const int32_t sv = orient(from, to, v);
    if ((su > 0 && sv > 0) || (su < 0 && sv < 0)) return false;
    if (su == 0 || sv == 0) return segments_meet(from, to, u, v) != 0;
    const int32_t sf = orient(u, v, from);
    const int32_t st = orient(u, v, to);
    return !((sf > 0 && st > 0) || (sf < 0 && st < 0));
}

// Whether polygon edge i meets the new edge A-P or P-B (within the boxes ap
// and pb), other than where it shares their polygon end.
bool meets_new_edges(const TriedEdge& edge, const Point& p, const Box& ap, const Box& pb,
                     uint32_t i, uint32_t vertex_count, const Point* polygon,
                     const DirectScratch& scratch) {
    const uint32_t j = i + 1 == vertex_count ? 0 : i + 1;
    const Point& u = polygon[i];
    const Point& v = polygon[j];
    const Box uv{scratch.box_x0[i], scratch.box_y0[i], scratch.box_x1[i], scratch.box_y1[i]};
    return (i != edge.b && j != edge.b && boxes_meet(ap, uv) &&
            meets_segment(edge.a_end, p, u, v)) ||
           (i != edge.b1 && j != edge.b1 && boxes_meet(pb, uv) &&
            meets_segment(p, edge.b_end, u, v));
}

// The first polygon edge from `from` on whose box meets the triangle's box
// abp and that meets A-P or P-B: its index, or vertex_count.
uint32_t first_meeting_edge_from(const TriedEdge& edge, const Point& p, const Box& abp,
                                 const Box& ap, const Box& pb, uint32_t from, uint32_t vertex_count,
                                 const Point* polygon, const DirectScratch& scratch) {
    for (uint32_t i = from; i < vertex_count; ++i) {
        const Box uv{scratch.box_x0[i], scratch.box_y0[i], scratch.box_x1[i], scratch.box_y1[i]};
        // Most edges lie clear of the triangle's box.
        if (boxes_meet(abp, uv) &&
            meets_new_edges(edge, p, ap, pb, i, vertex_count, polygon, scratch)) {
            return i;
        }
    }
    return vertex_count;
}

#ifdef GRIDPOLY_DIRECT_AVX2
// The same, with the boxes compared eight at a time.
GRIDPOLY_DIRECT_AVX2 uint32_t first_meeting_edge_avx2(const TriedEdge& edge, const Point& p,
                                                      const Box& abp, const Box& ap, const Box& pb,
                                                      uint32_t vertex_count, const Point* polygon,
                                                      const DirectScratch& scratch) {
    const __m256i x0 = _mm256_set1_epi32(abp.x0), y0 = _mm256_set1_epi32(abp.y0);
    const __m256i x1 = _mm256_set1_epi32(abp.x1), y1 = _mm256_set1_epi32(abp.y1);
    uint32_t at = 0;
    for (; at + 8 <= vertex_count; at += 8) {
        const __m256i ux0 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.box_x0.data() + at));
        const __m256i uy0 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.box_y0.data() + at));
        const __m256i ux1 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.box_x1.data() + at));
        const __m256i uy1 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.box_y1.data() + at));
        // Apart: one box wholly beyond the other on either axis.
        const __m256i apart = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(ux0, x1), _mm256_cmpgt_epi32(x0, ux1)),
            _mm256_or_si256(_mm256_cmpgt_epi32(uy0, y1), _mm256_cmpgt_epi32(y0, uy1)));
        auto near = static_cast<uint32_t>(~_mm256_movemask_ps(_mm256_castsi256_ps(apart))) & 0xFFu;
        while (near != 0) {
            const uint32_t i = at + static_cast<uint32_t>(__builtin_ctz(near));
            if (meets_new_edges(edge, p, ap, pb, i, vertex_count, polygon, scratch)) return i;
            near &= near - 1;
        }
    }
    return first_meeting_edge_from(edge, p, abp, ap, pb, at, vertex_count, polygon, scratch);
}

// Bit i - at of mask cleared, when i lies within the sixteen from at.
void clear_lane(uint32_t& mask, uint32_t i, uint32_t at) {
    if (i - at < 16) mask &= ~(1u << (i - at));
}

// The same, sixteen edges at a time, the last ones under a mask: the boxes
// of A-P and of P-B compared apart, so that only an edge whose box meets
// one of theirs is tested against it.
GRIDPOLY_DIRECT_AVX512 uint32_t first_meeting_edge_avx512(const TriedEdge& edge, const Point& p,
                                                          const Box& ap, const Box& pb,
                                                          uint32_t vertex_count,
                                                          const Point* polygon,
                                                          const DirectScratch& scratch) {
    const __m512i ap_x0 = _mm512_set1_epi32(ap.x0), ap_y0 = _mm512_set1_epi32(ap.y0);
    const __m512i ap_x1 = _mm512_set1_epi32(ap.x1), ap_y1 = _mm512_set1_epi32(ap.y1);
    const __m512i pb_x0 = _mm512_set1_epi32(pb.x0), pb_y0 = _mm512_set1_epi32(pb.y0);
    const __m512i pb_x1 = _mm512_set1_epi32(pb.x1), pb_y1 = _mm512_set1_epi32(pb.y1);
    // The edges that share A-P's polygon end A (b's vertex) and P-B's B.
    const uint32_t before_b = edge.b == 0 ? vertex_count - 1 : edge.b - 1;
    for (uint32_t at = 0; at < vertex_count; at += 16) {
        const __mmask16 live = first_lanes(vertex_count - at);
        const __m512i ux0 = _mm512_maskz_loadu_epi32(live, scratch.box_x0.data() + at);
        const __m512i uy0 = _mm512_maskz_loadu_epi32(live, scratch.box_y0.data() + at);
        const __m512i ux1 = _mm512_maskz_loadu_epi32(live, scratch.box_x1.data() + at);
        const __m512i uy1 = _mm512_maskz_loadu_epi32(live, scratch.box_y1.data() + at);
        __mmask16 near_ap = _mm512_mask_cmple_epi32_mask(live, ux0, ap_x1);
        near_ap = _mm512_mask_cmple_epi32_mask(near_ap, ap_x0, ux1);
        near_ap = _mm512_mask_cmple_epi32_mask(near_ap, uy0, ap_y1);
        near_ap = _mm512_mask_cmple_epi32_mask(near_ap, ap_y0, uy1);
        __mmask16 near_pb = _mm512_mask_cmple_epi32_mask(live, ux0, pb_x1);
        near_pb = _mm512_mask_cmple_epi32_mask(near_pb, pb_x0, ux1);
        near_pb = _mm512_mask_cmple_epi32_mask(near_pb, uy0, pb_y1);
        near_pb = _mm512_mask_cmple_epi32_mask(near_pb, pb_y0, uy1);
        uint32_t with_ap = near_ap;
        uint32_t with_pb = near_pb;
        if ((with_ap | with_pb) == 0) continue;
        clear_lane(with_ap, before_b, at);
        clear_lane(with_ap, edge.b, at);
        clear_lane(with_pb, edge.b, at);
        clear_lane(with_pb, edge.b1, at);
        for (uint32_t near = with_ap | with_pb; near != 0; near &= near - 1) {
            const auto lane = static_cast<uint32_t>(__builtin_ctz(near));
            const uint32_t i = at + lane;
            const Point& u = polygon[i];
            const Point& v = polygon[i + 1 == vertex_count ? 0 : i + 1];
            if (((with_ap >> lane) & 1u) != 0 && meets_segment(edge.a_end, p, u, v)) return i;
            if (((with_pb >> lane) & 1u) != 0 && meets_segment(p, edge.b_end, u, v)) return i;
        }
    }
    return vertex_count;
}
#endif

uint32_t first_meeting_edge(const TriedEdge& edge, const Point& p, const Box& abp, const Box& ap,
                            const Box& pb, uint32_t vertex_count, const Point* polygon,
                            const DirectScratch& scratch) {
#ifdef GRIDPOLY_DIRECT_AVX2
    if (edge.form == DirectForm::AVX512) {
        return first_meeting_edge_avx512(edge, p, ap, pb, vertex_count, polygon, scratch);
    }
    if (edge.form == DirectForm::AVX2) {
        return first_meeting_edge_avx2(edge, p, abp, ap, pb, vertex_count, polygon, scratch);
    }
#endif
    return first_meeting_edge_from(edge, p, abp, ap, pb, 0, vertex_count, polygon, scratch);
}

// can_insert(edge.b, c, ...) by other means. A point on the outer side of the
// edge meets another polygon edge whenever every pending point lies strictly
// inside the polygon, and no segment meets one whose box its own box misses;
// the remaining tests are can_insert's, in another order, which does not
// change a conjunction. A pending point or polygon edge that rejects one of
// the edge's candidates often rejects the next: it is tested first.
bool accepts(TriedEdge& edge, uint32_t c, const Point* points, uint32_t vertex_count,
             const Point* polygon, DirectScratch& scratch) {
    const Point& a = edge.a_end;
    const Point& b = edge.b_end;
    const Point& p = points[c];
    if (scratch.can_take[c] == 0) return false;
    // Kept by its index rather than moved to the front: no stores into the
    // inner points between their vector loads, and no vector call when it
    // rejects this candidate too.
    if (edge.rejecting != NO_POINT) {
        const uint32_t r = edge.rejecting;
        const Point q{scratch.inner_x[r], scratch.inner_y[r]};
        if (scratch.inner[r] != c && orient(p, b, q) >= 0 && orient(a, p, q) >= 0) return false;
    }
    const uint32_t at = first_in_triangle(edge.form, scratch, a, b, p, c);
    if (at != scratch.inner_count) {
        edge.rejecting = at;
        return false;
    }
    const Box ap = box_of(a, p);
    const Box pb = box_of(p, b);
    const Box abp{std::min(ap.x0, pb.x0), std::min(ap.y0, pb.y0), std::max(ap.x1, pb.x1),
                  std::max(ap.y1, pb.y1)};
    if (edge.blocking != vertex_count &&
        meets_new_edges(edge, p, ap, pb, edge.blocking, vertex_count, polygon, scratch)) {
        return false;
    }
    const uint32_t meeting =
        first_meeting_edge(edge, p, abp, ap, pb, vertex_count, polygon, scratch);
    if (meeting == vertex_count) return true;
    edge.blocking = meeting;
    return false;
}

// draw_position's place, with its remainder found by two multiplications
// (exact for every 32-bit value and divisor) instead of a division, which
// costs as much as the rest of a draw.
uint32_t draw_place(uint32_t& state, uint32_t count, const uint64_t* reciprocal) {
    __extension__ typedef unsigned __int128 Wide;
    const uint32_t r1 = rng_output(state * RNG_MULTIPLIER + RNG_INCREMENT);
    state = state * RNG_MULTIPLIER_TWICE + RNG_INCREMENT_TWICE;
    const uint64_t fraction = reciprocal[count] * (r1 * rng_output(state));
    return static_cast<uint32_t>((static_cast<Wide>(fraction) * count) >> 64);
}

void fill_reciprocals(std::vector<uint64_t>& reciprocal, uint32_t largest) {
    for (auto n = static_cast<uint32_t>(reciprocal.size()); n <= largest; ++n) {
        reciprocal.push_back(n == 0 ? 0 : UINT64_MAX / n + 1);
    }
}

// pool_draw from a carried generator state.
uint32_t draw_from(uint32_t* values, uint32_t& count, uint32_t& state, const uint64_t* reciprocal) {
    const uint32_t i = draw_place(state, count, reciprocal);
    const uint32_t drawn = values[i];
    std::memmove(values + i, values + i + 1, (count - i - 1) * sizeof(uint32_t));
    --count;
    return drawn;
}

// The point pool's draws. The pool only ever holds the positions not drawn
// yet in increasing order (it is filled with 0 .. remaining - 1 and a draw
// closes its gap), so its entry at a drawn place is the place-th of those
// positions: with bits for them, a count of bits per word and a select
// within one take the place of moving the pool's tail.
struct PointPool {
    uint32_t* values;
    uint64_t* bits;
    uint32_t words;
    // Whether the pool is kept as bits: decided once per run.
    bool as_bits;
};

#ifdef GRIDPOLY_DIRECT_AVX2
const bool HAS_BIT_SELECT =
    __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;

GRIDPOLY_DIRECT_BMI2 uint32_t draw_bit(uint64_t* bits, uint32_t place) {
    uint32_t w = 0;
    for (;; ++w) {
        const auto held = static_cast<uint32_t>(__builtin_popcountll(bits[w]));
        if (place < held) break;
        place -= held;
    }
    const auto bit =
        static_cast<uint32_t>(__builtin_ctzll(_pdep_u64(uint64_t{1} << place, bits[w])));
    bits[w] &= ~(uint64_t{1} << bit);
    return 64 * w + bit;
}
#endif

void fill_pool(PointPool& pool, uint32_t remaining) {
#ifdef GRIDPOLY_DIRECT_AVX2
    if (pool.as_bits) {
        for (uint32_t w = 0; w < pool.words; ++w) {
            const uint32_t held = std::min(64u, remaining - std::min(remaining, 64 * w));
            pool.bits[w] = held == 64 ? ~uint64_t{0} : (uint64_t{1} << held) - 1;
        }
        return;
    }
#endif
    for (uint32_t k = 0; k < remaining; ++k) pool.values[k] = k;
}

uint32_t draw_from_pool(PointPool& pool, uint32_t& count, uint32_t& state,
                        const uint64_t* reciprocal) {
#ifdef GRIDPOLY_DIRECT_AVX2
    if (pool.as_bits) {
        const uint32_t place = draw_place(state, count, reciprocal);
        --count;
        return draw_bit(pool.bits, place);
    }
#endif
    return draw_from(pool.values, count, state, reciprocal);
}

}  // namespace

bool direct_form_available(DirectForm wanted) { return available_at_most(wanted) == wanted; }

void use_direct_form(DirectForm wanted) { widest_allowed = wanted; }

namespace {

// Sizes the scratch for a run from vertex_count vertices with remaining
// points pending, and finds the polygon edges' boxes.
void prepare_scratch(DirectScratch& scratch, uint32_t remaining, uint32_t vertex_count,
                     const Point* polygon) {
    scratch.point_pool.resize(remaining);
    scratch.pool_bits.resize(remaining / 64 + 1);
    // Sixteen spare entries each for the widest form's whole stores.
    scratch.inner.resize(remaining + 16);
    scratch.inner_x.resize(remaining + 16);
    scratch.inner_y.resize(remaining + 16);
    scratch.can_take.resize(remaining + 16);
    for (std::vector<int32_t>* corner :
         {&scratch.box_x0, &scratch.box_y0, &scratch.box_x1, &scratch.box_y1}) {
        corner->resize(vertex_count + remaining);
    }
    for (uint32_t i = 0; i < vertex_count; ++i) {
        set_edge_box(scratch, i, polygon[i], polygon[i + 1 == vertex_count ? 0 : i + 1]);
    }
    // The edge pool never holds more than the polygon's final vertex count.
    fill_reciprocals(scratch.reciprocal, vertex_count + remaining);
}

// One step's draws, as insert_one_point makes them: edges from the pool until
// one accepts a drawn point. Returns false when the pool runs dry; else the
// point's place in c and its edge in edge.
bool choose_direct(uint32_t* edge_pool, uint32_t& edge_count, uint32_t remaining,
                   const Point* points, uint32_t vertex_count, const Point* polygon,
                   DirectScratch& scratch, PointPool& pool, DirectForm form, uint32_t& state,
                   TriedEdge& edge, uint32_t& c) {
    const uint64_t* reciprocal = scratch.reciprocal.data();
    uint32_t count = 0;
    for (;;) {
        if (count == 0) {
            if (edge_count == 0) return false;
            fill_pool(pool, remaining);
            count = remaining;
            edge = tried_edge(draw_from(edge_pool, edge_count, state, reciprocal), vertex_count,
                              polygon, form);
            gather_inner_in_form(edge, remaining, points, scratch);
            if (scratch.can_take_count == 0) {
                // Every draw is a point the edge cannot take: only the
                // generator moves on, two steps a draw.
                for (; count != 0; --count) {
                    state = state * RNG_MULTIPLIER_TWICE + RNG_INCREMENT_TWICE;
                }
                continue;
            }
        }
        c = draw_from_pool(pool, count, state, reciprocal);
        if (accepts(edge, c, points, vertex_count, polygon, scratch)) return true;
    }
}

// Puts point c into edge, the boxes and the edge pool with it.
void insert_chosen(const TriedEdge& edge, uint32_t c, uint32_t* edge_pool, uint32_t& edge_count,
                   uint32_t& remaining, Point* points, uint32_t& vertex_count, Point* polygon,
                   DirectScratch& scratch) {
    const uint32_t b = edge.b;
    // The edges after b move up one place, as their vertices do.
    for (std::vector<int32_t>* corner :
         {&scratch.box_x0, &scratch.box_y0, &scratch.box_x1, &scratch.box_y1}) {
        std::memmove(corner->data() + b + 2, corner->data() + b + 1,
                     (vertex_count - b - 1) * sizeof(int32_t));
    }
    set_edge_box(scratch, b, edge.a_end, points[c]);
    set_edge_box(scratch, b + 1, points[c], edge.b_end);
    insert_vertex(b, c, remaining, points, vertex_count, polygon);
    for (uint32_t i = 0; i < edge_count; ++i) edge_pool[i] += edge_pool[i] > b ? 1u : 0u;
    edge_pool[edge_count] = b;
    edge_pool[edge_count + 1] = b + 1;
    edge_count += 2;
}

}  // namespace

InsertionResult direct_insert_all_points(uint32_t* edge_pool, uint32_t& edge_count,
                                         uint32_t& remaining, Point* points, uint32_t& vertex_count,
                                         Point* polygon, DirectScratch& scratch) {
    prepare_scratch(scratch, remaining, vertex_count, polygon);
    const DirectForm form = current_form();
    PointPool pool{scratch.point_pool.data(), scratch.pool_bits.data(), remaining / 64 + 1, false};
#ifdef GRIDPOLY_DIRECT_AVX2
    pool.as_bits = HAS_BIT_SELECT && form != DirectForm::PLAIN;
#endif
    uint32_t state = rng_get_state();
    InsertionResult result = InsertionResult::COMPLETE;
    while (remaining != 0) {
        TriedEdge edge{};
        uint32_t c = 0;
        if (!choose_direct(edge_pool, edge_count, remaining, points, vertex_count, polygon, scratch,
                           pool, form, state, edge, c)) {
            result = InsertionResult::NONCONVERGENCE;
            break;
        }
        insert_chosen(edge, c, edge_pool, edge_count, remaining, points, vertex_count, polygon,
                      scratch);
    }
    rng_set_state(state);
    return result;
}

}  // namespace gridpoly
