#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "construction/mesh/delaunay_build.h"
#include "support/mesh_check.h"

namespace gridpoly::testing {

// A row of the seeded sweeps over grids: seeds constructions on xmax by ymax
// with up to most_nedges points each.
struct GridRow {
    const char* name;
    int32_t xmax, ymax;
    int32_t most_nedges;
    uint32_t seeds;
};

// Builds the first triangulation of every seed of every row (seeds first,
// first + 2654435761, ..., each with 3 to most_nedges points drawn from the
// seed, at most the grid's cells) and gives it to check(shape, seed, nedges),
// under a trace that names the row, the seed and the count. Stops at the
// first fatal failure. A seed whose points lie on one line builds no mesh; a
// row where no more than half of the seeds build one fails, so that a sweep
// cannot pass by checking nothing. Returns how many meshes were checked.
template <typename Check>
uint32_t for_each_seeded_mesh(std::span<const GridRow> rows, uint32_t first, Check check) {
    uint32_t checked = 0;
    for (const GridRow& row : rows) {
        uint32_t built = 0;
        for (uint32_t k = 0; k < row.seeds; ++k) {
            const uint32_t seed = first + k * 2654435761u;
            const int64_t cells = int64_t{row.xmax} * row.ymax;
            const auto nedges = static_cast<int32_t>(
                std::min<int64_t>(cells, 3 + seed % static_cast<uint32_t>(row.most_nedges - 2)));
            SCOPED_TRACE(std::string(row.name) + " seed " + std::to_string(seed) + " nedges " +
                         std::to_string(nedges));
            PolygonMesh shape;
            if (!polygon_mesh_for(seed, nedges, row.xmax, row.ymax, shape)) continue;
            ++built;
            ++checked;
            check(shape, seed, nedges);
            if (::testing::Test::HasFatalFailure()) return checked;
        }
        EXPECT_GT(built, row.seeds / 2) << row.name << ": too few seeds built a mesh";
    }
    return checked;
}

}  // namespace gridpoly::testing
