#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gridpoly {

// The live entries among positions 0 .. n-1, as one bit each, with the live
// counts of blocks of RANK_BLOCK_BITS positions in a Fenwick tree (1-based:
// tree[i] counts the blocks i - lowbit(i) .. i - 1), so that a live
// position's place among the live ones is a prefix count. The insertion
// keeps one over the pending points in their original order: a position's
// rank is then its index in a freshly filled point pool. A block's bits are
// one cache line and the tree has one count per block (8 KiB at a million
// points), so a query reads the tree from cache and one line of bits.
constexpr uint32_t RANK_BLOCK_WORDS = 8;
constexpr uint32_t RANK_BLOCK_BITS = 64 * RANK_BLOCK_WORDS;

struct RankIndex {
    std::vector<uint64_t> bits;  // bit j % 64 of word j / 64: position j is live; whole blocks
    std::vector<uint32_t> tree;  // block count + 1 counts; tree[0] unused
};

// The set bits of word. Built for a processor without the instruction, the
// builtin calls a library routine; this form inlines instead.
inline uint32_t count_bits(uint64_t word) {
#ifdef __POPCNT__
    return static_cast<uint32_t>(__builtin_popcountll(word));
#else
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((word * 0x0101010101010101u) >> 56);
#endif
}

// Makes positions 0 .. n-1 all live.
void rank_index_fill(RankIndex& index, uint32_t n);

// Makes the first live of positions 0 .. capacity-1 live and the others not
// (live <= capacity), so that later positions can be put in.
void rank_index_fill_first(RankIndex& index, uint32_t capacity, uint32_t live);

// Whether position j is live.
inline bool rank_is_live(const RankIndex& index, uint32_t j) {
    return (index.bits[j / 64] >> (j % 64) & 1) != 0;
}

// The number of live positions below position j (j <= n).
inline uint32_t ranks_below(const RankIndex& index, uint32_t j) {
    const uint32_t block = j / RANK_BLOCK_BITS;
    uint32_t sum = 0;
    for (uint32_t i = block; i > 0; i -= i & (0u - i)) sum += index.tree[i];
    const uint32_t word = j / 64;
    for (uint32_t w = block * RANK_BLOCK_WORDS; w < word; ++w) {
        sum += count_bits(index.bits[w]);
    }
    const uint32_t bit = j % 64;
    if (bit != 0) {
        sum += count_bits(index.bits[word] & ((uint64_t{1} << bit) - 1));
    }
    return sum;
}

// Takes live position j out.
inline void rank_remove(RankIndex& index, uint32_t j) {
    index.bits[j / 64] &= ~(uint64_t{1} << (j % 64));
    const auto blocks = static_cast<uint32_t>(index.tree.size() - 1);
    for (uint32_t i = j / RANK_BLOCK_BITS + 1; i <= blocks; i += i & (0u - i)) --index.tree[i];
}

// Puts position j, taken out before or never live, back.
inline void rank_restore(RankIndex& index, uint32_t j) {
    index.bits[j / 64] |= uint64_t{1} << (j % 64);
    const auto blocks = static_cast<uint32_t>(index.tree.size() - 1);
    for (uint32_t i = j / RANK_BLOCK_BITS + 1; i <= blocks; i += i & (0u - i)) ++index.tree[i];
}

// The live position with exactly rank live positions below it (rank below the
// live count).
uint32_t rank_select(const RankIndex& index, uint32_t rank);

}  // namespace gridpoly
