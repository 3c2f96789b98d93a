#include "cli/driver.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/messages.h"
#include "cli/options.h"
#include "cli/shape_driver.h"
#include "gridpoly/gridpoly.h"
#include "library/bounded_thread.h"
#include "library/range_check.h"

namespace gridpoly {

namespace {

// The largest vertex count that a run without -n draws.
constexpr int32_t MAX_DEFAULT_NEDGES = 99;

// A window of a batch holds at most this many polygons, and no more than
// about WINDOW_VERTICES vertices; a batch holds two windows at once (one
// written, the next one built), so its memory is bounded by these, not by -c.
constexpr uint64_t MAX_WINDOW = 16384;
constexpr uint64_t WINDOW_VERTICES = uint64_t{1} << 22;
constexpr uint64_t FIRST_WINDOW_PER_THREAD = 64;

// From this vertex count on a single build takes about a second or more, and
// a terminal is shown how far it has come (release build on a 2.6 GHz core:
// about 0.7 s at 60,000 vertices, 0.9 to 1.0 s at 70,000, with the vector draws).
constexpr int32_t PROGRESS_MIN_NEDGES = 70000;
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{200};

// The allocator's arenas for a batch's threads. glibc gives each thread an
// arena of its own up to 8 per core, and each reserves 64 MiB of address
// space (128 MiB while it is made), which under an address-space limit runs
// out long before the memory does. The builds allocate a few large arrays
// and small ones that the per-thread cache mostly serves. Measured on
// -f wkt -c 200000 -n 20 -j 15 (15 cores): one arena takes about half as long
// again as one per thread, two about a sixth, four about a tenth at most,
// eight the same; from 300 vertices on the count makes no difference. Four
// keep -j 15 within 256 MiB.
constexpr int BATCH_ARENAS = 4;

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

// Flushes out and turns a lost write into a reported failure; write_errno is
// the error of a write that failed before, when one did.
int finish(int status, const char* program, std::FILE* out, std::FILE* err, int write_errno = 0) {
    errno = 0;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (!failed) return status;
    if (errno == 0) errno = write_errno;
    std::fprintf(err, messages::WRITE_ERROR, program,
                 errno != 0 ? std::strerror(errno) : "output stream error");
    return EXIT_FAILURE_AT_RUN;
}

// Writes polygon number index of the run in the run's format. Returns 0, or
// -2 when the picture has no memory to be drawn in.
int32_t write_polygon(const Polygon& polygon, const Options& options, size_t index,
                      std::FILE* out) {
    switch (options.format) {
        case Format::LIST:
            if (index != 0) std::fputc('\n', out);
            write_vertex_list(polygon, out);
            return 0;
        case Format::WKT:
            write_wkt(polygon, out);
            return 0;
        case Format::GEOJSON:
            // With -c the polygons are the items of one FeatureCollection.
            if (options.count != 0) {
                write_geojson_collection_item(polygon, index, out);
            } else {
                write_geojson(polygon, out);
            }
            return 0;
        case Format::SVG:
            write_svg(polygon, out);
            return 0;
        case Format::GEOJSONSEQ:
            write_geojson_sequence_item(polygon, out);
            return 0;
        case Format::TIFF:
            return write_image(polygon, out) == IMAGE_OUT_OF_MEMORY ? -2 : 0;
    }
    return 0;
}

// build_polygon(request) on a thread of its own, while this one redraws the
// progress line on err every PROGRESS_INTERVAL and erases it at the end; the
// line is written only once the build has run that long. Without a thread to
// spare, the build runs here and nothing is shown.
Polygon build_showing_progress(BuildRequest request, const char* program, std::FILE* err) {
    std::atomic<uint32_t> progress{0};
    request.progress = &progress;
    std::future<Polygon> built;
    try {
        built = std::async(std::launch::async, [&request] { return build_polygon(request); });
    } catch (const std::system_error&) {
        return build_polygon(request);
    } catch (const std::bad_alloc&) {
        return build_polygon(request);
    }
    // The name alone keeps the line short enough not to wrap, which \r
    // could not take back.
    const char* slash = std::strrchr(program, '/');
    const char* name = slash != nullptr ? slash + 1 : program;
    bool shown = false;
    while (built.wait_for(PROGRESS_INTERVAL) == std::future_status::timeout) {
        std::fprintf(err, messages::PROGRESS, name, progress.load(std::memory_order_relaxed),
                     request.nedges);
        std::fflush(err);
        shown = true;
    }
    if (shown) {
        std::fputs(messages::PROGRESS_ERASE, err);
        std::fflush(err);
    }
    return built.get();
}

// One run of one polygon, as the command has always made it; a long build
// shows its progress when err is a terminal.
int run_single(const Options& options, uint32_t seed, const char* program, std::FILE* out,
               std::FILE* err, bool err_is_terminal) {
    // The library's own entry point, so that a program embedding it gets
    // these very vertices and bytes from the same seed.
    const BuildRequest request{seed, options.nedges, {options.xmax, options.ymax}};
    const Polygon polygon = err_is_terminal && options.nedges >= PROGRESS_MIN_NEDGES
                                ? build_showing_progress(request, program, err)
                                : build_polygon(request);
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
        case Outcome::CANCELLED:  // not reached: the request has no cancel flag
            return EXIT_FAILURE_AT_RUN;
    }
    if (write_polygon(polygon, options, 0, out) != 0) return out_of_memory(program, err);
    return finish(status, program, out, err);
}

// The window of polygons from first_seed on, size of them, built on threads
// threads; without -n each seed has the vertex count that a run at that seed
// draws. Empty when there is no memory for them. Once cancel is set, the
// builds not done end CANCELLED.
std::vector<Polygon> build_window(const Options& options, uint32_t first_seed, uint32_t size,
                                  uint32_t threads, const std::atomic<bool>* cancel = nullptr) {
    return build_batch(BatchRequest{first_seed, size, options.nedges,
                                    Grid{options.xmax, options.ymax}, threads,
                                    options.nedges_given == 0, cancel});
}

// A window built on a thread of its own while the one before is written.
struct WindowWork {
    const Options* options;
    uint32_t first_seed;
    uint32_t size;
    uint32_t threads;
    std::vector<Polygon>* built;
    const std::atomic<bool>* cancel;
};

void* build_window_on_thread(void* argument) {
    const WindowWork& work = *static_cast<const WindowWork*>(argument);
    *work.built =
        build_window(*work.options, work.first_seed, work.size, work.threads, work.cancel);
    return nullptr;
}

// How many polygons the next window builds, when needed more are to be
// written: as many as are needed, with -k spare seeds for those that come out
// partial (tried together on the threads), within the window's bounds. The
// first windows are smaller, so that writing starts early; each later one
// may be twice the one before (earlier is the size of the one before, 0 for
// the first).
uint32_t window_size(const Options& options, uint64_t needed, uint32_t threads, uint64_t earlier) {
    uint64_t size = needed;
    if (options.tries != 0) {
        size = std::max(needed, std::min<uint64_t>(threads, needed * options.tries));
    }
    const auto nedges =
        static_cast<uint64_t>(options.nedges_given != 0 ? options.nedges : MAX_DEFAULT_NEDGES);
    uint64_t limit = std::clamp<uint64_t>(WINDOW_VERTICES / nedges, threads, MAX_WINDOW);
    limit = std::min(limit,
                     std::max<uint64_t>(earlier * 2, uint64_t{threads} * FIRST_WINDOW_PER_THREAD));
    return static_cast<uint32_t>(std::min(size, limit));
}

// A batch in progress.
struct BatchState {
    uint32_t wanted;     // polygons to write: -c, or 1
    uint32_t written;    // polygons written so far
    uint32_t failures;   // with -k: seeds in a row that gave no complete polygon
    uint32_t next_seed;  // the first seed not yet built
    int status;          // the exit status so far
    bool stopped;        // nothing more is to be built or written
    int write_errno;     // the error of the write that failed, if one did
};

// Writes the polygons of window that the run takes, in seed order, with their
// messages; sets state.stopped when the run is over: all written, the tries
// of -k used up, no memory, or a write error.
void write_window(const std::vector<Polygon>& window, const Options& options, const char* program,
                  BatchState& state, std::FILE* out, std::FILE* err) {
    for (const Polygon& polygon : window) {
        if (polygon.outcome == Outcome::OUT_OF_MEMORY) {
            state.status = out_of_memory(program, err);
            state.stopped = true;
            return;
        }
        if (options.tries != 0 && polygon.outcome != Outcome::COMPLETE) {
            if (++state.failures < options.tries) continue;
            std::fprintf(err, messages::NO_COMPLETE_POLYGON, program, options.tries,
                         polygon.seed - (options.tries - 1), polygon.seed);
            state.status = EXIT_FAILURE_AT_RUN;
            state.stopped = true;
            return;
        }
        if (polygon.outcome == Outcome::NONCONVERGENCE) {
            std::fprintf(err, messages::NONCONVERGENCE_AT_SEED, program, polygon.seed,
                         static_cast<uint32_t>(polygon.vertices.size()), polygon.nedges);
            state.status = EXIT_FAILURE_AT_RUN;
        } else if (polygon.outcome == Outcome::ON_ONE_LINE) {
            // Written as an empty polygon, so that the k-th one written is
            // still the one of seed S + k.
            std::fprintf(err, messages::ON_ONE_LINE_AT_SEED, program, polygon.seed, polygon.nedges);
            state.status = EXIT_FAILURE_AT_RUN;
        }
        if (options.tries != 0) std::fprintf(err, messages::SEED_WRITTEN, polygon.seed);
        if (write_polygon(polygon, options, state.written, out) != 0) {
            state.status = out_of_memory(program, err);
            state.stopped = true;
            return;
        }
        state.failures = 0;
        if (std::ferror(out) != 0) {
            state.write_errno = errno;
            state.stopped = true;
            return;
        }
        if (++state.written == state.wanted) {
            state.stopped = true;
            return;
        }
    }
}

// How many polygons of window will be written, at most.
uint64_t polygons_taken(const std::vector<Polygon>& window, const Options& options) {
    if (options.tries == 0) return window.size();
    return static_cast<uint64_t>(std::count_if(window.begin(), window.end(), [](const Polygon& p) {
        return p.outcome == Outcome::COMPLETE;
    }));
}

// Several polygons (-c), or polygons that must come out complete (-k): built
// window by window on threads, the next window while the last one is written.
int run_batch(const Options& options, uint32_t first_seed, const char* program, std::FILE* out,
              std::FILE* err) {
    uint32_t threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    threads = std::max(threads, 1u);
    limit_allocator_arenas();
    BatchState state{
        options.count != 0 ? options.count : 1, 0, 0, first_seed, EXIT_COMPLETE, false, 0};
    const bool collection = options.format == Format::GEOJSON && options.count != 0;
    if (collection) write_geojson_collection_begin(out);

    uint32_t window = window_size(options, state.wanted, threads, 0);
    std::vector<Polygon> current = build_window(options, state.next_seed, window, threads);
    state.next_seed += window;
    while (!state.stopped) {
        if (current.empty()) {
            state.status = out_of_memory(program, err);
            break;
        }
        const uint64_t needed_after = state.wanted - state.written;
        const uint64_t taken = polygons_taken(current, options);
        std::vector<Polygon> upcoming;
        // Set once the run is over (a write error, above all), so that the
        // window being built stops at once instead of being built for nothing.
        std::atomic<bool> discard_upcoming{false};
        pthread_t builder{};
        bool building = false;
        WindowWork work{&options, state.next_seed, 0, threads, &upcoming, &discard_upcoming};
        if (taken < needed_after) {
            window = window_size(options, needed_after - taken, threads, window);
            work.size = window;
            state.next_seed += window;
            building = start_bounded_thread(build_window_on_thread, &work, builder) == 0;
            // No thread to spare: built here, in turn.
            if (!building) build_window_on_thread(&work);
        }
        write_window(current, options, program, state, out, err);
        if (state.stopped) discard_upcoming.store(true, std::memory_order_relaxed);
        if (building) pthread_join(builder, nullptr);
        current = std::move(upcoming);
    }
    // A lost write shows in the final flush; the rest is kept readable.
    if (collection && std::ferror(out) == 0) write_geojson_collection_end(out);
    return finish(state.status, program, out, err, state.write_errno);
}

}  // namespace

