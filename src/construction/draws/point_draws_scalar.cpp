#include "construction/draws/point_draws_scalar.h"

#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// The rule itself, once; BOUNDED checks the floor at each draw, so that the
// plain form (floor 0) pays nothing for it. The loops work on local copies
// of state and count: through the references, which may alias each other and
// the ranks, every draw would go through memory.

// One rank: compared on its own, it stays in a register.
template <bool BOUNDED>
uint32_t play_single_rank(uint32_t floor, uint32_t& state, uint32_t& live, uint32_t* rank_out) {
    uint32_t rank = *rank_out;
    uint32_t hit = 1;
    while (!BOUNDED || live >= floor) {
        const uint32_t i = draw_position(state, live);
        --live;
        if (i == rank) {
            hit = 0;
            break;
        }
        rank -= i < rank ? 1u : 0u;
    }
    *rank_out = rank;
    return hit;
}

template <bool BOUNDED>
uint32_t play_rule(uint32_t floor, uint32_t& state_out, uint32_t& live_out, uint32_t* ranks,
                   uint32_t k) {
    uint32_t state = state_out;
    uint32_t live = live_out;
    uint32_t hit = k;
    if (k == 1) {
        hit = play_single_rank<BOUNDED>(floor, state, live, ranks);
    } else {
        while (hit == k && (!BOUNDED || live >= floor)) {
            const uint32_t i = draw_position(state, live);
            --live;
            for (uint32_t m = 0; m < k; ++m) {
                if (ranks[m] == i) hit = m;
                ranks[m] -= ranks[m] > i ? 1u : 0u;
            }
        }
    }
    state_out = state;
    live_out = live;
    return hit;
}

}  // namespace

uint32_t play_point_draws_scalar(uint32_t floor, uint32_t& state, uint32_t& live, uint32_t* ranks,
                                 uint32_t k) {
    return floor == 0 ? play_rule<false>(0, state, live, ranks, k)
                      : play_rule<true>(floor, state, live, ranks, k);
}

}  // namespace gridpoly
