#pragma once

#include <cstdint>
#include <cstdio>

namespace gridpoly {

// Exit statuses of a run.
constexpr int EXIT_COMPLETE = 0;        // a complete polygon was written
constexpr int EXIT_FAILURE_AT_RUN = 1;  // nonconvergence, one line, write error, no memory
constexpr int EXIT_USAGE = 2;           // an illegal option, a missing value, a value out of range

// One whole program run: argv[0..argc-1] as main receives them, seed the clock
// reading that the random source starts from unless -r names another;
// out_is_terminal tells whether out is a terminal, which is refused a TIFF
// picture that was not asked for with -f tiff; err_is_terminal whether err is
// one, which is shown a progress line while a single large polygon is built
// (erased before anything else is written). Writes the polygons to out and
// the messages to err, flushes out and returns the exit status. Nothing goes
// to out after a usage error. A batch (-c, or -k), and a single build shown
// with progress, run on threads of their own, all ended when this returns.
int run_program(int argc, char** argv, uint32_t seed, std::FILE* out, std::FILE* err,
                bool out_is_terminal = false, bool err_is_terminal = false);

// Keeps the allocator to a few arenas for the threads of a batch, of polygons
// or of shapes, so that under an address-space limit the threads' reservations
// do not run out before the memory does. Called before the batch's first
// thread starts; later calls change nothing.
void limit_allocator_arenas();

}  // namespace gridpoly
