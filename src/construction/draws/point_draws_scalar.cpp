#include "construction/draws/point_draws_scalar.h"

#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// One rank: compared on its own, it stays in a register.
uint32_t play_single_rank(uint32_t floor, uint32_t& state, uint32_t& live, uint32_t* rank_out) {
    uint32_t rank = *rank_out;
    uint32_t hit = 1;
    while (live >= floor) {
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

}  // namespace

// The loops work on local copies of state and count: through the references,
// which may alias each other and the ranks, every draw would go through
// memory.
uint32_t play_point_draws_scalar(uint32_t floor, uint32_t& state_out, uint32_t& live_out,
                                 uint32_t* ranks, uint32_t k) {
    uint32_t state = state_out;
    uint32_t live = live_out;
    uint32_t hit = k;
    if (k == 1) {
        hit = play_single_rank(floor, state, live, ranks);
    } else {
        while (hit == k && live >= floor) {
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

}  // namespace gridpoly
