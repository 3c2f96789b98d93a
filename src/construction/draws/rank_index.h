#pragma once

#include <cstdint>
#include <vector>

namespace gridpoly {

// The live entries among positions 0 .. n-1, as counts in a Fenwick tree
// (1-based: tree[i] counts the positions i - lowbit(i) .. i - 1), so that a
// live position's place among the live ones is a prefix count. The insertion
// keeps one over the pending points in their original order: a position's
// rank is then its index in a freshly filled point pool.
struct RankIndex {
    std::vector<uint32_t> tree;  // n + 1 counts; tree[0] unused
};

// Makes positions 0 .. n-1 all live. Allocates n + 1 counts.
void rank_index_fill(RankIndex& index, uint32_t n);

// The number of live positions below position j (j <= n).
inline uint32_t ranks_below(const RankIndex& index, uint32_t j) {
    uint32_t sum = 0;
    for (uint32_t i = j; i > 0; i -= i & (0u - i)) sum += index.tree[i];
    return sum;
}

// Takes live position j out.
inline void rank_remove(RankIndex& index, uint32_t j) {
    const auto n = static_cast<uint32_t>(index.tree.size() - 1);
    for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) --index.tree[i];
}

// Puts position j, taken out before, back.
inline void rank_restore(RankIndex& index, uint32_t j) {
    const auto n = static_cast<uint32_t>(index.tree.size() - 1);
    for (uint32_t i = j + 1; i <= n; i += i & (0u - i)) ++index.tree[i];
}

// The live position with exactly rank live positions below it (rank below the
// live count).
uint32_t rank_select(const RankIndex& index, uint32_t rank);

}  // namespace gridpoly
