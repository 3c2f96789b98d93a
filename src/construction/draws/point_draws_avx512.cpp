#include <cstdint>

#include "construction/draws/point_draws_lanes.h"
#include "construction/draws/point_draws_scalar.h"
#include "construction/draws/point_draws_vector.h"

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

namespace gridpoly::lanes {
namespace {

#define GRIDPOLY_AVX512_LANES static GRIDPOLY_TARGET_AVX512 __attribute__((always_inline)) inline

// The block body's operations in sixteen 32-bit lanes of AVX-512.
struct Avx512Lanes {
    using Vector = __m512i;
    static constexpr uint32_t LANES = 16;

    GRIDPOLY_AVX512_LANES Vector broadcast(uint32_t x) {
        return _mm512_set1_epi32(static_cast<int32_t>(x));
    }
    GRIDPOLY_AVX512_LANES Vector lane_index() {
        return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    GRIDPOLY_AVX512_LANES Vector load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    // p[LANES - 1], ..., p[0].
    GRIDPOLY_AVX512_LANES Vector load_reversed(const uint32_t* p) {
        const __m512i reverse =
            _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        return _mm512_permutexvar_epi32(reverse, load(p));
    }
    // p aligned to 64 bytes.
    GRIDPOLY_AVX512_LANES void store(uint32_t* p, Vector v) { _mm512_store_si512(p, v); }
    GRIDPOLY_AVX512_LANES Vector add(Vector a, Vector b) { return _mm512_add_epi32(a, b); }
    GRIDPOLY_AVX512_LANES Vector sub(Vector a, Vector b) { return _mm512_sub_epi32(a, b); }
    GRIDPOLY_AVX512_LANES Vector mul_low(Vector a, Vector b) { return _mm512_mullo_epi32(a, b); }
    GRIDPOLY_AVX512_LANES Vector mul_high(Vector a, Vector b) {
        const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(a, b), 32);
        const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
        return _mm512_mask_blend_epi32(0xAAAA, even, odd);
    }
    // The product of the values (rng_output) the generator states a and b
    // yield: 15-bit values, so one 16-bit multiply-add.
    GRIDPOLY_AVX512_LANES Vector multiply_outputs(Vector a, Vector b) {
        const __m512i low15 = _mm512_set1_epi32(0x7FFF);
        const __m512i r1 = _mm512_and_si512(_mm512_srli_epi32(a, 16), low15);
        const __m512i r2 = _mm512_and_si512(_mm512_srli_epi32(b, 16), low15);
        return _mm512_madd_epi16(r1, r2);
    }
    GRIDPOLY_AVX512_LANES Vector min(Vector a, Vector b) { return _mm512_min_epu32(a, b); }
    // One bit per lane where a is below b.
    GRIDPOLY_AVX512_LANES uint64_t less(Vector a, Vector b) {
        return uint64_t{_mm512_cmplt_epu32_mask(a, b)};
    }
    // A rank's window, [r - d, r] for draw d: the lanes at or below r that
    // are not certainly below it (side: the lanes whose position is at most
    // r).
    GRIDPOLY_AVX512_LANES uint64_t side(Vector position, Vector r) {
        return uint64_t{_mm512_cmple_epu32_mask(position, r)};
    }
    GRIDPOLY_AVX512_LANES uint64_t window(uint64_t below, uint64_t at_or_below) {
        return at_or_below ^ below;
    }
};

#undef GRIDPOLY_AVX512_LANES

}  // namespace
}  // namespace gridpoly::lanes

#define GRIDPOLY_BLOCK_TARGET GRIDPOLY_TARGET_AVX512
#include "construction/draws/point_draws_block.h"

namespace gridpoly {

GRIDPOLY_TARGET_AVX512 uint32_t play_point_draws_avx512(uint32_t& state, uint32_t& live,
                                                        uint32_t* ranks, uint32_t k) {
    return lanes::play_in_blocks<lanes::Avx512Lanes>(state, live, ranks, k);
}

}  // namespace gridpoly

#else

namespace gridpoly {

uint32_t play_point_draws_avx512(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_scalar(0, state, live, ranks, k);
}

}  // namespace gridpoly

#endif
