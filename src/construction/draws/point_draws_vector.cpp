/*
 * Backs the block forms of the point draws with a table of reciprocals, the slow paths for ranks a
 * block cannot settle by a popcount alone, and the processor test for choosing a form. A block
 * form first asks for the table and learns how many counts it covers, then plays whole blocks.
 * Within a block, resolve_rank follows the doubtful draws of one rank; once some rank is hit,
 * finish_block rebuilds ranks, state and live count as of that draw. The table belongs to the
 * calling thread, so growing it needs no lock.
 */
#include "construction/draws/point_draws_vector.h"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <new>

#include "construction/draws/point_draws_lanes.h"

namespace gridpoly {

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

namespace lanes {
namespace {

// Grown on demand, never beyond TABLE_LIMIT counts; one per thread, as the
// generator is.
constexpr uint32_t TABLE_LIMIT = uint32_t{1} << 24;

// Trivially destructible: glibc registers a thread_local's destructor with
// memory of its own on the thread's first use, and ends the process when
// that fails under a memory limit. A key frees the table instead when its
// thread ends.
struct ReciprocalTable {
    uint32_t* value = nullptr;
    uint32_t counts = 0;  // value[c] is set for c < counts
};

thread_local ReciprocalTable reciprocal_table;

void free_table(void* value) { delete[] static_cast<uint32_t*>(value); }

// The key is made once for the process, while each thread stores its own table under it. Threads
// that never stored a table hold null there, for which pthreads skips the destructor.
pthread_key_t table_key() {
    static const pthread_key_t key = [] {
        pthread_key_t made{};
        pthread_key_create(&made, free_table);
        return made;
    }();
    return key;
}

}  // namespace

const uint32_t* reciprocals_for(uint32_t live, uint32_t& covered) {
    ReciprocalTable& t = reciprocal_table;
    if (live >= t.counts && t.counts < TABLE_LIMIT) {
        // Computed in 64 bits so that the largest live cannot wrap to 0. At least doubling keeps
        // regrowth rare: with 1000 counts held, live 1500 asks for 2000 entries, not 1501.
        uint64_t want = uint64_t{live} + 1;
        if (want < 2 * uint64_t{t.counts}) want = 2 * uint64_t{t.counts};
        if (want > TABLE_LIMIT) want = TABLE_LIMIT;
        const auto n = static_cast<uint32_t>(want);
        std::unique_ptr<uint32_t[]> grown(new (std::nothrow) uint32_t[n]);
        if (grown) {
            uint32_t c = 0;
            if (t.counts != 0) {
                std::memcpy(grown.get(), t.value, sizeof(uint32_t) * t.counts);
                c = t.counts;
            } else {
                // Count 0 has no reciprocal; the entry is a filler that keeps the division below
                // from starting at zero.
                grown[0] = 0;
                c = 1;
            }
            for (; c < n; ++c) grown[c] = 0xFFFFFFFFu / c;
            delete[] t.value;
            t.value = grown.release();
            t.counts = n;
            // Must follow every growth: the array stored before has just been deleted, and the key
            // would free it again at thread end.
            pthread_setspecific(table_key(), t.value);
        }
    }
    // After a failed allocation or at the limit this can be at or below live; the caller then
    // draws singly until its count is under covered.
    covered = t.counts;
    return t.value;
}

uint32_t draw_down_to(uint32_t floor, uint32_t& state, uint32_t& count, uint32_t* ranks,
                      uint32_t k) {
    uint32_t s = state;
    uint32_t c = count;
    uint32_t hit = k;
    while (hit == k && c >= floor) {
        const uint32_t i = draw_position(s, c);
        --c;
        for (uint32_t m = 0; m < k; ++m) {
            if (ranks[m] == i) hit = m;
            ranks[m] -= ranks[m] > i ? 1u : 0u;
        }
    }
    state = s;
    count = c;
    return hit;
}

uint32_t finish_block(uint32_t state, uint32_t count, const uint32_t* position, uint32_t hit_draw,
                      uint32_t hit_rank, const uint32_t* saved, uint32_t& state_out, uint32_t& live,
                      uint32_t* ranks, uint32_t k) {
    // The ranks may already have moved over the whole block, past the hit, so they restart from
    // their saved values.
    std::memcpy(ranks, saved, sizeof(uint32_t) * k);
    // Includes the hit draw itself: ranks above it still move down, while the hit rank equals the
    // position and stays.
    for (uint32_t d = 0; d <= hit_draw; ++d) {
        const uint32_t i = position[d];
        for (uint32_t m = 0; m < k; ++m) ranks[m] -= ranks[m] > i ? 1u : 0u;
    }
    // The second output's jump spans 2 * hit_draw + 2 steps, two for each draw played, so the
    // draws computed beyond the hit leave no mark on the state.
    state_out = state * BLOCK_JUMPS.second_mul[hit_draw] + BLOCK_JUMPS.second_add[hit_draw];
    live = count - hit_draw - 1;
    return hit_rank;
}

__attribute__((target("popcnt"))) uint32_t resolve_rank(uint32_t r, uint64_t below,
                                                        uint64_t ambiguous,
                                                        const uint32_t* position, uint32_t block,
                                                        uint32_t& decrement) {
    uint32_t resolved_below = 0;
    while (ambiguous != 0) {
        const auto d = static_cast<uint32_t>(__builtin_ctzll(ambiguous));
        ambiguous &= ambiguous - 1;
        const uint64_t earlier = (uint64_t{1} << d) - 1;
        // The rank as it stands just before draw d. With r = 10, draws 0 and 1 certainly below and
        // draw 3 at position 8, it is 10 - 2 - 0 = 8, a hit. Taking the lanes in ascending order
        // is what makes resolved_below complete here.
        const uint32_t now =
            r - static_cast<uint32_t>(__builtin_popcountll(below & earlier)) - resolved_below;
        if (position[d] == now) return d;
        if (position[d] < now) ++resolved_below;
    }
    // Left unwritten on a hit, since finish_block then recomputes the ranks.
    decrement = static_cast<uint32_t>(__builtin_popcountll(below)) + resolved_below;
    return block;
}

}  // namespace lanes

namespace {

struct Support {
    int32_t avx2;
    int32_t avx512;
};

// The features tested must match those named in the GRIDPOLY_TARGET attributes, popcnt included; a
// feature added there needs its test here, or a form could run on a processor lacking it.
Support processor_support() {
    __builtin_cpu_init();
    const bool popcnt = __builtin_cpu_supports("popcnt") != 0;
    Support s{0, 0};
    s.avx2 = popcnt && __builtin_cpu_supports("avx2") != 0 ? 1 : 0;
    s.avx512 = popcnt && __builtin_cpu_supports("avx512f") != 0 &&
                       __builtin_cpu_supports("avx512bw") != 0 &&
                       __builtin_cpu_supports("avx512dq") != 0 &&
                       __builtin_cpu_supports("avx512vl") != 0
                   ? 1
                   : 0;
    return s;
}

const Support& support() {
    static const Support s = processor_support();
    return s;
}

}  // namespace

int32_t processor_runs_avx2_draws() { return support().avx2; }
int32_t processor_runs_avx512_draws() { return support().avx512; }

#else  // no vector forms in this build

int32_t processor_runs_avx2_draws() { return 0; }
int32_t processor_runs_avx512_draws() { return 0; }

#endif

}  // namespace gridpoly
