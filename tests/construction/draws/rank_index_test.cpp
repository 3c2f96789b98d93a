#include "construction/draws/rank_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "construction/core/random_source.h"

namespace gridpoly {
namespace {

// Random removals and restorations, each followed by every query checked
// against a plain array of flags.
TEST(RankIndex, AgreesWithAnArrayOfFlags) {
    for (const uint32_t n : {1u, 2u, 3u, 7u, 8u, 9u, 64u, 100u, 1000u}) {
        SCOPED_TRACE("n " + std::to_string(n));
        RankIndex index;
        rank_index_fill(index, n);
        std::vector<uint8_t> live(n, 1);
        uint32_t mix = n;
        for (uint32_t op = 0; op < 3 * n; ++op) {
            const uint32_t j = rng_step(mix) % n;
            if (live[j] != 0) {
                rank_remove(index, j);
                live[j] = 0;
            } else if (rng_step(mix) % 2 == 0) {
                rank_restore(index, j);
                live[j] = 1;
            }
            uint32_t below = 0;
            for (uint32_t k = 0; k <= n; ++k) {
                ASSERT_EQ(ranks_below(index, k), below) << "position " << k;
                if (k == n) break;
                if (live[k] == 0) continue;
                ASSERT_EQ(rank_select(index, below), k) << "rank " << below;
                ++below;
            }
        }
    }
}

// A fresh index: the rank of a position is the position itself.
TEST(RankIndex, FreshIndexRanksArePositions) {
    RankIndex index;
    rank_index_fill(index, 37);
    for (uint32_t j = 0; j < 37; ++j) {
        EXPECT_EQ(ranks_below(index, j), j);
        EXPECT_EQ(rank_select(index, j), j);
    }
    rank_index_fill(index, 0);
    EXPECT_EQ(ranks_below(index, 0), 0u);
}

// Only the first positions live, at and beside the blocks' edges; then the
// others put in one by one, as places at the end of a pool are taken.
TEST(RankIndex, FirstPositionsLiveThenTheRestPutIn) {
    const std::pair<uint32_t, uint32_t> sizes[] = {{10, 0},     {64, 63},    {512, 1},
                                                   {1025, 512}, {1025, 513}, {3000, 1100}};
    for (const auto& [capacity, first] : sizes) {
        SCOPED_TRACE("capacity " + std::to_string(capacity) + " live " + std::to_string(first));
        RankIndex index;
        rank_index_fill_first(index, capacity, first);
        for (uint32_t j = 0; j < capacity; ++j) {
            ASSERT_EQ(rank_is_live(index, j), j < first);
            ASSERT_EQ(ranks_below(index, j), std::min(j, first));
        }
        for (uint32_t j = first; j < capacity; ++j) rank_restore(index, j);
        for (uint32_t j = 0; j < capacity; ++j) ASSERT_EQ(rank_select(index, j), j);
    }
}

// Across the blocks of bits: sizes at and beside their edges, many removals
// and restorations, each followed by queries at random positions and at the
// blocks' edges, checked against prefix counts of a plain array of flags.
TEST(RankIndex, AgreesAcrossBlocks) {
    for (const uint32_t n : {511u, 512u, 513u, 1024u, 1025u, 4097u, 20000u}) {
        SCOPED_TRACE("n " + std::to_string(n));
        RankIndex index;
        rank_index_fill(index, n);
        std::vector<uint8_t> live(n, 1);
        uint32_t mix = n;
        for (uint32_t op = 0; op < 2 * n; ++op) {
            const uint32_t j = rng_step(mix) * 32768u + rng_step(mix);
            const uint32_t at = j % n;
            if (live[at] != 0) {
                rank_remove(index, at);
                live[at] = 0;
            } else if (op % 3 == 0) {
                rank_restore(index, at);
                live[at] = 1;
            }
            if (op % 64 != 0 && op + 1 != 2 * n) continue;
            std::vector<uint32_t> below(n + 1, 0);
            std::vector<uint32_t> position;
            for (uint32_t k = 0; k < n; ++k) {
                below[k + 1] = below[k] + live[k];
                if (live[k] != 0) position.push_back(k);
            }
            for (uint32_t k = 0; k <= n; ++k) {
                const bool edge = k % 64 <= 1 || k % 64 == 63 || k == n;
                if (!edge && rng_step(mix) % 16 != 0) continue;
                ASSERT_EQ(ranks_below(index, k), below[k]) << "position " << k;
            }
            for (uint32_t r = 0; r < position.size(); ++r) {
                ASSERT_EQ(rank_select(index, r), position[r]) << "rank " << r;
            }
        }
    }
}

}  // namespace
}  // namespace gridpoly