void limit_allocator_arenas() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, BATCH_ARENAS);
#endif
}

int run_program(int argc, char** argv, uint32_t seed, std::FILE* out, std::FILE* err,
                bool out_is_terminal, bool err_is_terminal) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "gridpoly";
    Options options{0, 0, 256, 256};
    // The first value always goes to the default, also when -n is given.
    options.nedges = default_nedges(seed);
    if (parse_options(argc, argv, options, err) != 0) return EXIT_USAGE;
    if (options.help != 0) {
        std::fprintf(out, messages::HELP_USAGE, program, program);
        std::fputs(messages::HELP_BODY, out);
        return finish(EXIT_COMPLETE, program, out, err);
    }
    if (options.version != 0) {
        std::fprintf(out, messages::VERSION, "gridpoly", GRIDPOLY_VERSION);
        return finish(EXIT_COMPLETE, program, out, err);
    }
    if (options.seed_given != 0) {
        seed = options.seed;
        if (options.nedges_given == 0) options.nedges = default_nedges(seed);
    }
    // Without -n every seed tried draws its own count: each must fit.
    const bool several_seeds = options.count > 1 || options.tries != 0;
    Options checked = options;
    if (several_seeds && options.nedges_given == 0) checked.nedges = MAX_DEFAULT_NEDGES;
    if (check_ranges(checked, program, err) != 0) return EXIT_USAGE;

    const bool picture = options.format == Format::TIFF || options.format == Format::SVG;
    if (picture && options.count > 1) {
        std::fprintf(err, messages::PICTURE_BATCH, program, options.count,
                     options.format == Format::TIFF ? "tiff" : "svg");
        return EXIT_USAGE;
    }
    if (options.format == Format::TIFF && options.format_given == 0 && out_is_terminal) {
        std::fprintf(err, messages::PICTURE_TO_TERMINAL, program);
        return EXIT_USAGE;
    }
    if (makes_shapes(options)) return run_shapes(options, seed, program, out, err);
    if (options.count == 0 && options.tries == 0)
        return run_single(options, seed, program, out, err, err_is_terminal);
    return run_batch(options, seed, program, out, err);
}

}  // namespace gridpoly
