#pragma once

// The hooks of the point draws for tests, benchmarks and fuzzers: the forms
// chosen by hand, and a trace of a run's draws played again without its
// geometry.

#include <cstdint>
#include <vector>

#include "construction/draws/point_draws.h"

namespace gridpoly {

// The forms of play_point_draws, narrowest first: the plain one, always
// compiled and the reference the others are compared with, and the vector
// ones beside it, which give the very same results. AVX2 and AVX512 play
// blocks of 32 and 64 draws in 8 and 16 lanes (point_draws_vector.h); they
// are compiled for any x86-64 and chosen when the program runs.
enum class DrawForm : uint8_t { SCALAR, SSE2, AVX2, AVX512 };

// Whether this build and processor can play in form; checked once per process.
bool draw_form_available(DrawForm form);

// The widest available form: the one a thread plays in until told otherwise.
DrawForm widest_draw_form();

// Chooses the form of play_point_draws on this thread; an unavailable form
// falls back to the widest available one below it. Unless forced, a call
// still plays in the form draw_form_for gives; forced, every call plays in
// the chosen form, whatever its size (so that small runs reach the vector
// forms too).
void select_draw_form(DrawForm form, bool forced = false);
DrawForm selected_draw_form();

// The form play_point_draws plays a call of live and k in when selected is
// chosen: a block of vector lanes pays off only when the pool is large
// against the ranks' windows (measured: live at least 256 x min(k, 32)) and
// the ranks fit its saved copy (k at most 256); otherwise SSE2.
DrawForm draw_form_for(DrawForm selected, uint32_t live, uint32_t k);

// play_point_draws in form (or the widest available one below it), from a
// generator state the caller carries: state advances by two steps per draw,
// the thread's generator is not touched.
uint32_t play_point_draws_in(DrawForm form, uint32_t& state, uint32_t& live, uint32_t* ranks,
                             uint32_t k);

// A trace of the draws no exact method can skip, one record per candidate
// edge: the edge pool's live count before the edge draw, the pending count,
// the size k of the accepted set and the k ranks of its members.
void append_draw_record(std::vector<uint32_t>& trace, uint32_t pool_live, uint32_t pending,
                        const std::vector<uint32_t>& accepted_ranks);

// The floor of a run: performs from the current generator state only the
// draws recorded in trace (the edge draws, the point draws of edges with a
// nonempty accepted set, a jump-ahead for the others), with no geometry.
// Leaves the generator where the traced run left it; returns a checksum of
// the drawn positions.
uint64_t replay_draws(const std::vector<uint32_t>& trace);

}  // namespace gridpoly
