#pragma once

#include <cstdint>

namespace gridpoly {

// The rule every form of the point draws keeps, played one draw at a time:
// each draw takes a position below the live count, the rank it falls on is
// hit, and every rank above it moves down one place. The plain form is this
// rule alone; the vector forms play it for the draws their lanes do not
// cover.
//
// Plays draws against ranks[0..k-1] (as play_point_draws) while live is at
// least floor; floor 0 plays until a hit. Returns the rank hit, or k when
// live fell below floor first; state, live and the ranks are left where the
// last draw left them.
uint32_t play_point_draws_scalar(uint32_t floor, uint32_t& state, uint32_t& live, uint32_t* ranks,
                                 uint32_t k);

}  // namespace gridpoly
