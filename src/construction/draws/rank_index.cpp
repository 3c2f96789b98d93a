#include "construction/draws/rank_index.h"

#include <algorithm>
#include <cstddef>

namespace gridpoly {
namespace {

// The place of the set bit of word with exactly rank set bits below it (rank
// below the word's popcount): halves, quarters and bytes by their counts,
// then the byte's bits one by one.
uint32_t select_in_word(uint64_t word, uint32_t rank) {
    uint32_t at = 0;
    for (uint32_t width = 32; width >= 8; width /= 2) {
        const uint64_t low = word & ((uint64_t{1} << width) - 1);
        const uint32_t count = count_bits(low);
        if (rank >= count) {
            rank -= count;
            word >>= width;
            at += width;
        } else {
            word = low;
        }
    }
    for (; rank != 0; --rank) word &= word - 1;
    return at + static_cast<uint32_t>(__builtin_ctzll(word));
}

}  // namespace

void rank_index_fill(RankIndex& index, uint32_t n) { rank_index_fill_first(index, n, n); }

void rank_index_fill_first(RankIndex& index, uint32_t capacity, uint32_t live) {
    const uint32_t blocks = (capacity + RANK_BLOCK_BITS - 1) / RANK_BLOCK_BITS;
    index.bits.assign(size_t{blocks} * RANK_BLOCK_WORDS, 0);
    for (uint32_t w = 0; w < live / 64; ++w) index.bits[w] = ~uint64_t{0};
    if (live % 64 != 0) index.bits[live / 64] = (uint64_t{1} << (live % 64)) - 1;
    std::vector<uint32_t>& tree = index.tree;
    tree.assign(size_t{blocks} + 1, 0);
    // Each block's count passes itself on to the one node that covers it next.
    for (uint32_t i = 1; i <= blocks; ++i) {
        const uint32_t start = (i - 1) * RANK_BLOCK_BITS;
        tree[i] += live <= start ? 0 : std::min(live - start, RANK_BLOCK_BITS);
        const uint32_t parent = i + (i & (0u - i));
        if (parent <= blocks) tree[parent] += tree[i];
    }
}

uint32_t rank_select(const RankIndex& index, uint32_t rank) {
    const std::vector<uint32_t>& tree = index.tree;
    const auto blocks = static_cast<uint32_t>(tree.size() - 1);
    uint32_t step = 1;
    while (step * 2 <= blocks) step *= 2;
    // Descends by halving steps: block is the largest count of blocks whose
    // live positions stay within rank.
    uint32_t block = 0;
    for (; step != 0; step /= 2) {
        if (block + step <= blocks && tree[block + step] <= rank) {
            block += step;
            rank -= tree[block];
        }
    }
    uint32_t w = block * RANK_BLOCK_WORDS;
    for (;; ++w) {
        const uint32_t count = count_bits(index.bits[w]);
        if (rank < count) break;
        rank -= count;
    }
    return 64 * w + select_in_word(index.bits[w], rank);
}

}  // namespace gridpoly
