#include <cstdint>

#include "construction/draws/point_draws_lanes.h"
#include "construction/draws/point_draws_scalar.h"
#include "construction/draws/point_draws_vector.h"

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

namespace gridpoly::lanes {
namespace {

#define GRIDPOLY_AVX2_LANES static GRIDPOLY_TARGET_AVX2 __attribute__((always_inline)) inline

// The block body's operations in eight 32-bit lanes of AVX2.
struct Avx2Lanes {
    using Vector = __m256i;
    static constexpr uint32_t LANES = 8;

    GRIDPOLY_AVX2_LANES Vector broadcast(uint32_t x) {
        return _mm256_set1_epi32(static_cast<int32_t>(x));
    }
    GRIDPOLY_AVX2_LANES Vector lane_index() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    GRIDPOLY_AVX2_LANES Vector load(const uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    // p[LANES - 1], ..., p[0].
    GRIDPOLY_AVX2_LANES Vector load_reversed(const uint32_t* p) {
        return _mm256_permutevar8x32_epi32(load(p), _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    // p aligned to 32 bytes.
    GRIDPOLY_AVX2_LANES void store(uint32_t* p, Vector v) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    }
    GRIDPOLY_AVX2_LANES Vector add(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
    GRIDPOLY_AVX2_LANES Vector sub(Vector a, Vector b) { return _mm256_sub_epi32(a, b); }
    GRIDPOLY_AVX2_LANES Vector mul_low(Vector a, Vector b) { return _mm256_mullo_epi32(a, b); }
    GRIDPOLY_AVX2_LANES Vector mul_high(Vector a, Vector b) {
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(a, b), 32);
        const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
        return _mm256_blend_epi32(even, odd, 0xAA);
    }
    // The product of the values (rng_output) the generator states a and b
    // yield: 15-bit values, so one 16-bit multiply-add.
    GRIDPOLY_AVX2_LANES Vector multiply_outputs(Vector a, Vector b) {
        const __m256i low15 = _mm256_set1_epi32(0x7FFF);
        const __m256i r1 = _mm256_and_si256(_mm256_srli_epi32(a, 16), low15);
        const __m256i r2 = _mm256_and_si256(_mm256_srli_epi32(b, 16), low15);
        return _mm256_madd_epi16(r1, r2);
    }
    GRIDPOLY_AVX2_LANES Vector min(Vector a, Vector b) { return _mm256_min_epu32(a, b); }
    // One bit per lane where a is below b; both below 2^31, so a signed
    // compare does.
    GRIDPOLY_AVX2_LANES uint64_t less(Vector a, Vector b) { return greater(b, a); }
    // A rank's window, [r - d, r] for draw d: the lanes neither certainly
    // below r nor above it (side: the lanes whose position is above r).
    GRIDPOLY_AVX2_LANES uint64_t side(Vector position, Vector r) { return greater(position, r); }
    GRIDPOLY_AVX2_LANES uint64_t window(uint64_t below, uint64_t above) { return ~(below | above); }
    GRIDPOLY_AVX2_LANES uint64_t greater(Vector a, Vector b) {
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(a, b)));
        return uint64_t{static_cast<uint32_t>(mask)};
    }
};

#undef GRIDPOLY_AVX2_LANES

}  // namespace
}  // namespace gridpoly::lanes

#define GRIDPOLY_BLOCK_TARGET GRIDPOLY_TARGET_AVX2
#include "construction/draws/point_draws_block.h"

namespace gridpoly {

GRIDPOLY_TARGET_AVX2 uint32_t play_point_draws_avx2(uint32_t& state, uint32_t& live,
                                                    uint32_t* ranks, uint32_t k) {
    return lanes::play_in_blocks<lanes::Avx2Lanes>(state, live, ranks, k);
}

}  // namespace gridpoly

#else

namespace gridpoly {

uint32_t play_point_draws_avx2(uint32_t& state, uint32_t& live, uint32_t* ranks, uint32_t k) {
    return play_point_draws_scalar(0, state, live, ranks, k);
}

}  // namespace gridpoly

#endif
