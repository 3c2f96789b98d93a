#include "cli/driver.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "cli/messages.h"
#include "cli/options.h"
#include "construction/convex_hull.h"
#include "construction/fast_insertion.h"
#include "construction/random_source.h"
#include "image/raster.h"
#include "image/tiff_writer.h"

namespace gridpoly {

namespace {

constexpr int64_t MAX_CELLS = (int64_t{1} << 30) - 1;

// Checks the ranges the construction needs before anything is allocated.
int32_t check_ranges(const Options& options, const char* program, std::FILE* err) {
    if (options.xmax < 2) {
        std::fprintf(err, messages::GRID_TOO_NARROW, program, options.xmax);
        return -1;
    }
    if (options.ymax < 2) {
        std::fprintf(err, messages::GRID_TOO_LOW, program, options.ymax);
        return -1;
    }
    const int64_t cells = int64_t{options.xmax} * options.ymax;
    if (cells > MAX_CELLS) {
        std::fprintf(err, messages::GRID_TOO_LARGE, program, options.xmax, options.ymax,
                     static_cast<long long>(cells));
        return -1;
    }
    if (options.nedges < 3) {
        std::fprintf(err, messages::TOO_FEW_EDGES, program, options.nedges);
        return -1;
    }
    if (options.nedges > cells) {
        std::fprintf(err, messages::TOO_MANY_EDGES, program, options.nedges,
                     static_cast<long long>(cells), options.xmax, options.ymax);
        return -1;
    }
    return 0;
}

template <typename T>
std::unique_ptr<T[]> allocate_zeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

int out_of_memory(const char* program, std::FILE* err) {
    std::fprintf(err, messages::OUT_OF_MEMORY, program);
    return EXIT_FAILURE_AT_RUN;
}

// Flushes out and turns a lost write into a reported failure.
int finish(int status, const char* program, std::FILE* out, std::FILE* err) {
    errno = 0;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (!failed) return status;
    std::fprintf(err, messages::WRITE_ERROR, program,
                 errno != 0 ? std::strerror(errno) : "output stream error");
    return EXIT_FAILURE_AT_RUN;
}

}  // namespace

void print_vertices(uint32_t count, const Point* polygon, std::FILE* out) {
    for (uint32_t i = count; i > 0; --i) {
        std::fprintf(out, "%d,%d\n", polygon[i - 1].x, polygon[i - 1].y);
    }
}

int run_program(int argc, char** argv, uint32_t seed, std::FILE* out, std::FILE* err) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "gridpoly";
    Options options{0, 0, 256, 256};
    rng_seed(seed);
    // The first value always goes to the default, also when -n is given.
    options.nedges = rng_next() % 97 + 3;
    if (parse_options(argc, argv, options, err) != 0) return EXIT_USAGE;
    if (check_ranges(options, program, err) != 0) return EXIT_USAGE;

    const auto nedges = static_cast<uint32_t>(options.nedges);
    auto points = allocate_zeroed<Point>(nedges);
    auto polygon = allocate_zeroed<Point>(nedges);
    auto edge_pool = allocate_zeroed<uint32_t>(nedges);
    if (!points || !polygon || !edge_pool) return out_of_memory(program, err);

    if (random_points(points.get(), options.nedges, options.xmax, options.ymax) != 0) {
        return out_of_memory(program, err);
    }
    if (all_on_one_line(points.get(), nedges)) {
        std::fprintf(err, messages::ON_ONE_LINE, program, options.nedges);
        return EXIT_FAILURE_AT_RUN;
    }

    uint32_t remaining = nedges;
    const uint32_t h = convex_hull(points.get(), remaining, polygon.get());
    uint32_t vertex_count = h;
    uint32_t edge_count = h;
    pool_fill(edge_pool.get(), h);
    int status = EXIT_COMPLETE;
    const int32_t inserted = fast_insert_all_points(edge_pool.get(), edge_count, remaining,
                                               points.get(), vertex_count, polygon.get());
    if (inserted == -2) return out_of_memory(program, err);
    if (inserted != 0) {
        std::fputs(messages::NONCONVERGENCE, err);
        status = EXIT_FAILURE_AT_RUN;
    }
    edge_pool.reset();

    if (options.ascii_output != 0) {
        print_vertices(vertex_count, polygon.get(), out);
        return finish(status, program, out, err);
    }

    const size_t cells = static_cast<size_t>(options.xmax) * static_cast<size_t>(options.ymax);
    std::unique_ptr<uint8_t[]> raster(new (std::nothrow) uint8_t[cells]);
    if (!raster) return out_of_memory(program, err);
    raster_clear(raster.get(), options.xmax, options.ymax);
    draw_outline(vertex_count, polygon.get(), raster.get(), options.xmax, options.ymax);
    mark_points(vertex_count, polygon.get(), raster.get(), options.xmax, options.ymax);
    if (remaining != 0) {
        mark_points(remaining, points.get(), raster.get(), options.xmax, options.ymax);
    }
    write_tiff(raster.get(), options.xmax, options.ymax, out);
    raster.reset();
    return finish(status, program, out, err);
}

}  // namespace gridpoly
