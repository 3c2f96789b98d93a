#include "construction/point_draws_vector.h"

#include <cstring>
#include <memory>
#include <new>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// g++ 12 warns inside its own AVX-512 headers (their "undefined" vectors
// read themselves) wherever the intrinsics are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#define GRIDPOLY_HAVE_VECTOR_DRAWS 1
#endif

namespace gridpoly {
namespace {

constexpr uint32_t LCG_MUL = 214013u;
constexpr uint32_t LCG_ADD = 2531011u;

// One draw as the pool draw makes it: two steps, the position (r1 * r2) mod
// count.
inline uint32_t next_position(uint32_t& state, uint32_t count) {
    // Both steps straight from the state: one multiply on the chain from draw
    // to draw instead of two.
    const uint32_t first = state * LCG_MUL + LCG_ADD;
    state = state * (LCG_MUL * LCG_MUL) + (LCG_MUL * LCG_ADD + LCG_ADD);
    const uint32_t r1 = (first >> 16) & 0x7FFFu;
    const uint32_t r2 = (state >> 16) & 0x7FFFu;
    return (r1 * r2) % count;  // below 2^30: never wraps
}

// One draw against every rank; returns the rank it hits, or k.
inline uint32_t play_one_draw(uint32_t& state, uint32_t& count, uint32_t* ranks, uint32_t k) {
    const uint32_t i = next_position(state, count);
    --count;
    uint32_t hit = k;
    for (uint32_t m = 0; m < k; ++m) {
        if (ranks[m] == i) hit = m;
        ranks[m] -= ranks[m] > i ? 1u : 0u;
    }
    return hit;
}

// Ranks kept at a block's start, so that a block with a hit can be played
// again up to it; calls with more ranks are played one draw at a time.
constexpr uint32_t VECTOR_RANKS_LIMIT = 256;

uint32_t play_scalar(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    uint32_t count = live;
    if (k == 1) {
        // Most calls of a run have one rank; without the loop over ranks the
        // draw is a quarter faster.
        uint32_t rank = ranks[0];
        for (;;) {
            const uint32_t i = next_position(state, count);
            --count;
            if (i == rank) break;
            rank -= i < rank ? 1u : 0u;
        }
        ranks[0] = rank;
        live = count;
        return 0;
    }
    for (;;) {
        const uint32_t hit = play_one_draw(state, count, ranks, k);
        if (hit != k) {
            live = count;
            return hit;
        }
    }
}

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

// x -> mul x + add, mod 2^32: a number of generator steps at once.
struct Jump {
    uint32_t mul;
    uint32_t add;
};

constexpr Jump jump_of(uint32_t steps) {
    Jump j{1u, 0u};
    for (uint32_t s = 0; s < steps; ++s) j = Jump{j.mul * LCG_MUL, j.add * LCG_MUL + LCG_ADD};
    return j;
}

// The longest block of any form. Draw d of a block (from 0) that starts at
// state s takes r1 from first_mul[d] s + first_add[d] and r2 from
// second_mul[d] s + second_add[d]: lane constants, so no lane waits for
// another.
constexpr uint32_t MAX_BLOCK = 64;

struct BlockJumps {
    uint32_t first_mul[MAX_BLOCK];
    uint32_t first_add[MAX_BLOCK];
    uint32_t second_mul[MAX_BLOCK];
    uint32_t second_add[MAX_BLOCK];
};

constexpr BlockJumps make_block_jumps() {
    BlockJumps b{};
    for (uint32_t d = 0; d < MAX_BLOCK; ++d) {
        const Jump first = jump_of(2 * d + 1);
        const Jump second = jump_of(2 * d + 2);
        b.first_mul[d] = first.mul;
        b.first_add[d] = first.add;
        b.second_mul[d] = second.mul;
        b.second_add[d] = second.add;
    }
    return b;
}

constexpr BlockJumps BLOCK_JUMPS = make_block_jumps();

// Reciprocals of the counts, so that a lane's quotient is one multiply:
// value[c] = floor((2^32 - 1) / c) lies in [2^32 / c - 1, 2^32 / c], so for
// p below 2^30 the high half of p * value[c] is floor(p / c) or one less.
// Grown on demand, never beyond TABLE_LIMIT counts; one per thread, as the
// generator is.
constexpr uint32_t TABLE_LIMIT = uint32_t{1} << 24;

struct ReciprocalTable {
    std::unique_ptr<uint32_t[]> value;
    uint32_t counts = 0;  // value[c] is set for c < counts
};

thread_local ReciprocalTable reciprocal_table;

// The table, grown to hold count live when it can; covered receives how many
// counts it holds (0 when there is none).
const uint32_t* reciprocals_for(uint32_t live, uint32_t& covered) {
    ReciprocalTable& t = reciprocal_table;
    if (live >= t.counts && t.counts < TABLE_LIMIT) {
        uint64_t want = uint64_t{live} + 1;
        if (want < 2 * uint64_t{t.counts}) want = 2 * uint64_t{t.counts};
        if (want > TABLE_LIMIT) want = TABLE_LIMIT;
        const auto n = static_cast<uint32_t>(want);
        std::unique_ptr<uint32_t[]> grown(new (std::nothrow) uint32_t[n]);
        if (grown) {
            uint32_t c = 0;
            if (t.counts != 0) {
                std::memcpy(grown.get(), t.value.get(), sizeof(uint32_t) * t.counts);
                c = t.counts;
            } else {
                grown[0] = 0;
                c = 1;
            }
            for (; c < n; ++c) grown[c] = 0xFFFFFFFFu / c;
            t.value = std::move(grown);
            t.counts = n;
        }
    }
    covered = t.counts;
    return t.value.get();
}

// After the vector form found its first hit at draw `hit_draw` of the block
// that started at state, count and the ranks in saved: the ranks played up to
// that draw, and the state and live count after it.
uint32_t finish_block(uint32_t state, uint32_t count, const uint32_t* position, uint32_t hit_draw,
                      uint32_t hit_rank, const uint32_t* saved, uint32_t& state_out, uint32_t& live,
                      uint32_t* ranks, uint32_t k) {
    std::memcpy(ranks, saved, sizeof(uint32_t) * k);
    for (uint32_t d = 0; d <= hit_draw; ++d) {
        const uint32_t i = position[d];
        for (uint32_t m = 0; m < k; ++m) ranks[m] -= ranks[m] > i ? 1u : 0u;
    }
    state_out = state * BLOCK_JUMPS.second_mul[hit_draw] + BLOCK_JUMPS.second_add[hit_draw];
    live = count - hit_draw - 1;
    return hit_rank;
}

// The draws of a block against one rank r whose window lanes are ambiguous:
// below holds the draws certainly below r, ambiguous those whose position is
// in [r - d, r]. Returns the draw that hits the rank, or block when none
// does; decrement receives how far the rank moves over the block (when none
// hits).
__attribute__((target("popcnt"))) uint32_t resolve_rank(uint32_t r, uint64_t below,
                                                        uint64_t ambiguous,
                                                        const uint32_t* position, uint32_t block,
                                                        uint32_t& decrement) {
    uint32_t resolved_below = 0;
    while (ambiguous != 0) {
        const auto d = static_cast<uint32_t>(__builtin_ctzll(ambiguous));
        ambiguous &= ambiguous - 1;
        const uint64_t earlier = (uint64_t{1} << d) - 1;
        const uint32_t now =
            r - static_cast<uint32_t>(__builtin_popcountll(below & earlier)) - resolved_below;
        if (position[d] == now) return d;
        if (position[d] < now) ++resolved_below;
    }
    decrement = static_cast<uint32_t>(__builtin_popcountll(below)) + resolved_below;
    return block;
}

// Moves rank m over a block, given the draws certainly below it and those in
// its window, keeping its value at the block's start in saved[m]; a hit
// before hit_draw becomes the first hit. Inlined into each form, whose
// target gives the popcounts their instruction.
__attribute__((always_inline)) inline void settle_rank(uint32_t* ranks, uint32_t* saved, uint32_t m,
                                                       uint64_t below, uint64_t ambiguous,
                                                       const uint32_t* position, uint32_t block,
                                                       uint32_t& hit_draw, uint32_t& hit_rank) {
    const uint32_t r = ranks[m];
    saved[m] = r;
    if (ambiguous == 0) {
        ranks[m] = r - static_cast<uint32_t>(__builtin_popcountll(below));
        return;
    }
    uint32_t decrement = 0;
    const uint32_t d = resolve_rank(r, below, ambiguous, position, block, decrement);
    if (d < hit_draw) {
        hit_draw = d;
        hit_rank = m;
    }
    ranks[m] = r - decrement;
}

// Per-function targets, so that the product builds for any x86-64 and picks
// a form when it runs.
#define GRIDPOLY_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,popcnt")))
#define GRIDPOLY_TARGET_AVX2 __attribute__((target("avx2,popcnt")))

// The high 32 bits of the 64-bit products of the lanes.
GRIDPOLY_TARGET_AVX512 inline __m512i mul_high_512(__m512i a, __m512i b) {
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(a, b), 32);
    const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

GRIDPOLY_TARGET_AVX2 inline __m256i mul_high_256(__m256i a, __m256i b) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, b), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    return _mm256_blend_epi32(even, odd, 0xAA);
}

