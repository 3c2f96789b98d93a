// Batches: each polygon depends on its seed alone and each build runs wholly
// on one thread (the generator state is per thread), so the builds can be
// dealt out to threads in any way and still give the serial result.

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "library/bounded_thread.h"
#include "library/build_scratch.h"

namespace gridpoly {

namespace {

// Seeds are handed out in runs of at most this many: few enough taken at a
// time that the threads finish together, enough that they seldom meet on the
// counter or on neighbouring results.
constexpr uint32_t MAX_SEEDS_PER_TAKE = 64;

// A small batch of large polygons is dealt out in shorter runs, about eight
// per thread, so that every thread gets a share of it.
uint32_t seeds_per_take(uint32_t count, uint32_t threads) {
    return std::clamp(count / (threads * 8u), 1u, MAX_SEEDS_PER_TAKE);
}

// What the threads of one batch share.
struct BatchWork {
    const BatchRequest* request;
    uint32_t take;
    std::atomic<uint32_t>* next;
    Polygon* results;
};

// Builds runs of take seeds from next until none are left.
void build_runs(const BatchRequest& request, uint32_t take, std::atomic<uint32_t>& next,
                Polygon* results) {
    // One thread's builds share their working memory.
    BuildScratch scratch;
    for (;;) {
        const uint32_t begin = next.fetch_add(take, std::memory_order_relaxed);
        if (begin >= request.count) return;
        const uint32_t end = std::min(request.count - begin, take) + begin;
        for (uint32_t k = begin; k < end; ++k) {
            // Unsigned arithmetic: the seeds wrap around modulo 2^32.
            const uint32_t seed = request.first_seed + k;
            const int32_t nedges =
                request.default_nedges_per_seed ? default_nedges(seed) : request.nedges;
            results[k] = build_polygon_reusing(
                BuildRequest{seed, nedges, request.grid, nullptr, request.cancel}, scratch);
        }
    }
}

void* build_runs_on_thread(void* argument) {
    const BatchWork& work = *static_cast<const BatchWork*>(argument);
    build_runs(*work.request, work.take, *work.next, work.results);
    return nullptr;
}

}  // namespace

std::vector<Polygon> build_batch(const BatchRequest& request) {
    std::vector<Polygon> results;
    try {
        results.resize(request.count);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
    std::atomic<uint32_t> next{0};
    std::vector<pthread_t> helpers;
    const uint32_t threads = batch_thread_count(request.threads, request.count);
    const uint32_t take = seeds_per_take(request.count, threads);
    BatchWork work{&request, take, &next, results.data()};
    start_bounded_threads(build_runs_on_thread, &work, threads - 1, helpers);
    build_runs(request, take, next, results.data());
    join_threads(helpers);
    return results;
}

}  // namespace gridpoly
