#include "cli/driver.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "cli/messages.h"
#include "cli/options.h"
#include "construction/convex_hull.h"
#include "construction/random_source.h"
#include "construction/triangulated_insertion.h"
#include "gridpoly/gridpoly.h"
#include "image/raster.h"
#include "image/tiff_writer.h"

namespace gridpoly {

namespace {

constexpr int64_t MAX_CELLS = (int64_t{1} << 30) - 1;

// The first range a run breaks, in the order the command reports them.
enum class RangeFault { NONE, XMAX, YMAX, CELLS, FEW_EDGES, MANY_EDGES };

RangeFault range_fault(int32_t nedges, int32_t xmax, int32_t ymax) {
    if (xmax < 2) return RangeFault::XMAX;
    if (ymax < 2) return RangeFault::YMAX;
    const int64_t cells = int64_t{xmax} * ymax;
    if (cells > MAX_CELLS) return RangeFault::CELLS;
    if (nedges < 3) return RangeFault::FEW_EDGES;
    if (nedges > cells) return RangeFault::MANY_EDGES;
    return RangeFault::NONE;
}

// Checks the ranges the construction needs before anything is allocated and
// writes the message for the first one broken.
int32_t check_ranges(const Options& options, const char* program, std::FILE* err) {
    const int64_t cells = int64_t{options.xmax} * options.ymax;
    switch (range_fault(options.nedges, options.xmax, options.ymax)) {
        case RangeFault::NONE:
            return 0;
        case RangeFault::XMAX:
            std::fprintf(err, messages::GRID_TOO_NARROW, program, options.xmax);
            break;
        case RangeFault::YMAX:
            std::fprintf(err, messages::GRID_TOO_LOW, program, options.ymax);
            break;
        case RangeFault::CELLS:
            std::fprintf(err, messages::GRID_TOO_LARGE, program, options.xmax, options.ymax,
                         static_cast<long long>(cells));
            break;
        case RangeFault::FEW_EDGES:
            std::fprintf(err, messages::TOO_FEW_EDGES, program, options.nedges);
            break;
        case RangeFault::MANY_EDGES:
            std::fprintf(err, messages::TOO_MANY_EDGES, program, options.nedges,
                         static_cast<long long>(cells), options.xmax, options.ymax);
            break;
    }
    return -1;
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

void print_vertex(const Point& vertex, std::FILE* out) {
    std::fprintf(out, "%d,%d\n", vertex.x, vertex.y);
}

}  // namespace

void print_vertices(uint32_t count, const Point* polygon, std::FILE* out) {
    for (uint32_t i = count; i > 0; --i) print_vertex(polygon[i - 1], out);
}

Polygon build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    Polygon result{Outcome::OUT_OF_RANGE, xmax, ymax, {}, {}};
    if (range_fault(nedges, xmax, ymax) != RangeFault::NONE) return result;
    result.outcome = Outcome::OUT_OF_MEMORY;  // what every early return below but one means
    rng_seed(seed);
    // The command's default vertex count takes the first value, drawn on every
    // run; the points start at the second.
    static_cast<void>(rng_next());

    const auto count = static_cast<uint32_t>(nedges);
    auto points = allocate_zeroed<Point>(count);
    auto polygon = allocate_zeroed<Point>(count);
    auto edge_pool = allocate_zeroed<uint32_t>(count);
    if (!points || !polygon || !edge_pool) return result;

    if (random_points(points.get(), nedges, xmax, ymax) != 0) return result;
    if (all_on_one_line(points.get(), count)) {
        result.outcome = Outcome::ON_ONE_LINE;
        return result;
    }

    uint32_t remaining = count;
    const uint32_t h = convex_hull(points.get(), remaining, polygon.get());
    uint32_t vertex_count = h;
    uint32_t edge_count = h;
    pool_fill(edge_pool.get(), h);
    const InsertionResult inserted = triangulated_insert_all_points(
        edge_pool.get(), edge_count, remaining, points.get(), vertex_count, polygon.get());
    if (inserted == InsertionResult::OUT_OF_MEMORY) return result;
    edge_pool.reset();

