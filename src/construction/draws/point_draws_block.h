// The block body of the AVX2 and AVX512 forms of the point draws, written
// once over a lane-traits type L: L::Vector holds L::LANES counts or
// positions, and L's operations (always inlined) are those of one
// instruction set; L::side and L::window find a rank's window of lanes in
// whichever way its compares make cheapest. Each form's source includes this header once, after
// defining GRIDPOLY_BLOCK_TARGET as its target attribute, so that the body is
// compiled for that instruction set alone; the functions have internal
// linkage, so the forms' copies never meet.
//
// The method is described in point_draws_vector.h.

#ifndef GRIDPOLY_BLOCK_TARGET
#error "define GRIDPOLY_BLOCK_TARGET before including point_draws_block.h"
#endif

#include <cstdint>

#include "construction/draws/point_draws_lanes.h"
#include "construction/draws/point_draws_scalar.h"
#include "construction/draws/point_draws_vector.h"

namespace gridpoly::lanes {
namespace {

// The positions of draws d0 .. d0 + LANES - 1 of the block that starts at
// state start with count live.
template <class L>
GRIDPOLY_BLOCK_TARGET __attribute__((always_inline)) inline typename L::Vector block_positions(
    typename L::Vector start, uint32_t count, uint32_t d0, const uint32_t* reciprocal) {
    using Vector = typename L::Vector;
    const Vector first = L::add(L::mul_low(start, L::load(BLOCK_JUMPS.first_mul + d0)),
                                L::load(BLOCK_JUMPS.first_add + d0));
    const Vector second = L::add(L::mul_low(start, L::load(BLOCK_JUMPS.second_mul + d0)),
                                 L::load(BLOCK_JUMPS.second_add + d0));
    const Vector product = L::multiply_outputs(first, second);  // below 2^30
    const uint32_t top = count - d0;                            // this vector's first count
    const Vector counts = L::sub(L::broadcast(top), L::lane_index());
    const Vector inverse = L::load_reversed(reciprocal + (top - (L::LANES - 1)));
    const Vector quotient = L::mul_high(product, inverse);
    const Vector rest = L::sub(product, L::mul_low(quotient, counts));  // [0, 2 count)
    return L::min(rest, L::sub(rest, counts));
}

// The form itself: the draws above the reciprocal table one at a time, then
// blocks of VECTORS x LANES draws while a whole block fits, then the rest one
// at a time.
template <class L>
GRIDPOLY_BLOCK_TARGET __attribute__((always_inline)) inline uint32_t play_in_blocks(uint32_t& state,
                                                                                    uint32_t& live,
                                                                                    uint32_t* ranks,
                                                                                    uint32_t k) {
    using Vector = typename L::Vector;
    constexpr uint32_t VECTORS = 4;
    constexpr uint32_t BLOCK = L::LANES * VECTORS;
    constexpr uint64_t BLOCK_LANES = BLOCK == 64 ? ~uint64_t{0} : (uint64_t{1} << BLOCK) - 1;
    uint32_t covered = 0;
    const uint32_t* reciprocal = reciprocals_for(live, covered);
    if (reciprocal == nullptr || k > VECTOR_RANKS_LIMIT) {
        return play_point_draws_scalar(0, state, live, ranks, k);
    }
    uint32_t s = state;
    uint32_t count = live;
    const uint32_t early = play_point_draws_scalar(covered, s, count, ranks, k);
    if (early != k) {
        state = s;
        live = count;
        return early;
    }
    alignas(64) uint32_t position[BLOCK];
    uint32_t saved[VECTOR_RANKS_LIMIT];
    constexpr Jump STEP = jump_of(2 * BLOCK);
    while (count >= BLOCK) {
        const Vector start = L::broadcast(s);
        Vector pos[VECTORS];
        Vector reach[VECTORS];  // position + draw index: below r means certainly below
        for (uint32_t v = 0; v < VECTORS; ++v) {
            const uint32_t d0 = v * L::LANES;
            pos[v] = block_positions<L>(start, count, d0, reciprocal);
            reach[v] = L::add(pos[v], L::add(L::lane_index(), L::broadcast(d0)));
            L::store(position + d0, pos[v]);
        }
        uint32_t hit_rank = 0;
        uint32_t hit_draw = BLOCK;
        for (uint32_t m = 0; m < k; ++m) {
            const Vector r = L::broadcast(ranks[m]);
            uint64_t below = 0;
            uint64_t side = 0;
            for (uint32_t v = 0; v < VECTORS; ++v) {
                below |= L::less(reach[v], r) << (v * L::LANES);
                side |= L::side(pos[v], r) << (v * L::LANES);
            }
            settle_rank(ranks, saved, m, below, L::window(below, side) & BLOCK_LANES, position,
                        BLOCK, hit_draw, hit_rank);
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
    return play_point_draws_scalar(0, state, live, ranks, k);
}

}  // namespace
}  // namespace gridpoly::lanes

#undef GRIDPOLY_BLOCK_TARGET
