#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "construction/setup/construction_setup.h"
#include "construction/core/point.h"
#include "construction/reference/point_insertion.h"
#include "construction/core/random_source.h"
#include "image/raster.h"

namespace gridpoly::testing {

// One run's construction and picture, rebuilt by calling the parts directly in
// the order a run makes its calls, so that a test can compare the tool's image
// with the polygon and the pending points that it must show.
struct RunPicture {
    int32_t xmax = 0;
    int32_t ymax = 0;
    std::vector<Point> polygon;  // the vertex_count live vertices
    std::vector<Point> pending;  // the remaining points, empty after a complete run
    std::vector<uint8_t> raster;
};

// nedges 0 takes the default that the first generator value gives, as a run
// without -n does.
inline RunPicture build_run_picture(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    RunPicture run;
    run.xmax = xmax;
    run.ymax = ymax;
    rng_seed(seed);
    const int32_t default_nedges = rng_next() % 97 + 3;
    ConstructionRun construction;
    if (set_up_construction(seed, nedges != 0 ? nedges : default_nedges, xmax, ymax,
                            construction) != SetupStatus::READY) {
        return run;
    }
    uint32_t& vertex_count = construction.vertex_count;
    uint32_t& remaining = construction.remaining;
    if (insert_all_points(construction.edge_pool.data(), construction.edge_count, remaining,
                          construction.points.data(), vertex_count,
                          construction.polygon.data()) == InsertionResult::OUT_OF_MEMORY) {
        return run;
    }
    run.polygon.assign(construction.polygon.begin(), construction.polygon.begin() + vertex_count);
    run.pending.assign(construction.points.begin(), construction.points.begin() + remaining);

    run.raster.resize(static_cast<size_t>(xmax) * static_cast<size_t>(ymax));
    raster_clear(run.raster.data(), xmax, ymax);
    draw_outline(vertex_count, run.polygon.data(), run.raster.data(), xmax, ymax);
    mark_points(vertex_count, run.polygon.data(), run.raster.data(), xmax, ymax);
    mark_points(remaining, run.pending.data(), run.raster.data(), xmax, ymax);
    return run;
}

// The cells of a TIFF file as the tool writes it (pixels from offset 8, three
// equal bytes each); false when the length or a pixel does not fit that form.
inline bool pixels_of(const std::string& file, int32_t xmax, int32_t ymax,
                      std::vector<uint8_t>& cells) {
    const size_t count = static_cast<size_t>(xmax) * static_cast<size_t>(ymax);
    if (file.size() != 3 * count + 206) return false;
    cells.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const auto r = static_cast<uint8_t>(file[8 + 3 * i]);
        if (static_cast<uint8_t>(file[9 + 3 * i]) != r ||
            static_cast<uint8_t>(file[10 + 3 * i]) != r) {
            return false;
        }
        cells[i] = r;
    }
    return true;
}

}  // namespace gridpoly::testing
