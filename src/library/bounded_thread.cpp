/*
 * Starts and joins pthreads with an explicit stack size. A failed start only shortens the list, so
 * threads holds just the handles that must be joined.
 */
#include "library/bounded_thread.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <thread>

namespace gridpoly {

int32_t start_bounded_thread(void* (*entry)(void*), void* argument, pthread_t& thread) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return -1;
    int status = pthread_attr_setstacksize(&attributes, THREAD_STACK_BYTES);
    if (status == 0) status = pthread_create(&thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return status == 0 ? 0 : -1;
}

uint32_t batch_thread_count(uint32_t asked, uint32_t count) {
    const uint32_t threads = asked != 0 ? asked : std::thread::hardware_concurrency();
    // The lower clamp covers hardware_concurrency returning 0, and an empty batch still gives 1,
    // so a caller may subtract its own thread.
    return std::min(std::clamp(threads, 1u, 1024u), std::max(count, 1u));
}

void start_bounded_threads(void* (*entry)(void*), void* argument, uint32_t count,
                           std::vector<pthread_t>& threads) {
    try {
        // Reserving first keeps push_back from throwing once a thread runs, which would lose its
        // handle.
        threads.reserve(threads.size() + count);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    for (uint32_t t = 0; t < count; ++t) {
        pthread_t thread{};
        if (start_bounded_thread(entry, argument, thread) != 0) return;
        threads.push_back(thread);
    }
}

void join_threads(std::vector<pthread_t>& threads) {
    for (const pthread_t thread : threads) pthread_join(thread, nullptr);
    threads.clear();
}

}  // namespace gridpoly
