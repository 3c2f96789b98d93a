// Polygon number k of a test series is build_polygon(k, ...): each one is
// checked the way a test of geometry code would check its input, by the sign
// of its shoelace area against the turn at its lowest vertex. A failure names
// the seed, so that the polygon can be rebuilt from code or from the command.
//
//     seeded_polygons [count [nedges [xmax [ymax]]]]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace {

using gridpoly::Point;

// Twice the signed area (shoelace sum), positive counter-clockwise with y up.
int64_t doubled_area(const std::vector<Point>& polygon) {
    int64_t sum = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        sum += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
    }
    return sum;
}

// The turn at the lowest vertex (smallest y, then smallest x): an extreme
// point, so a strict turn in the sense of the whole polygon when it is simple.
int64_t turn_at_lowest(const std::vector<Point>& polygon) {
    const size_t n = polygon.size();
    size_t k = 0;
    for (size_t i = 1; i < n; ++i) {
        const Point& p = polygon[i];
        if (p.y < polygon[k].y || (p.y == polygon[k].y && p.x < polygon[k].x)) k = i;
    }
    const Point& a = polygon[(k + n - 1) % n];
    const Point& b = polygon[k];
    const Point& c = polygon[(k + 1) % n];
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) -
           (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

int32_t argument(int argc, char** argv, int index, int32_t fallback) {
    return argc > index ? static_cast<int32_t>(std::atoi(argv[index])) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t count = argument(argc, argv, 1, 1000);
    const int32_t nedges = argument(argc, argv, 2, 60);
    const int32_t xmax = argument(argc, argv, 3, 512);
    const int32_t ymax = argument(argc, argv, 4, xmax);
    int32_t nonconvergent = 0;
    int64_t area_sum = 0;
    for (int32_t k = 0; k < count; ++k) {
        const auto seed = static_cast<uint32_t>(k);
        const gridpoly::Polygon polygon = gridpoly::build_polygon(seed, nedges, xmax, ymax);
        if (polygon.outcome == gridpoly::Outcome::NONCONVERGENCE) ++nonconvergent;
        const bool built = polygon.outcome == gridpoly::Outcome::COMPLETE ||
                           polygon.outcome == gridpoly::Outcome::NONCONVERGENCE;
        const size_t points = polygon.vertices.size() + polygon.leftover.size();
        const int64_t area = built ? doubled_area(polygon.vertices) : 0;
        const int64_t turn = built ? turn_at_lowest(polygon.vertices) : 0;
        // The vertex list runs counter-clockwise (y up): both signs positive.
        if (!built || points != static_cast<size_t>(nedges) || area <= 0 || turn <= 0) {
            std::fprintf(stderr,
                         "seed %u: outcome %d, %zu points, doubled area %lld, turn %lld\n"
                         "rebuild: gridpoly -a -n %d -s %d %d at clock second %u\n",
                         seed, static_cast<int>(polygon.outcome), points,
                         static_cast<long long>(area), static_cast<long long>(turn), nedges, xmax,
                         ymax, seed);
            return 1;
        }
        area_sum += area;
    }
    const int64_t mean_area = count > 0 ? area_sum / 2 / count : 0;
    std::printf("%d polygons of %d vertices on %d x %d: %d nonconvergent, mean area %lld\n", count,
                nedges, xmax, ymax, nonconvergent, static_cast<long long>(mean_area));
    return 0;
}
