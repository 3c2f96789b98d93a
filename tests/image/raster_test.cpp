#include "image/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace gridpoly {
namespace {

// A small raster with guard bytes on both sides, so that a write outside the
// xmax * ymax cells shows up.
struct TestRaster {
    static constexpr size_t GUARD = 16;
    static constexpr uint8_t GUARD_VALUE = 0xA5;
    int32_t xmax;
    int32_t ymax;
    std::vector<uint8_t> bytes;

    TestRaster(int32_t w, int32_t h)
        : xmax(w), ymax(h), bytes(static_cast<size_t>(w * h) + 2 * GUARD, GUARD_VALUE) {
        raster_clear(cells(), xmax, ymax);
    }
    uint8_t* cells() { return bytes.data() + GUARD; }
    uint8_t at(int32_t x, int32_t y) const {
        return bytes[GUARD + static_cast<size_t>(y * xmax + x)];
    }
    bool guards_intact() const {
        for (size_t i = 0; i < GUARD; ++i) {
            if (bytes[i] != GUARD_VALUE || bytes[bytes.size() - 1 - i] != GUARD_VALUE) {
                return false;
            }
        }
        return true;
    }
    // The cells that hold value, in row-major order.
    std::vector<Point> cells_with(uint8_t value) const {
        std::vector<Point> found;
        for (int32_t y = 0; y < ymax; ++y) {
            for (int32_t x = 0; x < xmax; ++x) {
                if (at(x, y) == value) found.push_back({x, y});
            }
        }
        return found;
    }
    // Every cell is background or value.
    bool only(uint8_t value) const {
        for (int32_t y = 0; y < ymax; ++y) {
            for (int32_t x = 0; x < xmax; ++x) {
                if (at(x, y) != PIXEL_BACKGROUND && at(x, y) != value) return false;
            }
        }
        return true;
    }
};

std::vector<Point> row_major(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return points;
}

std::string describe(const std::vector<Point>& points) {
    std::string text;
    for (const Point& p : points) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "(%d,%d) ", p.x, p.y);
        text += cell;
    }
    return text;
}

TEST(RasterClear, ZeroesEveryCellAndNothingElse) {
    TestRaster r(7, 5);
    std::fill(r.cells(), r.cells() + 35, uint8_t{0x33});
    raster_clear(r.cells(), r.xmax, r.ymax);
    EXPECT_EQ(r.cells_with(PIXEL_BACKGROUND).size(), 35u);
    EXPECT_TRUE(r.guards_intact());
}

struct SegmentCase {
    Point p;
    Point q;
    std::vector<Point> cells;
};

// Each segment drawn from p to q sets exactly these cells. The offset from p is
// truncated toward zero, so the two directions of one segment can differ.
const SegmentCase SEGMENT_CASES[] = {
    {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
    {{3, 1}, {0, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 1}}},
    {{1, 1}, {5, 3}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}},
    {{5, 3}, {1, 1}, {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}}},
    {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
    {{1, 3}, {0, 0}, {{0, 0}, {1, 1}, {1, 2}, {1, 3}}},
    {{0, 0}, {2, 2}, {{0, 0}, {1, 1}, {2, 2}}},
    {{2, 2}, {0, 0}, {{0, 0}, {1, 1}, {2, 2}}},
    // Anti-diagonal at 45 degrees: steps along y.
    {{4, 0}, {0, 4}, {{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}}},
    // Negative slope, wider than tall, both directions.
    {{0, 3}, {6, 1}, {{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 2}, {6, 1}}},
    {{6, 1}, {0, 3}, {{0, 3}, {1, 2}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 1}}},
    // Horizontal and vertical, each either way.
    {{2, 4}, {6, 4}, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
    {{6, 4}, {2, 4}, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
    {{7, 1}, {7, 4}, {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
    {{7, 4}, {7, 1}, {{7, 1}, {7, 2}, {7, 3}, {7, 4}}},
    // Neighbours, and the same point twice: one cell.
    {{3, 3}, {4, 3}, {{3, 3}, {4, 3}}},
    {{3, 3}, {3, 3}, {{3, 3}}},
    // The raster's corners.
    {{0, 5}, {7, 0}, {{0, 5}, {1, 5}, {2, 4}, {3, 3}, {4, 3}, {5, 2}, {6, 1}, {7, 0}}},
    {{7, 0}, {0, 5}, {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 2}, {5, 1}, {6, 0}, {7, 0}}},
};

TEST(DrawSegment, SetsExactlyTheListedCells) {
    for (const SegmentCase& c : SEGMENT_CASES) {
        SCOPED_TRACE("from, to: " + describe({c.p, c.q}));
        TestRaster r(8, 6);
        draw_segment(c.p, c.q, r.cells(), r.xmax, r.ymax);
        EXPECT_TRUE(r.only(PIXEL_OUTLINE));
        EXPECT_EQ(describe(r.cells_with(PIXEL_OUTLINE)), describe(row_major(c.cells)));
        EXPECT_TRUE(r.guards_intact());
    }
}

// Long segments across a wide grid: one cell per step of the longer extent,
// both ends set, every cell inside the bounding box.
TEST(DrawSegment, OneCellPerStepWithinTheBoundingBox) {
    const Point ends[] = {{0, 0}, {999, 2}, {3, 2}, {998, 0}, {500, 1}, {0, 2}, {999, 0}};
    for (const Point& p : ends) {
        for (const Point& q : ends) {
            SCOPED_TRACE(describe({p, q}));
            TestRaster r(1000, 3);
            draw_segment(p, q, r.cells(), r.xmax, r.ymax);
            const std::vector<Point> set = r.cells_with(PIXEL_OUTLINE);
            const int32_t steps = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y)) + 1;
            EXPECT_EQ(set.size(), static_cast<size_t>(steps));
            EXPECT_EQ(r.at(p.x, p.y), PIXEL_OUTLINE);
            EXPECT_EQ(r.at(q.x, q.y), PIXEL_OUTLINE);
            for (const Point& c : set) {
                EXPECT_GE(c.x, std::min(p.x, q.x));
                EXPECT_LE(c.x, std::max(p.x, q.x));
                EXPECT_GE(c.y, std::min(p.y, q.y));
                EXPECT_LE(c.y, std::max(p.y, q.y));
            }
            EXPECT_TRUE(r.guards_intact());
        }
    }
}