GRIDPOLY_TARGET_AVX512 uint32_t play_avx512(uint32_t& state, uint32_t& live, uint32_t* ranks,
                                            uint32_t k) {
    constexpr uint32_t LANES = 16;
    constexpr uint32_t VECTORS = 4;
    constexpr uint32_t BLOCK = LANES * VECTORS;
    uint32_t covered = 0;
    const uint32_t* reciprocal = reciprocals_for(live, covered);
    if (reciprocal == nullptr || k > VECTOR_RANKS_LIMIT) return play_scalar(state, live, ranks, k);
    uint32_t s = state;
    uint32_t count = live;
    while (count >= covered) {
        const uint32_t hit = play_one_draw(s, count, ranks, k);
        if (hit != k) {
            state = s;
            live = count;
            return hit;
        }
    }
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i low15 = _mm512_set1_epi32(0x7FFF);
    alignas(64) uint32_t position[BLOCK];
    uint32_t saved[VECTOR_RANKS_LIMIT];
    constexpr Jump STEP = jump_of(2 * BLOCK);
    while (count >= BLOCK) {
        const __m512i start = _mm512_set1_epi32(static_cast<int32_t>(s));
        __m512i pos[VECTORS];
        __m512i reach[VECTORS];  // position + draw index: below r means certainly below
        for (uint32_t v = 0; v < VECTORS; ++v) {
            const uint32_t d0 = v * LANES;
            const auto* fm = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.first_mul + d0);
            const auto* fa = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.first_add + d0);
            const auto* sm = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.second_mul + d0);
            const auto* sa = reinterpret_cast<const __m512i*>(BLOCK_JUMPS.second_add + d0);
            const __m512i first = _mm512_add_epi32(
                _mm512_mullo_epi32(start, _mm512_loadu_si512(fm)), _mm512_loadu_si512(fa));
            const __m512i second = _mm512_add_epi32(
                _mm512_mullo_epi32(start, _mm512_loadu_si512(sm)), _mm512_loadu_si512(sa));
            const __m512i r1 = _mm512_and_si512(_mm512_srli_epi32(first, 16), low15);
            const __m512i r2 = _mm512_and_si512(_mm512_srli_epi32(second, 16), low15);
            const __m512i product = _mm512_madd_epi16(r1, r2);  // r1, r2 below 2^15
            const uint32_t top = count - d0;                    // this vector's first count
            const __m512i counts =
                _mm512_sub_epi32(_mm512_set1_epi32(static_cast<int32_t>(top)), lane);
            const __m512i inverse = _mm512_permutexvar_epi32(
                reverse, _mm512_loadu_si512(reciprocal + (top - (LANES - 1))));
            const __m512i quotient = mul_high_512(product, inverse);
            const __m512i rest =
                _mm512_sub_epi32(product, _mm512_mullo_epi32(quotient, counts));  // [0, 2 count)
            pos[v] = _mm512_min_epu32(rest, _mm512_sub_epi32(rest, counts));
            reach[v] = _mm512_add_epi32(
                pos[v], _mm512_add_epi32(lane, _mm512_set1_epi32(static_cast<int32_t>(d0))));
            _mm512_store_si512(reinterpret_cast<__m512i*>(position + d0), pos[v]);
        }
        uint32_t hit_rank = 0;
        uint32_t hit_draw = BLOCK;
        for (uint32_t m = 0; m < k; ++m) {
            const uint32_t r = ranks[m];
            const __m512i rv = _mm512_set1_epi32(static_cast<int32_t>(r));
            uint64_t below = 0;
            uint64_t at_or_below = 0;
            for (uint32_t v = 0; v < VECTORS; ++v) {
                below |= uint64_t{_mm512_cmplt_epu32_mask(reach[v], rv)} << (v * LANES);
                at_or_below |= uint64_t{_mm512_cmple_epu32_mask(pos[v], rv)} << (v * LANES);
            }
            settle_rank(ranks, saved, m, below, at_or_below ^ below, position, BLOCK, hit_draw,
                        hit_rank);
        }
        if (hit_draw != BLOCK) {
            return finish_block(s, count, position, hit_draw, hit_rank, saved, state, live, ranks,
                                k);
        }
        s = s * STEP.mul + STEP.add;
        count -= BLOCK;
    }
    state = s;
    live = count;
    return play_scalar(state, live, ranks, k);
}

