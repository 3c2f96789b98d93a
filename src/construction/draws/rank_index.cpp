#include "construction/draws/rank_index.h"

namespace gridpoly {

void rank_index_fill(RankIndex& index, uint32_t n) {
    std::vector<uint32_t>& tree = index.tree;
    tree.assign(n + 1, 0);
    // Each count passes itself on to the one node that covers it next.
    for (uint32_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const uint32_t parent = i + (i & (0u - i));
        if (parent <= n) tree[parent] += tree[i];
    }
}

uint32_t rank_select(const RankIndex& index, uint32_t rank) {
    const std::vector<uint32_t>& tree = index.tree;
    const auto n = static_cast<uint32_t>(tree.size() - 1);
    uint32_t step = 1;
    while (step * 2 <= n) step *= 2;
    // Descends by halving steps: at is the largest prefix whose count stays
    // within rank.
    uint32_t at = 0;
    for (; step != 0; step /= 2) {
        if (at + step <= n && tree[at + step] <= rank) {
            at += step;
            rank -= tree[at];
        }
    }
    return at;
}

}  // namespace gridpoly
