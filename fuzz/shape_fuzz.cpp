// Shapes from fuzzed requests: grids up to 128 x 128, up to 12 holes of fuzzed
// sizes, up to 6 parts. Every shape built must be valid (each ring simple
// and oriented, each hole strictly inside its outer ring, no two rings
// sharing a point, the parts apart) and its outcome must say whether it is
// all that was asked; its WKT must have one ring per ring built.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "construction/core/predicates.h"
#include "fuzz_check.h"
#include "gridpoly/gridpoly.h"
#include "support/polygon_check.h"

namespace gridpoly::fuzzing {
namespace {

// Tries each edge of a against each edge of b, the modulo adding the closing edges. A ring wholly
// inside the other gives false, so nesting is left to the point_location checks.
bool rings_meet(const std::vector<Point>& a, const std::vector<Point>& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            if (segments_meet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) {
                return true;
            }
        }
    }
    return false;
}

void check_shape(const Shape& shape, const ShapeRequest& request) {
    // With any other outcome nothing was built, so an empty parts list is all there is to check.
    if (shape.outcome != Outcome::COMPLETE && shape.outcome != Outcome::NONCONVERGENCE) {
        require(shape.parts.empty(), "a shape that was not built has no parts");
        return;
    }
    // A request of 0 parts still yields one, as a plain polygon.
    require(shape.parts.size() == static_cast<size_t>(std::max(request.parts, 1)),
            "one part per part asked");
    // Pointers into shape, which outlives them; the rings are not copied.
    std::vector<const std::vector<Point>*> rings;
    std::set<std::pair<int32_t, int32_t>> seen;
    size_t outer = 0;
    size_t holes = 0;
    for (const ShapePart& part : shape.parts) {
        require(testing::simplicity_fault(part.shell).empty(), "outer ring simple");
        require(testing::doubled_area(part.shell) > 0, "outer ring counter-clockwise");
        outer += part.shell.size();
        rings.push_back(&part.shell);
        for (const auto& hole : part.holes) {
            require(hole.size() >= 3, "a hole has three vertices");
            require(testing::simplicity_fault(hole).empty(), "hole simple");
            require(testing::doubled_area(hole) < 0, "hole clockwise");
            // One vertex is enough, because rings_meet below shows that the hole never touches its
            // shell. A ring that starts inside and never meets the shell stays inside.
            require(testing::point_location(part.shell, hole.front()) == 1, "hole inside");
            // hole_low is 0 when the request sets no sizes, and hole_high is then no limit to hold
            // the hole to.
            if (request.hole_low != 0) {
                require(hole.size() <= static_cast<size_t>(request.hole_high), "hole size");
            }
            rings.push_back(&hole);
            ++holes;
        }
    }
    for (const auto* ring : rings) {
        for (const Point& p : *ring) {
            require(p.x >= 0 && p.y >= 0 && p.x < request.grid.xmax && p.y < request.grid.ymax,
                    "on the grid");
            // One set serves all rings, so a point repeated within a ring fails as well as one
            // shared by two.
            require(seen.insert({p.x, p.y}).second, "every vertex a distinct grid point");
        }
    }
    // Starting j at i + 1 takes each pair once and never compares a ring with itself, whose
    // neighbouring edges share their ends.
    for (size_t i = 0; i < rings.size(); ++i) {
        for (size_t j = i + 1; j < rings.size(); ++j) {
            require(!rings_meet(*rings[i], *rings[j]), "no two rings share a point");
        }
    }
    // Both orders are needed: if b lies inside a, only the test against a's shell shows it. A part
    // inside another's hole fails too, since it is within that shell.
    for (size_t a = 0; a < shape.parts.size(); ++a) {
        for (size_t b = 0; b < shape.parts.size(); ++b) {
            if (a == b) continue;
            require(
                testing::point_location(shape.parts[a].shell, shape.parts[b].shell.front()) == -1,
                "parts apart");
        }
    }
    require(holes == shape.holes_made, "holes_made counts the holes");
    // nedges is the total over all outer rings, while holes counts per part: 60 edges, 2 holes and
    // 3 parts need 60 outer vertices and 6 holes.
    const bool full = outer == static_cast<size_t>(request.nedges) &&
                      holes == static_cast<size_t>(request.holes) * shape.parts.size() &&
                      shape.holes_partial == 0;
    // An equality, so a COMPLETE shape that lacks something fails, and so does a NONCONVERGENCE
    // that lacks nothing.
    require(full == (shape.outcome == Outcome::COMPLETE), "the outcome says what is missing");
    const std::string wkt = wkt_text(shape);
    // Each ring closes one parenthesis, each part another, and a request with parts one more
    // around them all. Two parts with one hole each give 4 + 2 + 1 = 7.
    require(static_cast<size_t>(std::count(wkt.begin(), wkt.end(), ')')) ==
                rings.size() + shape.parts.size() + (request.parts != 0 ? 1 : 0),
            "one ring in the WKT per ring");
}

}  // namespace
}  // namespace gridpoly::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gridpoly;
    using namespace gridpoly::fuzzing;
    Input in{data, size, 0};
    ShapeRequest request;
    request.seed = take(in, 4);
    request.grid = Grid{static_cast<int32_t>(2 + take(in, 1) % 127),
                        static_cast<int32_t>(2 + take(in, 1) % 127)};
    request.nedges = static_cast<int32_t>(3 + take(in, 2) % 300);
    request.holes = static_cast<int32_t>(take(in, 1) % 13);
    const uint32_t sizes = take(in, 1);
    // An odd byte asks for hole sizes and reads one byte more, which shifts the byte used for
    // parts. For example 15 gives hole_low 3 + 7 = 10, and a next byte of 35 gives hole_high 15.
    if (sizes % 2 == 1) {
        request.hole_low = static_cast<int32_t>(3 + (sizes >> 1) % 10);
        request.hole_high = request.hole_low + static_cast<int32_t>(take(in, 1) % 30);
    }
    request.parts = static_cast<int32_t>(take(in, 1) % 7);
    // The fuzzed fields can contradict each other, such as more vertices than cells; a request
    // reported out of range is skipped, not counted as a failure.
    if (!shape_range_message(request).empty()) return 0;
    check_shape(build_shape(request), request);
    return 0;
}
