// Whole in-process runs from a fuzzed clock reading and fuzzed small options:
// grids up to 64 x 64, nedges up to 200 or the random default, both outputs.
// A complete run must list a simple clockwise polygon through every drawn
// point; a nonconvergence a simple partial one with the other points inside.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "construction/core/random_source.h"
#include "fuzz_check.h"
#include "support/polygon_check.h"

namespace gridpoly::fuzzing {
namespace {

// Reads "x,y\n" lines; aborts on anything else.
std::vector<Point> parse_list(const std::string& text) {
    std::vector<Point> list;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        // This check also keeps the loop finite: without it, npos + 1 would wrap to 0 and the scan
        // would start over.
        require(end != std::string::npos, "vertex list line without its line end");
        const std::string line = text.substr(pos, end - pos);
        int x = 0;
        int y = 0;
        // sscanf alone would accept leading blanks, a plus sign, leading zeros and trailing text.
        // Rebuilding the line from the numbers rejects them: "07,3" reads as 7 and 3 but rebuilds
        // as "7,3".
        require(std::sscanf(line.c_str(), "%d,%d", &x, &y) == 2 &&
                    line == std::to_string(x) + "," + std::to_string(y),
                "vertex list line is x,y");
        list.push_back({x, y});
        pos = end + 1;
    }
    return list;
}

// Handles status 0 and 1 alike. The caller has already ruled out other statuses and the empty
// output of points on one line.
void check_polygon(const RunResult& run, const std::vector<Point>& points) {
    std::vector<Point> list = parse_list(run.out);
    // The list runs from the polygon's last vertex to its first.
    const std::vector<Point> polygon(list.rbegin(), list.rend());
    if (run.status == 0) {
        require(run.err.empty(), "a complete run writes no messages");
        require(polygon.size() == points.size(), "every point is a vertex");
    } else {
        require(run.err == "Nonconvergence\n", "a partial polygon comes with Nonconvergence");
        require(polygon.size() >= 3 && polygon.size() < points.size(), "partial polygon size");
    }
    // construction_fault returns the text of the first thing wrong, empty when there is none, and
    // that text becomes the abort message.
    const std::string wrong = testing::construction_fault(polygon, points);
    require(wrong.empty(), wrong.c_str());
}

// The list run supplies only the expected status and messages. The expected pixels come from the
// points drawn again.
void check_image(const RunResult& image, const RunResult& list, const std::vector<Point>& points,
                 int32_t xmax, int32_t ymax) {
    require(image.status == list.status && image.err == list.err, "both outputs end the same way");
    const size_t cells = static_cast<size_t>(xmax) * static_cast<size_t>(ymax);
    // Must precede the pixel loop, which indexes image.out unchecked. Samples start at byte 8, so
    // 198 bytes follow them; a 2 x 2 grid gives 12 + 206 = 218 bytes.
    require(image.out.size() == 3 * cells + 206, "image length is 3 * W * H + 206");
    std::vector<uint8_t> marked(cells, 0);
    for (const Point& p : points) {
        // Cells run row by row: on a grid 10 wide, point (3, 2) is cell 23, whose samples are
        // bytes 77 to 79.
        marked[static_cast<size_t>(p.y) * static_cast<size_t>(xmax) + static_cast<size_t>(p.x)] = 1;
    }
    for (size_t i = 0; i < cells; ++i) {
        // char may be signed, so without the cast a sample of 255 could read as -1.
        const auto v = static_cast<uint8_t>(image.out[8 + 3 * i]);
        require(static_cast<uint8_t>(image.out[9 + 3 * i]) == v &&
                    static_cast<uint8_t>(image.out[10 + 3 * i]) == v,
                "a pixel's three samples are equal");
        require(v == 0 || v == 127 || v == 255, "pixel values 0, 127, 255");
        // Holds in both directions: a white pixel without a point fails, and so does a point that
        // is not white, including one left out of a partial polygon.
        require((v == 255) == (marked[i] != 0), "exactly the drawn points are white");
    }
}

}  // namespace
}  // namespace gridpoly::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gridpoly;
    using namespace gridpoly::fuzzing;
    Input in{data, size, 0};
    // The order and widths of these reads fix what a saved input means. Nine bytes are used; an
    // empty input gives seed 0 on a 2 x 2 grid.
    const uint32_t seed = take(in, 4);
    const auto xmax = static_cast<int32_t>(2 + take(in, 1) % 63);
    const auto ymax = static_cast<int32_t>(2 + take(in, 1) % 63);
    const uint32_t choice = take(in, 2);
    const uint32_t flags = take(in, 1);
    const bool with_image = (flags & 1u) != 0;
    const bool default_nedges = (flags & 2u) != 0;

    // Repeats the draw behind the command's default vertex count, so the expected number is known
    // even when no -n is passed.
    rng_seed(seed);
    int32_t nedges = rng_next() % 97 + 3;
    const int32_t most = std::min(xmax * ymax, 200);
    std::vector<std::string> args;
    if (!default_nedges) {
        // Gives 3 to most. The smallest grid, 2 x 2, has most = 4, so the divisor is never below 2
        // and the count is 3 or 4.
        nedges = 3 + static_cast<int32_t>(choice % static_cast<uint32_t>(most - 2));
        args = {"-n", std::to_string(nedges)};
    }
    args.insert(args.end(), {"-s", std::to_string(xmax), std::to_string(ymax)});
    // The two argument lists differ only in -a, so both runs draw the same points.
    std::vector<std::string> list_args{"-a"};
    list_args.insert(list_args.end(), args.begin(), args.end());

    const RunResult list = run_in_process(list_args, seed);
    if (nedges > xmax * ymax) {
        // Only the random default can exceed the grid.
        require(default_nedges && list.status == 2 && list.out.empty(), "too many points refused");
        return 0;
    }
    std::vector<Point> points(static_cast<size_t>(nedges));
    // The runs and draws above may have moved the generator. Seeding again and spending the one
    // draw of the default count puts it where the run stood before drawing its points, with or
    // without -n.
    rng_seed(seed);
    (void)rng_next();
    require(random_points(points.data(), nedges, xmax, ymax) == 0, "points drawn again");

    // Status 1 has two meanings, told apart by the output: empty for points on one line, a partial
    // list for a nonconvergence.
    if (list.status == 1 && list.out.empty()) {
        require(list.err.rfind("gridpoly: all ", 0) == 0 && testing::all_collinear(points),
                "only points on one line give no polygon");
    } else {
        require(list.status == 0 || list.status == 1, "a run ends with 0 or 1");
        check_polygon(list, points);
    }
    if (with_image) {
        const RunResult image = run_in_process(args, seed);
        if (list.out.empty()) {
            require(image.status == list.status && image.err == list.err && image.out.empty(),
                    "points on one line give no image either");
        } else {
            check_image(image, list, points, xmax, ymax);
        }
    }
    return 0;
}