GRIDPOLY_TARGET_AVX2 uint32_t play_avx2(uint32_t& state, uint32_t& live, uint32_t* ranks,
                                        uint32_t k) {
    constexpr uint32_t LANES = 8;
    constexpr uint32_t VECTORS = 4;
    constexpr uint32_t BLOCK = LANES * VECTORS;
    uint32_t covered = 0;
    const uint32_t* reciprocal = reciprocals_for(live, covered);
    if (reciprocal == nullptr || k > VECTOR_RANKS_LIMIT) return play_scalar(state, live, ranks, k);
    uint32_t s = state;
    uint32_t count = live;
    while (count >= covered) {
        const uint32_t hit = play_one_draw(s, count, ranks, k);
        if (hit != k) {
            state = s;
            live = count;
            return hit;
        }
    }
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i low15 = _mm256_set1_epi32(0x7FFF);
    alignas(32) uint32_t position[BLOCK];
    uint32_t saved[VECTOR_RANKS_LIMIT];
    constexpr Jump STEP = jump_of(2 * BLOCK);
    while (count >= BLOCK) {
        const __m256i start = _mm256_set1_epi32(static_cast<int32_t>(s));
        __m256i pos[VECTORS];
        __m256i reach[VECTORS];
        for (uint32_t v = 0; v < VECTORS; ++v) {
            const uint32_t d0 = v * LANES;
            const auto* fm = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.first_mul + d0);
            const auto* fa = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.first_add + d0);
            const auto* sm = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.second_mul + d0);
            const auto* sa = reinterpret_cast<const __m256i*>(BLOCK_JUMPS.second_add + d0);
            const __m256i first = _mm256_add_epi32(
                _mm256_mullo_epi32(start, _mm256_loadu_si256(fm)), _mm256_loadu_si256(fa));
            const __m256i second = _mm256_add_epi32(
                _mm256_mullo_epi32(start, _mm256_loadu_si256(sm)), _mm256_loadu_si256(sa));
            const __m256i r1 = _mm256_and_si256(_mm256_srli_epi32(first, 16), low15);
            const __m256i r2 = _mm256_and_si256(_mm256_srli_epi32(second, 16), low15);
            const __m256i product = _mm256_madd_epi16(r1, r2);
            const uint32_t top = count - d0;
            const __m256i counts =
                _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(top)), lane);
            const __m256i inverse = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(reciprocal + (top - (LANES - 1)))),
                reverse);
            const __m256i quotient = mul_high_256(product, inverse);
            const __m256i rest = _mm256_sub_epi32(product, _mm256_mullo_epi32(quotient, counts));
            pos[v] = _mm256_min_epu32(rest, _mm256_sub_epi32(rest, counts));
            reach[v] = _mm256_add_epi32(
                pos[v], _mm256_add_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(d0))));
            _mm256_store_si256(reinterpret_cast<__m256i*>(position + d0), pos[v]);
        }
        uint32_t hit_rank = 0;
        uint32_t hit_draw = BLOCK;
        for (uint32_t m = 0; m < k; ++m) {
            const uint32_t r = ranks[m];
            // Positions and reaches stay below 2^31, so signed compares do.
            const __m256i rv = _mm256_set1_epi32(static_cast<int32_t>(r));
            uint64_t below = 0;
            uint64_t above = 0;
            for (uint32_t v = 0; v < VECTORS; ++v) {
                const int lower =
                    _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(rv, reach[v])));
                const int higher =
                    _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(pos[v], rv)));
                below |= uint64_t{static_cast<uint32_t>(lower)} << (v * LANES);
                above |= uint64_t{static_cast<uint32_t>(higher)} << (v * LANES);
            }
            const uint64_t ambiguous = ~(below | above) & ((uint64_t{1} << BLOCK) - 1);
            settle_rank(ranks, saved, m, below, ambiguous, position, BLOCK, hit_draw, hit_rank);
        }
        if (hit_draw != BLOCK) {
            return finish_block(s, count, position, hit_draw, hit_rank, saved, state, live, ranks,
                                k);
        }
        s = s * STEP.mul + STEP.add;
        count -= BLOCK;
    }
    state = s;
    live = count;
    return play_scalar(state, live, ranks, k);
}

