#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gridpoly {

// The stack of each thread that a batch starts. The construction has no
// recursion: its deepest call chain, with the picture writer's 48 KiB buffer,
// uses about 57 KiB of stack whatever the polygon (measured from 3 to 10^6
// vertices; about 150 KiB under AddressSanitizer). The default, the stack
// limit of 8 MiB, is reserved per thread and would count 16 times against an
// address-space limit on 16 threads.
constexpr size_t THREAD_STACK_BYTES = size_t{1} << 20;

// Starts entry(argument) on a thread with a stack of THREAD_STACK_BYTES.
// Returns 0 and sets thread, to be joined with pthread_join, or -1 when no
// thread could be started.
[[nodiscard]] int32_t start_bounded_thread(void* (*entry)(void*), void* argument,
                                           pthread_t& thread);

// The threads a batch of count builds runs on when asked for asked (0: one
// per hardware thread): 1 to 1024, and never more than there are builds.
[[nodiscard]] uint32_t batch_thread_count(uint32_t asked, uint32_t count);

// Starts up to count threads running entry(argument), as start_bounded_thread
// does, and appends them to threads; fewer when no more can be had (the ones
// running and the caller then share the work). Never throws.
void start_bounded_threads(void* (*entry)(void*), void* argument, uint32_t count,
                           std::vector<pthread_t>& threads);

// Joins every thread of threads and empties it.
void join_threads(std::vector<pthread_t>& threads);

}  // namespace gridpoly
