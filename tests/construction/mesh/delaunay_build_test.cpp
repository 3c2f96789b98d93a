#include "construction/mesh/delaunay_build.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/mesh_check.h"
#include "support/seeded_meshes.h"

namespace gridpoly {
namespace {

// The first triangulation over many seeds: linked both ways, exactly the
// hull's area in counter-clockwise triangles through every point, and no
// vertex strictly inside any triangle's circle (brute force). Small grids
// give hulls with straight angles, many points on one circle and points on
// the lines of hull edges.
TEST(DelaunayBuild, TriangulatesTheHullWithEmptyCircles) {
    const testing::GridRow rows[] = {
        {"3x3", 3, 3, 9, 200},           {"4x4", 4, 4, 16, 200},
        {"2x30", 2, 30, 40, 100},        {"5x7", 5, 7, 35, 200},
        {"8x8", 8, 8, 64, 200},          {"300x3", 300, 3, 200, 40},
        {"256x256", 256, 256, 300, 100}, {"Wide", 1048576, 1000, 200, 40},
        {"Tall", 300, 3000000, 200, 40},
    };
    testing::for_each_seeded_mesh(rows, 77, [](PolygonMesh& shape, uint32_t, int32_t nedges) {
        ASSERT_EQ(mesh_fault(shape.mesh), "");
        ASSERT_EQ(testing::triangulation_fault(shape), "");
        ASSERT_EQ(testing::empty_circle_fault(shape, true), "");
        // The links and the pending flags describe the hull and the points.
        ASSERT_EQ(testing::polygon_ids(shape).size(), shape.first_pending);
        ASSERT_EQ(testing::pending_ids(shape).size(),
                  static_cast<size_t>(nedges) - shape.first_pending);
    });
}

// A sweep whose seeds build no mesh (every point on one column) fails rather
// than passing with nothing checked.
TEST(DelaunayBuild, SweepThatBuildsNoMeshFails) {
    static const testing::GridRow rows[] = {{"1x50", 1, 50, 20, 10}};
    EXPECT_NONFATAL_FAILURE(
        testing::for_each_seeded_mesh(rows, 77, [](PolygonMesh&, uint32_t, int32_t) {}),
        "too few seeds built a mesh");
}

// A hull with no pending point: its triangulation alone; the square with a
// straight angle on each side, where a vertex can go back onto a chord (a
// split, not an ear), with many vertices on one circle.
TEST(DelaunayBuild, HullWithStraightAnglesAndNoPoints) {
    const Point polygon[] = {{0, 0}, {0, 2}, {0, 4}, {2, 4}, {4, 4}, {4, 2}, {4, 0}, {2, 0}};
    PolygonMesh shape;
    build_polygon_mesh(polygon, 8, nullptr, 0, shape);
    EXPECT_EQ(mesh_fault(shape.mesh), "");
    EXPECT_EQ(testing::triangulation_fault(shape), "");
    EXPECT_EQ(testing::empty_circle_fault(shape, true), "");
    EXPECT_EQ(triangle_slots(shape.mesh), 6u);
}

// Points on a hull edge's line inside the hull, and one at its centre.
TEST(DelaunayBuild, PendingPointsOnOneLine) {
    const Point polygon[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const Point points[] = {{5, 5}, {1, 5}, {2, 5}, {3, 5}, {9, 5}};
    PolygonMesh shape;
    build_polygon_mesh(polygon, 4, points, 5, shape);
    EXPECT_EQ(mesh_fault(shape.mesh), "");
    EXPECT_EQ(testing::triangulation_fault(shape), "");
    EXPECT_EQ(testing::empty_circle_fault(shape, true), "");
    EXPECT_EQ(shape.first_pending, 4u);
    // Each point keeps its position on entry through the two maps.
    for (uint32_t j = 0; j < 5; ++j) {
        const uint32_t v = shape.pending_vertex[j];
        ASSERT_GE(v, 4u);
        EXPECT_EQ(shape.vertex[v], points[j]);
        EXPECT_EQ(shape.pending_position[v], j);
    }
}

}  // namespace
}  // namespace gridpoly