#endif  // GRIDPOLY_HAVE_VECTOR_DRAWS

struct Support {
    int32_t avx2;
    int32_t avx512;
};

Support processor_support() {
    Support s{0, 0};
#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS
    __builtin_cpu_init();
    const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
    s.avx2 = popcnt && __builtin_cpu_supports("avx2") != 0 ? 1 : 0;
    s.avx512 = popcnt && __builtin_cpu_supports("avx512f") != 0 &&
                       __builtin_cpu_supports("avx512bw") != 0 &&
                       __builtin_cpu_supports("avx512dq") != 0 &&
                       __builtin_cpu_supports("avx512vl") != 0
                   ? 1
                   : 0;
#endif
    return s;
}

const Support& support() {
    static const Support s = processor_support();
    return s;
}

}  // namespace

int32_t draw_form_supported(DrawForm form) {
    switch (form) {
        case DrawForm::SCALAR:
            return 1;
        case DrawForm::AVX2:
            return support().avx2;
        case DrawForm::AVX512:
            return support().avx512;
    }
    return 0;
}

DrawForm widest_draw_form() {
    if (support().avx512 != 0) return DrawForm::AVX512;
    if (support().avx2 != 0) return DrawForm::AVX2;
    return DrawForm::SCALAR;
}

uint32_t play_point_draws_in(DrawForm form, uint32_t& state, uint32_t& live, uint32_t* ranks,
                             uint32_t k) {
#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS
    if (form == DrawForm::AVX512 && support().avx512 != 0)
        return play_avx512(state, live, ranks, k);
    if (form != DrawForm::SCALAR && support().avx2 != 0) return play_avx2(state, live, ranks, k);
#else
    static_cast<void>(form);
#endif
    return play_scalar(state, live, ranks, k);
}

uint32_t play_point_draws_fastest(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    // Measured (bench/draws_bench): a block pays off once the pool is large
    // against the ranks' windows; below about 256 counts per rank (at most 32
    // ranks counted) most blocks have lanes to follow one by one and the
    // one-draw loop is faster.
    const uint64_t enough = uint64_t{256} * (k < 32 ? k : 32);
    if (live < enough || k > VECTOR_RANKS_LIMIT) {
        return play_point_draws_in(DrawForm::SCALAR, state, live, ranks, k);
    }
    return play_point_draws_in(widest_draw_form(), state, live, ranks, k);
}

}  // namespace gridpoly
