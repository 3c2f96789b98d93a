#include "construction/draws/point_draws_vector.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "construction/draws/point_draws_lanes.h"

namespace gridpoly {

#ifdef GRIDPOLY_HAVE_VECTOR_DRAWS

namespace lanes {
namespace {

// Grown on demand, never beyond TABLE_LIMIT counts. The reciprocals are the
// same for every thread, so the process keeps one table. A grown table is
// filled before it is published, and a table outgrown stays allocated (a
// thread may still be reading it): with the table at least doubling, the
// outgrown ones together hold fewer counts than the latest. No table is a
// thread_local with a destructor, which the C library would have to register
// per thread, a registration that aborts the process when memory is short.
constexpr uint32_t TABLE_LIMIT = uint32_t{1} << 24;

struct ReciprocalTable {
    uint32_t* value;
    uint32_t counts;                  // value[c] is set for c < counts
    const ReciprocalTable* outgrown;  // kept reachable, never freed
};

std::atomic<const ReciprocalTable*> latest_table{nullptr};
std::mutex growing_table;

// The latest table, grown to hold count live when the memory for it can be
// had (by this thread or, meanwhile, another); else the table as it was.
const ReciprocalTable* grow_table(uint32_t live) {
    const std::lock_guard<std::mutex> hold(growing_table);
    const ReciprocalTable* t = latest_table.load(std::memory_order_relaxed);
    const uint32_t have = t == nullptr ? 0 : t->counts;
    if (live < have || have >= TABLE_LIMIT) return t;  // grown meanwhile
    uint64_t want = uint64_t{live} + 1;
    if (want < 2 * uint64_t{have}) want = 2 * uint64_t{have};
    if (want > TABLE_LIMIT) want = TABLE_LIMIT;
    const auto n = static_cast<uint32_t>(want);
    std::unique_ptr<uint32_t[]> value(new (std::nothrow) uint32_t[n]);
    std::unique_ptr<ReciprocalTable> grown(new (std::nothrow) ReciprocalTable);
    if (!value || !grown) return t;
    uint32_t c = 1;
    value[0] = 0;
    if (have != 0) {
        std::memcpy(value.get(), t->value, sizeof(uint32_t) * have);
        c = have;
    }
    for (; c < n; ++c) value[c] = 0xFFFFFFFFu / c;
    *grown = ReciprocalTable{value.release(), n, t};
    latest_table.store(grown.get(), std::memory_order_release);
    return grown.release();
}

}  // namespace

const uint32_t* reciprocals_for(uint32_t live, uint32_t& covered) {
    const ReciprocalTable* t = latest_table.load(std::memory_order_acquire);
    if (t == nullptr || (live >= t->counts && t->counts < TABLE_LIMIT)) t = grow_table(live);
    covered = t == nullptr ? 0 : t->counts;
    return t == nullptr ? nullptr : t->value;
}

uint32_t finish_block(uint32_t state, uint32_t count, const uint32_t* position, uint32_t hit_draw,
                      uint32_t hit_rank, const uint32_t* saved, uint32_t& state_out, uint32_t& live,
                      uint32_t* ranks, uint32_t k) {
    std::memcpy(ranks, saved, sizeof(uint32_t) * k);
    for (uint32_t d = 0; d <= hit_draw; ++d) {
        const uint32_t i = position[d];
        for (uint32_t m = 0; m < k; ++m) ranks[m] -= ranks[m] > i ? 1u : 0u;
    }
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
        const uint32_t now =
            r - static_cast<uint32_t>(__builtin_popcountll(below & earlier)) - resolved_below;
        if (position[d] == now) return d;
        if (position[d] < now) ++resolved_below;
    }
    decrement = static_cast<uint32_t>(__builtin_popcountll(below)) + resolved_below;
    return block;
}

}  // namespace lanes

namespace {

struct Support {
    int32_t avx2;
    int32_t avx512;
};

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
