#include "construction/core/predicates.h"

#include <gtest/gtest.h>

namespace gridpoly {
namespace {

TEST(Orient, SignAndMagnitude) {
    EXPECT_EQ(orient({0, 0}, {1, 0}, {0, 1}), 1);
    EXPECT_EQ(orient({0, 0}, {0, 1}, {1, 0}), -1);
    EXPECT_EQ(orient({0, 0}, {2, 2}, {5, 5}), 0);
    EXPECT_EQ(orient({3, 4}, {3, 4}, {9, 1}), 0);
    EXPECT_EQ(orient({3, 4}, {9, 1}, {3, 4}), 0);
}

TEST(Orient, RotationKeepsAndExchangeNegates) {
    const Point a{2, 7}, b{11, 3}, c{5, 13};
    EXPECT_EQ(orient(a, b, c), orient(b, c, a));
    EXPECT_EQ(orient(a, b, c), orient(c, a, b));
    EXPECT_EQ(orient(b, a, c), -orient(a, b, c));
}

TEST(Orient, ExactOnTheLargestGrids) {
    // Grids of fewer than 2^30 cells, wide, square and tall.
    const int32_t grids[][2] = {{32768, 32767}, {536870911, 2}, {2, 536870911}, {65536, 16383}};
    for (const auto& g : grids) {
        const int32_t xm = g[0] - 1, ym = g[1] - 1;
        SCOPED_TRACE(::testing::Message() << g[0] << "x" << g[1]);
        EXPECT_EQ(orient({0, 0}, {xm, 0}, {0, ym}), xm * ym);
        EXPECT_EQ(orient({0, 0}, {0, ym}, {xm, 0}), -(xm * ym));
        EXPECT_EQ(orient({xm, ym}, {0, ym}, {xm, 0}), xm * ym);
        EXPECT_EQ(orient({0, ym}, {xm, 0}, {xm / 2, ym / 2}),
                  static_cast<int32_t>(int64_t{xm} * (ym / 2) + int64_t{ym} * (xm / 2) -
                                       int64_t{xm} * ym));
    }
}

struct SegmentRow {
    const char* name;
    Point a, b, c, d;
    int32_t cross;
    int32_t meet;
};

TEST(Segments, CrossAndMeet) {
    const SegmentRow rows[] = {
        {"diagonals", {0, 0}, {4, 4}, {0, 4}, {4, 0}, 1, 1},
        {"shared end", {0, 0}, {2, 0}, {2, 0}, {2, 2}, 0, 1},
        {"end inside the other", {0, 0}, {4, 0}, {2, 0}, {2, 3}, 0, 1},
        {"collinear overlap", {0, 0}, {3, 0}, {2, 0}, {5, 0}, 0, 1},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, 0},
        {"collinear contained", {0, 0}, {9, 9}, {2, 2}, {3, 3}, 0, 1},
        {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, 0, 0},
        {"near miss", {0, 0}, {4, 4}, {3, 0}, {5, 2}, 0, 0},
        {"vertical collinear apart", {3, 0}, {3, 2}, {3, 3}, {3, 5}, 0, 0},
        {"vertical collinear touching", {3, 0}, {3, 3}, {3, 3}, {3, 5}, 0, 1},
        {"line of one crosses the other only when extended", {0, 0}, {2, 2}, {4, 0}, {4, 9}, 0, 0},
    };
    for (const SegmentRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(segments_cross(r.a, r.b, r.c, r.d), r.cross);
        EXPECT_EQ(segments_meet(r.a, r.b, r.c, r.d), r.meet);
        // Both tests are symmetric in the two segments and in their ends.
        EXPECT_EQ(segments_meet(r.c, r.d, r.a, r.b), r.meet);
        EXPECT_EQ(segments_meet(r.b, r.a, r.d, r.c), r.meet);
        EXPECT_EQ(segments_cross(r.d, r.c, r.b, r.a), r.cross);
    }
}

TEST(OnSegment, VerticalSegmentUsesY) {
    const Point a{3, 1}, b{3, 5};
    EXPECT_EQ(on_segment(a, b, {3, 5}), 1);
    EXPECT_EQ(on_segment(a, b, {3, 3}), 1);
    EXPECT_EQ(on_segment(a, b, {3, 1}), 1);
    EXPECT_EQ(on_segment(a, b, {3, 6}), 0);
    EXPECT_EQ(on_segment(a, b, {3, 0}), 0);
    EXPECT_EQ(on_segment(a, b, {4, 3}), 0);
}

TEST(OnSegment, SlantedSegment) {
    EXPECT_EQ(on_segment({0, 0}, {6, 3}, {2, 1}), 1);
    EXPECT_EQ(on_segment({6, 3}, {0, 0}, {2, 1}), 1);
    EXPECT_EQ(on_segment({0, 0}, {6, 3}, {8, 4}), 0);  // on the line, beyond the end
    EXPECT_EQ(on_segment({0, 0}, {6, 3}, {2, 2}), 0);
}

TEST(InCircle, InsideOnAndOutside) {
    const Point a{0, 0}, b{4, 0}, c{4, 4};  // counter-clockwise; the circle has centre (2, 2)
    EXPECT_EQ(in_circle(a, b, c, {2, 2}), 1);
    EXPECT_EQ(in_circle(a, b, c, {0, 4}), 0);  // the fourth corner of the square
    EXPECT_EQ(in_circle(a, b, c, {4, 0}), 0);  // a corner itself
    EXPECT_EQ(in_circle(a, b, c, {5, 5}), -1);
    EXPECT_EQ(in_circle(a, b, c, {2, -1}), -1);
    // Rotating the triangle keeps the sign; exchanging two corners, which
    // turns it clockwise, negates it.
    for (const Point d : {Point{2, 2}, Point{0, 4}, Point{5, 5}, Point{1, 3}}) {
        EXPECT_EQ(in_circle(b, c, a, d), in_circle(a, b, c, d));
        EXPECT_EQ(in_circle(c, a, b, d), in_circle(a, b, c, d));
        EXPECT_EQ(in_circle(b, a, c, d), -in_circle(a, b, c, d));
    }
}

TEST(InCircle, ExactOnTheLargestGrids) {
    // The circle through three corners of a rectangle spanning the grid holds
    // the fourth corner on it; one step along the far side is inside, and a
    // corner above a lower rectangle is outside. These are where 64 bits
    // would overflow.
    const int32_t grids[][2] = {{32768, 32767}, {536870911, 2}, {2, 536870911}, {1048576, 1000}};
    for (const auto& g : grids) {
        const int32_t xm = g[0] - 1, ym = g[1] - 1;
        SCOPED_TRACE(::testing::Message() << g[0] << "x" << g[1]);
        const Point a{0, 0}, b{xm, 0}, c{xm, ym};
        EXPECT_EQ(in_circle(a, b, c, {0, ym}), 0);
        if (xm > 1) {
            EXPECT_EQ(in_circle(a, b, c, {1, ym}), 1);
        }
        if (ym > 1) {
            EXPECT_EQ(in_circle(a, b, {xm, ym - 1}, {0, ym}), -1);
        }
        EXPECT_EQ(in_circle(a, b, c, {xm / 2, ym / 2}), 1);
    }
}

}  // namespace
}  // namespace gridpoly
