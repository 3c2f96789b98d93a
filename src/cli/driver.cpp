#include "cli/driver.h"

#include <cerrno>
#include <cstring>

#include "cli/messages.h"
#include "cli/options.h"
#include "construction/random_source.h"
#include "gridpoly/gridpoly.h"
#include "library/range_check.h"

namespace gridpoly {

namespace {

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
