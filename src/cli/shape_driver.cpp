/*
 * Serves the -H, -m and -g options by building shapes from consecutive seeds in windows and
 * writing the ones that qualify. run_shapes checks the ranges, sizes a window to bound memory,
 * then alternates build_shape_batch with write_window until the run is stopped or a window comes
 * back empty. ShapeRun carries the counts, the exit status and a saved errno between windows, so a
 * row of passed-over seeds may span several. The final flush decides whether a write error
 * replaces the status gathered so far.
 */
#include "cli/shape_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "cli/driver.h"
#include "cli/messages.h"
#include "gridpoly/gridpoly.h"

namespace gridpoly {

namespace {

// Tries per written shape under -g when -k does not say.
constexpr uint32_t COLLINEAR_TRIES = 1000;
// A window of shapes holds about this many vertices at most.
constexpr uint64_t WINDOW_VERTICES = uint64_t{1} << 22;
// Takes effect for small shapes: at fewer than 1024 vertices each, WINDOW_VERTICES alone would
// allow more than 4096 of them.
constexpr uint64_t MAX_WINDOW = 4096;

ShapeRequest request_of(const Options& options, uint32_t seed) {
    ShapeRequest request;
    request.seed = seed;
    request.nedges = options.nedges;
    request.grid = Grid{options.xmax, options.ymax};
    // Without -H the option holds -1, which must become a count of 0 here.
    request.holes = std::max(options.holes, 0);
    request.hole_low = options.hole_low;
    request.hole_high = options.hole_high;
    request.parts = options.parts;
    return request;
}

// status and stopped are independent: a partial shape written when tries is 0 makes status a
// failure, yet the run goes on, and no later success resets it.
struct ShapeRun {
    uint32_t wanted;
    uint32_t written = 0;
    uint32_t failures = 0;  // seeds in a row passed over
    uint32_t tries;         // 0: every shape is written
    int status = EXIT_COMPLETE;
    bool stopped = false;
    int write_errno = 0;
};

bool acceptable(const Shape& shape, const Options& options) {
    if (shape.outcome != Outcome::COMPLETE) return false;
    return options.no_collinear == 0 || has_collinear_corner(shape) == 0;
}

uint32_t shell_vertices(const Shape& shape) {
    size_t count = 0;
    for (const ShapePart& part : shape.parts) count += part.shell.size();
    return static_cast<uint32_t>(count);
}

void report(const Shape& shape, const char* program, std::FILE* err) {
    if (shape.outcome == Outcome::ON_ONE_LINE) {
        std::fprintf(err, messages::ON_ONE_LINE_AT_SEED, program, shape.seed, shape.nedges);
        return;
    }
    if (shell_vertices(shape) != static_cast<uint32_t>(shape.nedges)) {
        std::fprintf(err, messages::NONCONVERGENCE_AT_SEED, program, shape.seed,
                     shell_vertices(shape), shape.nedges);
    }
    // holes counts per part, so -H 2 with -m 5 asks for 10; without -m one part is assumed.
    const uint32_t asked =
        static_cast<uint32_t>(shape.holes) * static_cast<uint32_t>(std::max(shape.parts_asked, 1));
    if (shape.holes_made != asked || shape.holes_partial != 0) {
        std::fprintf(err, messages::HOLES_MADE, program, shape.seed, shape.holes_made, asked,
                     shape.holes_partial);
    }
}

// Returns nonzero only when write_image gives -2, which the caller reports as out of memory;
// stream errors are left to the caller's ferror check. index counts the shapes already written,
// not the place in the window, so passed-over seeds do not disturb the separators.
int32_t write_shape(const Shape& shape, const Options& options, size_t index, std::FILE* out) {
    switch (options.format) {
        case Format::LIST:
            if (index != 0) std::fputc('\n', out);
            write_vertex_list(shape, out);
            return 0;
        case Format::WKT:
            write_wkt(shape, out);
            return 0;
        case Format::GEOJSON:
            if (options.count != 0) {
                write_geojson_collection_item(shape, index, out);
            } else {
                write_geojson(shape, out);
            }
            return 0;
        case Format::GEOJSONSEQ:
            write_geojson_sequence_item(shape, out);
            return 0;
        case Format::SVG:
            write_svg(shape, out);
            return 0;
        case Format::TIFF:
            return write_image(shape, out) == -2 ? -2 : 0;
    }
    return 0;
}

void write_window(const std::vector<Shape>& window, const Options& options, const char* program,
                  ShapeRun& run, std::FILE* out, std::FILE* err) {
    for (const Shape& shape : window) {
        if (shape.outcome == Outcome::OUT_OF_MEMORY) {
            std::fprintf(err, messages::OUT_OF_MEMORY, program);
            run.status = EXIT_FAILURE_AT_RUN;
            run.stopped = true;
            return;
        }
        if (run.tries != 0 && !acceptable(shape, options)) {
            if (++run.failures < run.tries) continue;
            // The failures are consecutive seeds ending with this one: with 10 tries used up at
            // seed 51, the message names seeds 42 to 51.
            std::fprintf(
                err,
                options.no_collinear != 0 ? messages::NO_STRICT_SHAPE : messages::NO_COMPLETE_SHAPE,
                program, run.tries, shape.seed - (run.tries - 1), shape.seed);
            run.status = EXIT_FAILURE_AT_RUN;
            run.stopped = true;
            return;
        }
        // Only a run with tries 0 gets here with an incomplete shape, since otherwise it was
        // passed over above.
        if (shape.outcome != Outcome::COMPLETE) {
            report(shape, program, err);
            run.status = EXIT_FAILURE_AT_RUN;
        }
        if (run.tries != 0) std::fprintf(err, messages::SEED_WRITTEN, shape.seed);
        if (write_shape(shape, options, run.written, out) != 0) {
            std::fprintf(err, messages::OUT_OF_MEMORY, program);
            run.status = EXIT_FAILURE_AT_RUN;
            run.stopped = true;
            return;
        }
        run.failures = 0;
        if (std::ferror(out) != 0) {
            // Saved at once because later library calls may change errno; run_shapes falls back on
            // it when the final flush sets none.
            run.write_errno = errno;
            run.stopped = true;
            return;
        }
        // Shapes of the window beyond the wanted count are dropped unwritten.
        if (++run.written == run.wanted) {
            run.stopped = true;
            return;
        }
    }
}

}  // namespace

// -H 0 also counts as a shape request, because only -1 means that -H is absent.
bool makes_shapes(const Options& options) {
    return options.holes >= 0 || options.parts != 0 || options.no_collinear != 0;
}

int run_shapes(const Options& options, uint32_t seed, const char* program, std::FILE* out,
               std::FILE* err) {
    ShapeRequest checked = request_of(options, seed);
    const int32_t parts = std::max(options.parts, 1);
    // When more than one seed may be used, the drawn counts are not known yet, so the check takes
    // the largest, 99 per part: -m 5 -c 10 is checked with 495.
    const bool several_seeds = options.count > 1 || options.tries != 0 || options.no_collinear;
    if (options.nedges_given == 0) {
        // Without -n each part has the seed's drawn count; each must fit.
        checked.nedges = (several_seeds ? 99 : options.nedges) * parts;
    }
    const std::string fault = shape_range_message(checked);
    if (!fault.empty()) {
        std::fprintf(err, messages::SHAPE_OUT_OF_RANGE, program, fault.c_str());
        return EXIT_USAGE;
    }
    uint32_t threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number of cores is unknown.
    threads = std::max(threads, 1u);
    limit_allocator_arenas();
    ShapeRun run{
        options.count != 0 ? options.count : 1, 0, 0,
        options.tries != 0 ? options.tries : (options.no_collinear != 0 ? COLLINEAR_TRIES : 0)};
    const bool collection = options.format == Format::GEOJSON && options.count != 0;
    if (collection) write_geojson_collection_begin(out);

    // The most vertices a shape may have: its outer rings and every hole at
    // its largest size.
    const auto outer = static_cast<uint64_t>(checked.nedges);
    const uint64_t largest_hole = options.hole_high != 0 ? static_cast<uint64_t>(options.hole_high)
                                                         : std::max<uint64_t>(3, outer / 4);
    const uint64_t per_shape =
        outer + static_cast<uint64_t>(checked.holes) * static_cast<uint64_t>(parts) * largest_hole;
    // With -n 1000 -H 10 a hole has at most 250 vertices and a shape 3500, so a window holds up to
    // 1198 shapes. The lower bound gives each thread a shape even when shapes are huge.
    const uint64_t limit = std::clamp<uint64_t>(WINDOW_VERTICES / per_shape, threads, MAX_WINDOW);
    uint32_t next_seed = seed;
    // Each window is built, then written: a write error stops the run before
    // another window is begun.
    while (!run.stopped) {
        uint64_t size = run.wanted - run.written;
        // With tries, some seeds may be passed over, so even one missing shape is worth a seed per
        // thread.
        if (run.tries != 0) size = std::max<uint64_t>(size, threads);
        size = std::min(size, limit);
        ShapeBatchRequest batch;
        batch.first = request_of(options, next_seed);
        batch.count = static_cast<uint32_t>(size);
        batch.threads = threads;
        batch.default_nedges_per_seed = options.nedges_given == 0;
        const std::vector<Shape> window = build_shape_batch(batch);
        next_seed += batch.count;
        // stopped is not set on this path, so the break is what ends the loop.
        if (window.empty()) {
            std::fprintf(err, messages::OUT_OF_MEMORY, program);
            run.status = EXIT_FAILURE_AT_RUN;
            break;
        }
        write_window(window, options, program, run, out, err);
    }
    // The collection is closed even after a run that stopped early, unless the stream has already
    // failed.
    if (collection && std::ferror(out) == 0) write_geojson_collection_end(out);
    // Cleared so that a nonzero errno after the flush belongs to the flush and not to an earlier
    // call.
    errno = 0;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (!failed) return run.status;
    if (errno == 0) errno = run.write_errno;
    std::fprintf(err, messages::WRITE_ERROR, program,
                 errno != 0 ? std::strerror(errno) : "output stream error");
    return EXIT_FAILURE_AT_RUN;
}

}  // namespace gridpoly
