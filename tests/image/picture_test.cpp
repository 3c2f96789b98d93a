// The picture drawn a band of rows at a time against the whole raster drawn
// at once: the same cells for any band height, and the same file.

#include "image/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "image/picture_for_testing.h"
#include "image/raster.h"
#include "image/tiff_writer.h"
#include "support/capture.h"

namespace gridpoly {
namespace {

using Bytes = std::vector<uint8_t>;

// What the picture path draws: an outline in array order, its vertices and
// the points left over.
struct Scene {
    int32_t xmax;
    int32_t ymax;
    std::vector<Point> polygon;
    std::vector<Point> pending;
};

Bytes whole_raster(const Scene& s) {
    Bytes raster(static_cast<size_t>(s.xmax) * static_cast<size_t>(s.ymax));
    const auto n = static_cast<uint32_t>(s.polygon.size());
    const auto m = static_cast<uint32_t>(s.pending.size());
    raster_clear(raster.data(), s.xmax, s.ymax);
    draw_outline(n, s.polygon.data(), raster.data(), s.xmax, s.ymax);
    mark_points(n, s.polygon.data(), raster.data(), s.xmax, s.ymax);
    if (m != 0) mark_points(m, s.pending.data(), raster.data(), s.xmax, s.ymax);
    return raster;
}

// The raster put together from bands of band_rows rows, each drawn into a
// buffer of its own height with guard bytes around it; false in guard_ok when
// any band wrote outside its rows.
Bytes banded_raster(const Scene& s, int32_t band_rows, bool& guard_ok) {
    constexpr size_t GUARD = 64;
    constexpr uint8_t GUARD_VALUE = 0x5A;
    const auto n = static_cast<uint32_t>(s.polygon.size());
    const auto m = static_cast<uint32_t>(s.pending.size());
    const size_t row = static_cast<size_t>(s.xmax);
    Bytes raster;
    guard_ok = true;
    for (int32_t first = 0; first < s.ymax; first += band_rows) {
        const int32_t rows = std::min(band_rows, s.ymax - first);
        Bytes band(row * static_cast<size_t>(rows) + 2 * GUARD, GUARD_VALUE);
        uint8_t* cells = band.data() + GUARD;
        raster_clear(cells, s.xmax, rows);
        draw_outline_rows(n, s.polygon.data(), cells, s.xmax, first, rows);
        mark_points_rows(n, s.polygon.data(), cells, s.xmax, first, rows);
        if (m != 0) mark_points_rows(m, s.pending.data(), cells, s.xmax, first, rows);
        for (size_t i = 0; i < GUARD; ++i) {
            guard_ok =
                guard_ok && band[i] == GUARD_VALUE && band[band.size() - 1 - i] == GUARD_VALUE;
        }
        raster.insert(raster.end(), cells, cells + row * static_cast<size_t>(rows));
    }
    return raster;
}

struct Lcg {
    uint32_t state;
    uint32_t next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint32_t>((uint64_t{state >> 8} * bound) >> 24);
    }
};

// Any points at all, repeats and long edges across the grid included: the
// renderer takes every array, not only simple polygons.
Scene random_scene(int32_t xmax, int32_t ymax, uint32_t seed) {
    Lcg rng{seed};
    Scene s{xmax, ymax, {}, {}};
    const uint32_t count = rng.next(24);
    const auto w = static_cast<uint32_t>(xmax);
    const auto h = static_cast<uint32_t>(ymax);
    for (uint32_t i = 0; i < count; ++i) {
        Point p{static_cast<int32_t>(rng.next(w)), static_cast<int32_t>(rng.next(h))};
        switch (rng.next(4)) {  // pull some points to the border, for the longest edges
            case 0:
                p.x = rng.next(2) != 0 ? xmax - 1 : 0;
                break;
            case 1:
                p.y = rng.next(2) != 0 ? ymax - 1 : 0;
                break;
            default:
                break;
        }
        s.polygon.push_back(p);
    }
    const uint32_t pending = rng.next(3) == 0 ? rng.next(6) : 0;
    for (uint32_t i = 0; i < pending; ++i) {
        s.pending.push_back({static_cast<int32_t>(rng.next(w)), static_cast<int32_t>(rng.next(h))});
    }
    return s;
}

// Built polygons as write_image gets them: the construction's array order,
// the points left over after a nonconvergence.
Scene built_scene(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    const Polygon built = build_polygon(seed, nedges, xmax, ymax);
    Scene s{xmax, ymax, {}, built.leftover};
    for (size_t i = 0; i < built.vertices.size(); ++i) s.polygon.push_back(array_vertex(built, i));
    return s;
}

std::vector<int32_t> band_heights(int32_t ymax) {
    std::vector<int32_t> heights = {1, 2, 3, 5, 7, ymax - 1, ymax, ymax + 3};
    heights.erase(std::remove_if(heights.begin(), heights.end(), [](int32_t h) { return h < 1; }),
                  heights.end());
    return heights;
}

void expect_bands_match(const Scene& s, const std::string& name) {
    const Bytes whole = whole_raster(s);
    for (int32_t rows : band_heights(s.ymax)) {
        bool guard_ok = false;
        const Bytes banded = banded_raster(s, std::min(rows, s.ymax), guard_ok);
        EXPECT_TRUE(guard_ok) << name << ", bands of " << rows;
        ASSERT_EQ(banded.size(), whole.size());
        const auto diff = std::mismatch(whole.begin(), whole.end(), banded.begin());
        if (diff.first != whole.end()) {
            const auto at = static_cast<size_t>(diff.first - whole.begin());
            ADD_FAILURE() << name << ", bands of " << rows << ": cell ("
                          << at % static_cast<size_t>(s.xmax) << ", "
                          << at / static_cast<size_t>(s.xmax) << ") is " << int{banded[at]}
                          << ", whole raster " << int{whole[at]};
            return;
        }
    }
}

const Point GRIDS[] = {{2, 2},     {3, 2},     {2, 3},     {5, 5},     {7, 4},    {4, 31},
                       {33, 17},   {64, 64},   {100, 9},   {9, 100},   {257, 3},  {3, 257},
                       {65535, 2}, {65536, 2}, {65535, 5}, {65536, 4}, {2, 1000}, {1000, 2}};

TEST(BandedRaster, RandomArraysGiveTheWholeRastersCellsForEveryBandHeight) {
    for (const Point& grid : GRIDS) {
        // Fewer arrays on the largest grids, whose edges run through many bands anyway.
        const uint32_t seeds = grid.x * grid.y > 100000 ? 12 : 60;
        for (uint32_t seed = 1; seed <= seeds; ++seed) {
            const Scene s =
                random_scene(grid.x, grid.y, seed * 7919u + static_cast<uint32_t>(grid.x));
            expect_bands_match(s, std::to_string(grid.x) + " x " + std::to_string(grid.y) +
                                      " seed " + std::to_string(seed));
            if (HasFatalFailure()) return;
        }
    }
}

// Outlines of 0, 1 and 2 vertices, and single long edges of every slope
// class across many bands: the band edges fall inside the runs of equal rows.
TEST(BandedRaster, DegenerateOutlinesAndLongEdgesAcrossBands) {
    const std::vector<Scene> scenes = {
        {5, 5, {}, {}},
        {5, 5, {{2, 3}}, {}},
        {5, 5, {{0, 0}, {4, 3}}, {{2, 2}}},
        {65536, 7, {{0, 0}, {65535, 6}}, {}},
        {65536, 7, {{0, 6}, {65535, 0}}, {}},
        {65536, 7, {{65535, 6}, {0, 0}, {40000, 6}}, {}},
        {7, 65536, {{0, 0}, {6, 65535}, {6, 0}}, {}},
        {1000, 999, {{0, 0}, {999, 998}, {0, 998}, {999, 0}}, {{500, 500}}},
        {1000, 1000, {{0, 0}, {999, 999}, {999, 0}, {0, 999}}, {}},
        {997, 13, {{3, 12}, {996, 1}, {500, 12}, {0, 0}, {996, 12}}, {{1, 1}, {2, 2}}},
    };
    for (size_t i = 0; i < scenes.size(); ++i) {
        expect_bands_match(scenes[i], "scene " + std::to_string(i));
    }
}

TEST(BandedRaster, BuiltPolygonsGiveTheWholeRastersCells) {
    struct Grid {
        int32_t nedges;
        int32_t xmax;
        int32_t ymax;
    };
    // 6 x 6 with 30 edges does not converge for many seeds: points left over.
    const Grid grids[] = {{3, 2, 2},     {4, 2, 2},      {30, 6, 6},    {40, 33, 17},
                          {200, 64, 64}, {60, 65536, 3}, {60, 3, 4000}, {99, 256, 256}};
    for (const Grid& g : grids) {
        for (uint32_t seed = 0; seed < 25; ++seed) {
            const Scene s = built_scene(seed * 2654435761u, g.nedges, g.xmax, g.ymax);
            expect_bands_match(s, std::to_string(g.xmax) + " x " + std::to_string(g.ymax) +
                                      " seed " + std::to_string(seed));
            if (HasFatalFailure()) return;
        }
    }
}

std::string tiff_of(const Bytes& raster, int32_t xmax, int32_t ymax) {
    testing::Capture capture = testing::capture_open();
    write_tiff(raster.data(), xmax, ymax, capture.stream);
    return testing::capture_close(capture);
}

std::string picture_of(const Scene& s, int32_t band_rows) {
    testing::Capture capture = testing::capture_open();
    const auto n = static_cast<uint32_t>(s.polygon.size());
    const auto m = static_cast<uint32_t>(s.pending.size());
    const bool written = band_rows == 0
                             ? write_picture(n, s.polygon.data(), m, s.pending.data(), s.xmax,
                                             s.ymax, capture.stream)
                             : write_picture_in_bands(n, s.polygon.data(), m, s.pending.data(),
                                                      s.xmax, s.ymax, band_rows, capture.stream);
    EXPECT_TRUE(written);
    return testing::capture_close(capture);
}

// The file, not only the cells: header, pixels across band and buffer
// boundaries, directory. 1500 x 1200 passes the 4 MiB output buffer.
TEST(WritePicture, SameFileAsTheWholeRasterForAnyBandHeight) {
    const Scene scenes[] = {
        built_scene(2024, 6, 7, 5),   built_scene(1100000020, 30, 6, 6), built_scene(1, 3, 2, 2),
        built_scene(5, 80, 65536, 3), built_scene(9, 500, 1500, 1200),
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(std::to_string(s.xmax) + " x " + std::to_string(s.ymax));
        const std::string expected = tiff_of(whole_raster(s), s.xmax, s.ymax);
        ASSERT_EQ(expected.size(), tiff_file_size(s.xmax, s.ymax));
        for (int32_t rows : {0, 1, 2, 3, 5, 7, 100}) {
            EXPECT_TRUE(picture_of(s, rows) == expected) << "bands of " << rows;
        }
    }
}

// write_image is that file for built polygons, complete or not.
TEST(WritePicture, WriteImageIsTheWholeRastersFile) {
    for (uint32_t seed : {0u, 1100000020u, 77u}) {
        const Polygon built = build_polygon(seed, 30, 6, 6);
        const Scene s = built_scene(seed, 30, 6, 6);
        testing::Capture capture = testing::capture_open();
        EXPECT_EQ(write_image(built, capture.stream), 0);
        EXPECT_TRUE(testing::capture_close(capture) == tiff_of(whole_raster(s), 6, 6)) << seed;
    }
}

// A band is never taller than the picture, so the picture path never holds
// more than the whole raster did.
TEST(WritePicture, BandsStayWithinThePicture) {
    struct Case {
        uint32_t vertices;
        uint32_t pending;
        int32_t xmax;
        int32_t ymax;
    };
    const Case cases[] = {{3, 0, 2, 2},          {99, 0, 256, 256},          {100, 0, 8192, 8192},
                          {3, 0, 1073741823, 1}, {1000000, 5, 32768, 32767}, {4, 0, 1, 100000},
                          {1000, 1000, 2, 1000}, {3, 0, 65536, 16383}};
    for (const Case& c : cases) {
        const int32_t rows = picture_band_rows(c.vertices, c.pending, c.xmax, c.ymax);
        EXPECT_GE(rows, 1) << c.xmax << " x " << c.ymax;
        EXPECT_LE(rows, c.ymax) << c.xmax << " x " << c.ymax;
    }
}

}  // namespace
}  // namespace gridpoly
