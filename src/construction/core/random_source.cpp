#include "construction/core/random_source.h"

#include <memory>
#include <new>
#include <type_traits>

#include "construction/core/cancel_flag.h"

namespace gridpoly {

namespace {

// One state per thread, so that builds on several threads do not share it.
thread_local uint32_t rng_state = 1;
// No destructor, which the C library would have to register per thread.
static_assert(std::is_trivially_destructible_v<decltype(rng_state)>);

}  // namespace

void rng_seed(uint32_t seed) { rng_state = seed; }

uint32_t rng_get_state() { return rng_state; }

void rng_set_state(uint32_t state) { rng_state = state; }

int32_t rng_next() { return static_cast<int32_t>(rng_step(rng_state)); }

void rng_skip(uint64_t steps) {
    // x -> m x + a composed with itself: (m, a) -> (m * m, m * a + a), all mod 2^32.
    uint32_t multiplier = RNG_MULTIPLIER;
    uint32_t increment = RNG_INCREMENT;
    uint32_t state = rng_state;
    while (steps != 0) {
        if ((steps & 1u) != 0) state = state * multiplier + increment;
        increment = multiplier * increment + increment;
        multiplier *= multiplier;
        steps >>= 1;
    }
    rng_state = state;
}

void pool_fill(uint32_t* values, uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) values[k] = k;
}

uint32_t pool_draw(uint32_t* values, uint32_t& count) {
    const uint32_t n = count;
    const uint32_t i = draw_position(rng_state, n);
    const uint32_t result = values[i];
    for (uint32_t k = i; k + 1 < n; ++k) values[k] = values[k + 1];
    count = n - 1;
    return result;
}

namespace {

// The cells taken so far, as a treap keyed by cell number with subtree sizes,
// so that "the i-th cell not yet taken" is one descent. Node 0 is the empty
// tree. Priorities come from a fixed hash of the node number, never from the
// generator, whose sequence belongs to the output.
struct TakenNode {
    uint32_t cell;
    uint32_t priority;
    uint32_t left;
    uint32_t right;
    uint32_t size;
};

uint32_t node_priority(uint32_t node) {
    uint32_t h = node * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

void update_size(TakenNode* nodes, uint32_t t) {
    nodes[t].size = nodes[nodes[t].left].size + nodes[nodes[t].right].size + 1;
}

// Splits tree t into the cells below cell (into left) and the others (right).
void split(TakenNode* nodes, uint32_t t, uint32_t cell, uint32_t& left, uint32_t& right) {
    if (t == 0) {
        left = right = 0;
        return;
    }
    if (nodes[t].cell < cell) {
        split(nodes, nodes[t].right, cell, nodes[t].right, right);
        left = t;
    } else {
        split(nodes, nodes[t].left, cell, left, nodes[t].left);
        right = t;
    }
    update_size(nodes, t);
}

void insert_node(TakenNode* nodes, uint32_t& t, uint32_t node) {
    if (t == 0) {
        t = node;
        return;
    }
    if (nodes[node].priority > nodes[t].priority) {
        split(nodes, t, nodes[node].cell, nodes[node].left, nodes[node].right);
        update_size(nodes, node);
        t = node;
        return;
    }
    if (nodes[node].cell < nodes[t].cell) {
        insert_node(nodes, nodes[t].left, node);
    } else {
        insert_node(nodes, nodes[t].right, node);
    }
    update_size(nodes, t);
}

// The position-th cell (from 0, in increasing cell order) not in tree t.
uint32_t untaken_cell(const TakenNode* nodes, uint32_t t, uint32_t position) {
    uint32_t taken_below = 0;  // taken cells below every cell still in question
    while (t != 0) {
        const uint32_t left_size = nodes[nodes[t].left].size;
        const uint32_t free_below = nodes[t].cell - (taken_below + left_size);
        if (position < free_below) {
            t = nodes[t].left;
        } else {
            taken_below += left_size + 1;
            t = nodes[t].right;
        }
    }
    return position + taken_below;
}

// Up to this many points the taken cells are kept as a sorted array instead:
// a walk along it and a short move cost less than the treap's descents.
constexpr uint32_t SORTED_TAKEN_MAX = 256;

int32_t random_points_sorted(Point* points, uint32_t count, uint32_t cells, uint32_t xmax,
                             const std::atomic<bool>* cancel) {
    uint32_t taken[SORTED_TAKEN_MAX];
    uint32_t live = cells;
    uint32_t state = rng_state;
    for (uint32_t drawn = 0; drawn < count; ++drawn) {
        if ((drawn & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return -2;
        // The position-th cell not taken: each taken cell at or below it moves it on.
        uint32_t cell = draw_position(state, live);
        uint32_t at = 0;
        while (at < drawn && taken[at] <= cell) {
            ++cell;
            ++at;
        }
        for (uint32_t k = drawn; k > at; --k) taken[k] = taken[k - 1];
        taken[at] = cell;
        --live;
        const uint32_t k = count - 1 - drawn;
        points[k].x = static_cast<int32_t>(cell % xmax);
        points[k].y = static_cast<int32_t>(cell / xmax);
    }
    rng_state = state;
    return 0;
}

}  // namespace

int32_t random_points(Point* points, int32_t nedges, int32_t xmax, int32_t ymax,
                      const std::atomic<bool>* cancel) {
    if (nedges <= 0) return 0;
    const uint32_t cells = static_cast<uint32_t>(xmax) * static_cast<uint32_t>(ymax);
    const auto count = static_cast<uint32_t>(nedges);
    if (count <= SORTED_TAKEN_MAX) {
        return random_points_sorted(points, count, cells, static_cast<uint32_t>(xmax), cancel);
    }
    std::unique_ptr<TakenNode[]> nodes(new (std::nothrow) TakenNode[count + 1]);
    if (!nodes) return -1;
    nodes[0] = TakenNode{0, 0, 0, 0, 0};
    uint32_t root = 0;
    uint32_t live = cells;
    for (uint32_t drawn = 0; drawn < count; ++drawn) {
        if ((drawn & CANCEL_CHECK_MASK) == 0 && cancel_requested(cancel)) return -2;
        const uint32_t cell = untaken_cell(nodes.get(), root, draw_position(rng_state, live));
        --live;
        const uint32_t node = drawn + 1;
        nodes[node] = TakenNode{cell, node_priority(node), 0, 0, 1};
        insert_node(nodes.get(), root, node);
        const uint32_t k = count - 1 - drawn;
        points[k].x = static_cast<int32_t>(cell % static_cast<uint32_t>(xmax));
        points[k].y = static_cast<int32_t>(cell / static_cast<uint32_t>(xmax));
    }
    return 0;
}

}  // namespace gridpoly
