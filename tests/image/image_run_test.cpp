// Whole runs on the image path: the picture that a run writes against the
// polygon and the pending points of that run, and the pinned reference images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cli/driver.h"
#include "image/raster.h"
#include "image/run_picture.h"
#include "support/polygon_check.h"
#include "support/reference_runs.h"
#include "support/run_capture.h"

namespace gridpoly {
namespace {

using testing::RunPicture;

struct RunCase {
    const char* name;
    uint32_t seed;
    std::vector<std::string> args;
    int32_t nedges;  // 0: the default drawn from the seed
    int32_t xmax;
    int32_t ymax;
    bool converges;
};

const RunCase RUN_CASES[] = {
    {"small complete", 2024, {"-s", "7", "5", "-n", "6"}, 6, 7, 5, true},
    {"small nonconvergence", 1100000020, {"-s", "6", "-n", "30"}, 30, 6, 6, false},
    {"default grid complete", 1000000000, {"-n", "30"}, 30, 256, 256, true},
    {"default grid nonconvergence", 0, {"-n", "99"}, 99, 256, 256, false},
    {"all defaults", 1000000001, {}, 0, 256, 256, true},
    {"odd grid", 5, {"-s", "33", "17", "-n", "40"}, 40, 33, 17, true},
};

size_t cell_index(const Point& p, int32_t xmax) {
    return static_cast<size_t>(p.y) * static_cast<size_t>(xmax) + static_cast<size_t>(p.x);
}

bool in_box(const Point& c, const Point& a, const Point& b) {
    return c.x >= std::min(a.x, b.x) && c.x <= std::max(a.x, b.x) && c.y >= std::min(a.y, b.y) &&
           c.y <= std::max(a.y, b.y);
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ImageRun : public ::testing::TestWithParam<RunCase> {};

// The image of a run is the picture of that run's polygon: what the vertex
// list of the same seed names, drawn and marked, nothing else.
TEST_P(ImageRun, PictureShowsThePolygonAndThePendingPoints) {
    const RunCase& c = GetParam();
    const testing::RunResult image = testing::run_in_process(c.args, c.seed);
    EXPECT_EQ(image.status, c.converges ? 0 : 1);
    EXPECT_EQ(image.err, c.converges ? "" : "Nonconvergence\n");
    std::vector<uint8_t> cells;
    ASSERT_TRUE(testing::pixels_of(image.out, c.xmax, c.ymax, cells));

    const RunPicture run = testing::build_run_picture(c.seed, c.nedges, c.xmax, c.ymax);
    ASSERT_GE(run.polygon.size(), 3u);
    EXPECT_EQ(run.pending.empty(), c.converges);

    // The rebuilt polygon is the run's: its vertex list, last vertex first.
    std::vector<std::string> list_args = c.args;
    list_args.insert(list_args.begin(), "-a");
    std::vector<testing::Vertex> listed;
    ASSERT_TRUE(testing::parse_vertex_list(testing::run_in_process(list_args, c.seed).out, listed));
    ASSERT_EQ(listed.size(), run.polygon.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        const Point& v = run.polygon[run.polygon.size() - 1 - i];
        EXPECT_TRUE(listed[i].x == v.x && listed[i].y == v.y) << "vertex " << i;
    }

    // Every vertex and every pending point is 255, and no other cell is.
    std::vector<uint8_t> points_only(cells.size(), 0);
    for (const Point& v : run.polygon) points_only[cell_index(v, c.xmax)] = 1;
    for (const Point& p : run.pending) points_only[cell_index(p, c.xmax)] = 1;
    size_t marked = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i] == PIXEL_POINT, points_only[i] == 1) << "cell " << i;
        if (cells[i] == PIXEL_POINT) ++marked;
    }
    EXPECT_EQ(marked, run.polygon.size() + run.pending.size());

    // The outline alone, drawn edge by edge: the image holds 127 exactly where
    // the outline passes and no point lies, and only inside the edges' boxes.
    std::vector<uint8_t> outline(cells.size());
    raster_clear(outline.data(), c.xmax, c.ymax);
    draw_outline(static_cast<uint32_t>(run.polygon.size()), run.polygon.data(), outline.data(),
                 c.xmax, c.ymax);
    for (int32_t y = 0; y < c.ymax; ++y) {
        for (int32_t x = 0; x < c.xmax; ++x) {
            const size_t i = cell_index({x, y}, c.xmax);
            ASSERT_TRUE(cells[i] == PIXEL_BACKGROUND || cells[i] == PIXEL_OUTLINE ||
                        cells[i] == PIXEL_POINT);
            if (points_only[i] == 0) {
                EXPECT_EQ(cells[i], outline[i]) << "cell " << x << "," << y;
            }
            if (cells[i] != PIXEL_OUTLINE) continue;
            bool boxed = false;
            for (size_t e = 0; e < run.polygon.size() && !boxed; ++e) {
                boxed = in_box({x, y}, run.polygon[e], run.polygon[(e + 1) % run.polygon.size()]);
            }
            EXPECT_TRUE(boxed) << "127 outside every edge's box at " << x << "," << y;
        }
    }

    // Pending points stand alone: strictly inside the polygon, so no edge runs
    // through them. (Their cell may still be one that a truncated edge covers:
    // in the 6 x 6 run the edge (2, 3)-(5, 5) passes the cell of (3, 3); the
    // mark, drawn later, wins there.)
    for (const Point& p : run.pending) {
        EXPECT_EQ(testing::point_location(run.polygon, p), 1) << p.x << "," << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImageRun, ::testing::ValuesIn(RUN_CASES),
                         [](const ::testing::TestParamInfo<RunCase>& param_info) {
                             std::string name = param_info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A picture that cannot be written is a failed run, not a silent success.
TEST(ImageWriteError, ReportedWithTheReasonAndStatusOne) {
    // /dev/full refuses every byte: 7 x 5 fits the stream's buffer and fails
    // at the final flush, 3000 x 5 while the pixels go out.
    for (const char* size : {"7", "3000"}) {
        SCOPED_TRACE(size);
        std::FILE* out = std::fopen("/dev/full", "wb");
        if (out == nullptr) GTEST_SKIP() << "no /dev/full";
        testing::Capture err = testing::capture_open();
        std::vector<std::string> args = {"gridpoly", "-n", "6", "-s", size, "5"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(run_program(6, argv.data(), 2024, out, err.stream), 1);
        std::fclose(out);
        const std::string text = testing::capture_close(err);
        EXPECT_EQ(text, std::string("gridpoly: write error: ") + std::strerror(ENOSPC) + "\n");
    }
}

// Reference images computed independently; every byte must agree.
TEST(ImageVectors, MatchThePinnedFilesByteForByte) {
    struct Vector {
        const char* file;
        uint32_t seed;
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const Vector vectors[] = {
        {"v09.tif", 2024, {"-s", "7", "5", "-n", "6"}, 0, ""},
        {"v10.tif", 1100000020, {"-s", "6", "-n", "30"}, 1, "Nonconvergence\n"},
        {"v11.tif", 1000000000, {"-n", "30"}, 0, ""},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.file);
        const std::string expected = testing::read_test_file(v.file);
        ASSERT_FALSE(expected.empty());
        const testing::RunResult run = testing::run_in_process(v.args, v.seed);
        EXPECT_EQ(run.status, v.status);
        EXPECT_EQ(run.err, v.err);
        EXPECT_EQ(run.out.size(), expected.size());
        EXPECT_TRUE(run.out == expected) << "image differs from " << v.file;
    }
}

}  // namespace
}  // namespace gridpoly