    try {
        result.vertices.assign(std::make_reverse_iterator(polygon.get() + vertex_count),
                               std::make_reverse_iterator(polygon.get()));
        polygon.reset();
        result.leftover.assign(points.get(), points.get() + remaining);
    } catch (const std::bad_alloc&) {
        return Polygon{Outcome::OUT_OF_MEMORY, xmax, ymax, {}, {}};
    }
    result.outcome =
        inserted == InsertionResult::COMPLETE ? Outcome::COMPLETE : Outcome::NONCONVERGENCE;
    return result;
}

Point array_vertex(const Polygon& polygon, size_t i) {
    return polygon.vertices[polygon.vertices.size() - 1 - i];
}

void write_vertex_list(const Polygon& polygon, std::FILE* out) {
    for (const Point& vertex : polygon.vertices) print_vertex(vertex, out);
}

int32_t write_image(const Polygon& polygon, std::FILE* out) {
    if (polygon.outcome != Outcome::COMPLETE && polygon.outcome != Outcome::NONCONVERGENCE) {
        return -1;
    }
    const auto vertex_count = static_cast<uint32_t>(polygon.vertices.size());
    const auto leftover_count = static_cast<uint32_t>(polygon.leftover.size());
    const int32_t xmax = polygon.xmax;
    const int32_t ymax = polygon.ymax;
    // The outline goes in the construction's order, since each edge is drawn
    // from its first vertex and the two directions may pick different cells.
    auto array = allocate_zeroed<Point>(vertex_count);
    const size_t cells = static_cast<size_t>(xmax) * static_cast<size_t>(ymax);
    std::unique_ptr<uint8_t[]> raster(new (std::nothrow) uint8_t[cells]);
    if (!array || !raster) return -2;
    for (uint32_t i = 0; i < vertex_count; ++i) array[i] = array_vertex(polygon, i);

    raster_clear(raster.get(), xmax, ymax);
    draw_outline(vertex_count, array.get(), raster.get(), xmax, ymax);
    mark_points(vertex_count, array.get(), raster.get(), xmax, ymax);
    if (leftover_count != 0) {
        mark_points(leftover_count, polygon.leftover.data(), raster.get(), xmax, ymax);
    }
    write_tiff(raster.get(), xmax, ymax, out);
    return 0;
}

int run_program(int argc, char** argv, uint32_t seed, std::FILE* out, std::FILE* err) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "gridpoly";
    Options options{0, 0, 256, 256};
    rng_seed(seed);
    // The first value always goes to the default, also when -n is given.
    options.nedges = rng_next() % 97 + 3;
    if (parse_options(argc, argv, options, err) != 0) return EXIT_USAGE;
    if (check_ranges(options, program, err) != 0) return EXIT_USAGE;

    // The library's own entry point, so that a program embedding it gets
    // these very vertices and bytes from the same seed.
    const Polygon polygon = build_polygon(seed, options.nedges, options.xmax, options.ymax);
    int status = EXIT_COMPLETE;
    switch (polygon.outcome) {
        case Outcome::COMPLETE:
            break;
        case Outcome::NONCONVERGENCE:
            std::fputs(messages::NONCONVERGENCE, err);
            status = EXIT_FAILURE_AT_RUN;
            break;
        case Outcome::ON_ONE_LINE:
            std::fprintf(err, messages::ON_ONE_LINE, program, options.nedges);
            return EXIT_FAILURE_AT_RUN;
        case Outcome::OUT_OF_RANGE:  // not reached: check_ranges applies the same test
            return EXIT_USAGE;
        case Outcome::OUT_OF_MEMORY:
            return out_of_memory(program, err);
    }

    if (options.ascii_output != 0) {
        write_vertex_list(polygon, out);
    } else if (write_image(polygon, out) != 0) {
        return out_of_memory(program, err);
    }
    return finish(status, program, out, err);
}

}  // namespace gridpoly
