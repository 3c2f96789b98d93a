#include "construction/mesh/pocket_triangulation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "construction/mesh/pocket_triangulation_for_testing.h"
#include "support/mesh_check.h"

namespace gridpoly {
namespace {

// Empty when triangles (outline positions) triangulate the pocket outline and
// are constrained Delaunay: every triangle strictly counter-clockwise, their
// areas adding up to the outline's, every outline edge (the closing one
// included, each side of a tip's edge apart) held by exactly one triangle,
// every other edge by two, one each way, and no corner across an inner edge
// strictly inside the circle of the triangle on this side. Otherwise the
// first fault found.
std::string pocket_fault(const std::vector<Point>& outline,
                         const std::vector<uint32_t>& triangles) {
    const auto m = static_cast<uint32_t>(outline.size() - 1);
    if (triangles.size() != 3 * size_t{m - 1}) return "not m - 1 triangles";
    int64_t area = 0, outline_area = 0;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> apex;  // edge -> the corner after it
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const uint32_t* c = &triangles[t];
        const int64_t doubled =
            testing::doubled_triangle_area(outline[c[0]], outline[c[1]], outline[c[2]]);
        if (doubled <= 0) return "triangle " + std::to_string(t / 3) + " is not counter-clockwise";
        area += doubled;
        for (int k = 0; k < 3; ++k) {
            if (!apex.emplace(std::make_pair(c[k], c[(k + 1) % 3]), c[(k + 2) % 3]).second) {
                return "an edge held twice the same way";
            }
        }
    }
    for (uint32_t k = 0; k <= m; ++k) {
        const uint32_t next = k == m ? 0 : k + 1;
        const Point& p = outline[k];
        const Point& q = outline[next];
        outline_area += int64_t{p.x} * q.y - int64_t{q.x} * p.y;
        if (apex.count({k, next}) != 1 || apex.count({next, k}) != 0) {
            return "outline edge " + std::to_string(k) + " not held once";
        }
    }
    if (area != outline_area) return "the areas differ";
    for (const auto& [edge, corner] : apex) {
        const bool on_outline = edge.second == (edge.first == m ? 0 : edge.first + 1);
        if (on_outline) continue;
        const auto twin = apex.find({edge.second, edge.first});
        if (twin == apex.end()) return "an inner edge held once";
        if (testing::circle_side(outline[edge.first], outline[edge.second], outline[corner],
                                 outline[twin->second]) > 0) {
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) +
                   " is not Delaunay";
        }
    }
    return "";
}

struct PocketCase {
    const char* name;
    std::vector<Point> outline;
};

// A fan: the base's far end sees a row of collinear points, so there is one
// triangulation; the scan's splits are as unbalanced as they get.
PocketCase fan(int32_t k) {
    PocketCase c{"fan", {{0, 0}}};
    for (int32_t x = 1; x <= k; ++x) c.outline.push_back({x, 0});
    c.outline.push_back({k, 1});
    return c;
}

// Points of one circle (x^2 + y^2 = 65^2, 36 lattice points) above its
// diameter: every triangle's circle is that circle.
PocketCase cocircular() {
    std::vector<Point> arc;
    for (int32_t x = 65; x >= -65; --x) {
        for (int32_t y = 1; y < 65; ++y) {
            if (x * x + y * y == 65 * 65) arc.push_back({x, y});
        }
    }
    PocketCase c{"cocircular", {{65, 0}}};
    c.outline.insert(c.outline.end(), arc.begin(), arc.end());
    c.outline.push_back({-65, 0});
    return c;
}

// Over a base from (width, 0) to (0, 0): points on rows 1 to `rows`, x falling
// (so every point sees the base straight down), drawn from a seed; with
// `hairs`, some points grow a hair down to row 1 and back, as where the strip
// touched itself, a bent one (x, y, z, y, x) now and then.
PocketCase row_pocket(uint32_t seed, int32_t width, int32_t rows, bool hairs) {
    PocketCase c{hairs ? "rows with hairs" : "rows", {{width, 0}}};
    uint32_t state = seed * 2654435761u + 1;
    auto draw = [&state](uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    for (int32_t x = width - 1; x >= 1; --x) {
        if (draw(3) == 0) continue;
        const Point at{x, 1 + static_cast<int32_t>(draw(static_cast<uint32_t>(rows)))};
        c.outline.push_back(at);
        if (!hairs || at.y < 3 || draw(4) != 0) continue;
        const Point tip{x, 1 + static_cast<int32_t>(draw(static_cast<uint32_t>(at.y - 1)))};
        const bool bent = tip.y + 1 < at.y && draw(2) == 0;
        const Point bend{x, tip.y + 1};
        if (bent) c.outline.push_back(bend);
        c.outline.push_back(tip);
        if (bent) c.outline.push_back(bend);
        c.outline.push_back(at);
    }
    c.outline.push_back({0, 0});
    return c;
}

std::vector<PocketCase> cases() {
    std::vector<PocketCase> all = {fan(3), fan(40), fan(400), cocircular()};
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const int32_t width = 4 + static_cast<int32_t>(seed % 97);
        all.push_back(row_pocket(seed, width, 2 + static_cast<int32_t>(seed % 3), false));
        all.push_back(row_pocket(seed, width, 4 + static_cast<int32_t>(seed % 4), true));
    }
    return all;
}

// Every pocket, by the scan, by the flips and as chosen, must come out a
// constrained Delaunay triangulation of its outline; without tips the flips
// must give the very triangles of the scan in the same order (the scan's
// choice among points on one circle, written as the scan writes them), so
// that the mesh after an insertion does not depend on which of the two
// filled the pocket. (Around a tip, two copies of one point on a circle with
// two others can make the flips choose the other diagonal.) The flips may
// turn a pocket down (the caller then scans), but only as a rare exception.
TEST(PocketTriangulation, FlipsGiveTheScansConstrainedDelaunayTriangulation) {
    PocketWork work;
    uint32_t turned_down = 0, hairy = 0;
    for (const PocketCase& c : cases()) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.outline.size()) + " points");
        const bool tips = std::string(c.name) == "rows with hairs";
        triangulate_pocket_by_scan(c.outline, work);
        ASSERT_EQ(pocket_fault(c.outline, work.triangles), "");
        const std::vector<uint32_t> scanned = work.triangles;
        if (triangulate_pocket_by_flips(c.outline, work)) {
            ASSERT_EQ(pocket_fault(c.outline, work.triangles), "");
            if (!tips) {
                EXPECT_EQ(work.triangles, scanned);
            }
        } else {
            ++turned_down;
        }
        triangulate_pocket(c.outline, work);
        ASSERT_EQ(pocket_fault(c.outline, work.triangles), "");
        if (!tips) {
            EXPECT_EQ(work.triangles, scanned);
        }
        hairy += tips && c.outline.size() > 40 ? 1u : 0u;
    }
    EXPECT_GT(hairy, 100u);
    EXPECT_LE(turned_down, 3u);
}

}  // namespace
}  // namespace gridpoly