TEST(DrawOutline, TwoVerticesDrawTheEdgeBothWays) {
    const Point polygon[] = {{0, 0}, {3, 1}};
    TestRaster r(4, 2);
    draw_outline(2, polygon, r.cells(), r.xmax, r.ymax);
    EXPECT_EQ(describe(r.cells_with(PIXEL_OUTLINE)),
              describe({{0, 0}, {1, 0}, {2, 0}, {1, 1}, {2, 1}, {3, 1}}));
    // The other array order covers the same union.
    const Point reversed[] = {{3, 1}, {0, 0}};
    TestRaster s(4, 2);
    draw_outline(2, reversed, s.cells(), s.xmax, s.ymax);
    EXPECT_EQ(s.bytes, r.bytes);
}

// Each edge is anchored at its first vertex in array order, the closing edge
// at the last vertex: (3, 1) to (0, 0) gives (1, 1), (2, 1), not (1, 0), (2, 0).
TEST(DrawOutline, EdgesAreAnchoredInArrayOrder) {
    const Point polygon[] = {{0, 0}, {2, 4}, {3, 1}};
    TestRaster r(4, 5);
    draw_outline(3, polygon, r.cells(), r.xmax, r.ymax);
    EXPECT_TRUE(r.only(PIXEL_OUTLINE));
    EXPECT_EQ(
        describe(r.cells_with(PIXEL_OUTLINE)),
        describe({{0, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {2, 4}}));
    EXPECT_TRUE(r.guards_intact());
}

TEST(DrawOutline, OneVertexSetsItsCellAndNoVertexSetsNothing) {
    const Point polygon[] = {{2, 1}};
    TestRaster r(4, 3);
    draw_outline(0, polygon, r.cells(), r.xmax, r.ymax);
    EXPECT_TRUE(r.cells_with(PIXEL_OUTLINE).empty());
    draw_outline(1, polygon, r.cells(), r.xmax, r.ymax);
    EXPECT_EQ(describe(r.cells_with(PIXEL_OUTLINE)), describe({{2, 1}}));
    EXPECT_TRUE(r.guards_intact());
}

TEST(MarkPoints, VerticesEndAs255OverTheOutline) {
    const Point polygon[] = {{0, 0}, {6, 1}, {5, 4}, {1, 3}};
    TestRaster r(7, 5);
    draw_outline(4, polygon, r.cells(), r.xmax, r.ymax);
    mark_points(4, polygon, r.cells(), r.xmax, r.ymax);
    EXPECT_EQ(describe(r.cells_with(PIXEL_POINT)),
              describe(row_major({std::begin(polygon), std::end(polygon)})));
    // Outline cells that are not vertices stay 127.
    EXPECT_FALSE(r.cells_with(PIXEL_OUTLINE).empty());
    for (const Point& v : polygon) EXPECT_EQ(r.at(v.x, v.y), PIXEL_POINT);
    EXPECT_TRUE(r.guards_intact());
}

TEST(MarkPoints, MarksOnlyTheFirstCountPoints) {
    const Point points[] = {{1, 1}, {2, 2}, {3, 0}};
    TestRaster r(4, 3);
    mark_points(0, points, r.cells(), r.xmax, r.ymax);
    EXPECT_TRUE(r.cells_with(PIXEL_POINT).empty());
    mark_points(2, points, r.cells(), r.xmax, r.ymax);
    EXPECT_EQ(describe(r.cells_with(PIXEL_POINT)), describe({{1, 1}, {2, 2}}));
    EXPECT_TRUE(r.only(PIXEL_POINT));
}

}  // namespace
}  // namespace gridpoly
