// Polygons with holes and multipolygons: each part's outer ring by the
// construction that build_polygon runs, then its holes, all from one
// generator sequence that starts at the seed.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <new>

#include "construction/core/cancel_flag.h"
#include "construction/core/random_source.h"
#include "construction/holes/holes.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion.h"
#include "gridpoly/gridpoly.h"
#include "library/bounded_thread.h"
#include "library/range_check.h"

namespace gridpoly {

namespace {

// Where the parts of a multipolygon go on the grid.
struct PartLayout {
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t width = 0;  // each sub-grid's
    int32_t height = 0;
};

// Takes the fewest columns whose square holds all the parts, then as many rows as that needs. For
// 5 parts on 100 x 100 that is 3 columns and 2 rows, with sub-grids of (100 - 2) / 3 = 32 by (100
// - 1) / 2 = 49 cells.
PartLayout part_layout(const ShapeRequest& request) {
    PartLayout layout;
    // parts 0 asks for a plain polygon and counts as one part, whose sub-grid is then the whole
    // grid.
    const int32_t parts = std::max(request.parts, 1);
    while (layout.columns * layout.columns < parts) ++layout.columns;
    layout.rows = (parts + layout.columns - 1) / layout.columns;
    // One empty line of cells between neighbours is taken off before dividing, so parts cannot
    // touch. On a small grid the result can fall below 2, which shape_range_message refuses.
    layout.width = (request.grid.xmax - layout.columns + 1) / layout.columns;
    layout.height = (request.grid.ymax - layout.rows + 1) / layout.rows;
    return layout;
}

// Shares nedges out evenly, the remainder going one each to the first parts: 11 over 3 parts gives
// 4, 4, 3. Part 0 thus has the most and the last part the fewest, which shape_range_message relies
// on.
int32_t part_nedges(const ShapeRequest& request, int32_t part) {
    const int32_t parts = std::max(request.parts, 1);
    return request.nedges / parts + (part < request.nedges % parts ? 1 : 0);
}

// A hole_low of 0 asks for the default sizes, from 3 to a quarter of this part's own edges but at
// least 3: 40 edges give 3 to 10, 8 edges give 3 to 3.
HoleSizes hole_sizes(const ShapeRequest& request, int32_t nedges) {
    if (request.hole_low == 0) {
        return HoleSizes{3, static_cast<uint32_t>(std::max(3, nedges / 4))};
    }
    return HoleSizes{static_cast<uint32_t>(request.hole_low),
                     static_cast<uint32_t>(request.hole_high)};
}

// One part at origin: its outer ring, then its holes. Returns the ring's
// insertion result, or the set-up's failure, or CANCELLED.
Outcome build_part(const ShapeRequest& request, int32_t nedges, const PartLayout& layout,
                   Point origin, bool first, Shape& shape) {
    ConstructionRun run;
    // Only the first part sets the seed. Each later one goes on from the state that the part
    // before it left, so the parts have to be built in index order to give the same shape for a
    // seed.
    const SetupStatus status = first
                                   ? set_up_construction(request.seed, nedges, layout.width,
                                                         layout.height, run, request.cancel)
                                   : set_up_construction_from_current_state(
                                         nedges, layout.width, layout.height, run, request.cancel);
    if (status == SetupStatus::ON_ONE_LINE) return Outcome::ON_ONE_LINE;
    if (status == SetupStatus::OUT_OF_MEMORY) return Outcome::OUT_OF_MEMORY;
    if (status == SetupStatus::CANCELLED) return Outcome::CANCELLED;
    const InsertionResult inserted = triangulated_insert_all_points(
        run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(), run.vertex_count,
        run.polygon.data(), nullptr, request.cancel);
    if (inserted == InsertionResult::OUT_OF_MEMORY) return Outcome::OUT_OF_MEMORY;
    if (inserted == InsertionResult::CANCELLED) return Outcome::CANCELLED;

    ShapePart part;
    const Point* polygon = run.polygon.data();
    // The construction's ring runs clockwise with y up; reading it backwards stores the shell
    // counter-clockwise. The holes are built against this reversed ring.
    part.shell.assign(std::make_reverse_iterator(polygon + run.vertex_count),
                      std::make_reverse_iterator(polygon));
    // shape.leftover is shared by all parts. This marks where the present part's points begin, for
    // the shift further down.
    const size_t leftover_before = shape.leftover.size();
    // The first run.remaining entries of run.points are those the ring did not take in. They are
    // recorded as leftover here and also handed to build_holes, together with the leftover list
    // itself.
    shape.leftover.insert(shape.leftover.end(), run.points.data(),
                          run.points.data() + run.remaining);
    const HolesBuilt holes =
        build_holes(part.shell.data(), static_cast<uint32_t>(part.shell.size()), run.points.data(),
                    run.remaining, static_cast<uint32_t>(request.holes),
                    hole_sizes(request, nedges), part.holes, shape.leftover, request.cancel);
    if (holes.out_of_memory) return Outcome::OUT_OF_MEMORY;
    if (holes.cancelled) return Outcome::CANCELLED;
    // Into the part's place on the grid.
    for (Point& p : part.shell) p = Point{p.x + origin.x, p.y + origin.y};
    for (auto& hole : part.holes) {
        for (Point& p : hole) p = Point{p.x + origin.x, p.y + origin.y};
    }
    // Starts at this part's first point, because the earlier ones were moved when their own part
    // was built and would otherwise be shifted twice.
    for (size_t i = leftover_before; i < shape.leftover.size(); ++i) {
        shape.leftover[i] = Point{shape.leftover[i].x + origin.x, shape.leftover[i].y + origin.y};
    }
    shape.holes_made += holes.made;
    shape.holes_partial += holes.partial;
    // An insertion that ended in some other way than COMPLETE still yields a part with its ring;
    // that part, or one with a partial or absent hole, is kept and reported as NONCONVERGENCE.
    const bool full = inserted == InsertionResult::COMPLETE && holes.partial == 0 &&
                      holes.made == static_cast<uint32_t>(request.holes);
    shape.parts.push_back(std::move(part));
    return full ? Outcome::COMPLETE : Outcome::NONCONVERGENCE;
}

// A shape of the request with no rings: one never built, or one whose build
// failed as a whole.
Shape unbuilt(const ShapeRequest& request, Outcome outcome) {
    // Copies the request's options into the result, so that a failed shape still tells what was
    // asked for. build also starts from this shape and fills in the parts.
    Shape shape;
    shape.outcome = outcome;
    shape.xmax = request.grid.xmax;
    shape.ymax = request.grid.ymax;
    shape.seed = request.seed;
    shape.nedges = request.nedges;
    shape.holes = request.holes;
    shape.parts_asked = request.parts;
    return shape;
}

// The range check comes first, since the layout and the casts to unsigned in build_part count on
// values within range. A part that fails as a whole discards the parts already built, while one
// that does not converge lets the loop go on.
Shape build(const ShapeRequest& request) {
    if (!shape_range_message(request).empty()) return unbuilt(request, Outcome::OUT_OF_RANGE);
    if (cancel_requested(request.cancel)) return unbuilt(request, Outcome::CANCELLED);
    Shape shape = unbuilt(request, Outcome::COMPLETE);
    const PartLayout layout = part_layout(request);
    const int32_t parts = std::max(request.parts, 1);
    for (int32_t k = 0; k < parts; ++k) {
        // Parts fill the layout row by row, one cell apart. With 3 columns and sub-grids of 32 x
        // 49, part 4 is in column 1 of row 1 and starts at (33, 50).
        const Point origin{(k % layout.columns) * (layout.width + 1),
                           (k / layout.columns) * (layout.height + 1)};
        const Outcome part =
            build_part(request, part_nedges(request, k), layout, origin, k == 0, shape);
        if (part == Outcome::ON_ONE_LINE || part == Outcome::OUT_OF_MEMORY ||
            part == Outcome::CANCELLED) {
            return unbuilt(request, part);
        }
        // Once set this stays, even if all later parts are complete.
        if (part == Outcome::NONCONVERGENCE) shape.outcome = Outcome::NONCONVERGENCE;
    }
    return shape;
}

// A corner is collinear when the cross product of its two directions is zero: (0,0), (2,1), (4,2)
// gives 2 * 2 == 1 * 4. Edges that double back on themselves count too.
bool collinear_corner(const std::vector<Point>& ring) {
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        // n is added first because the index is unsigned; i = 0 then wraps to the last vertex.
        const Point& a = ring[(i + n - 1) % n];
        const Point& b = ring[i];
        const Point& c = ring[(i + 1) % n];
        if (int64_t{b.x - a.x} * (c.y - a.y) == int64_t{b.y - a.y} * (c.x - a.x)) return true;
    }
    return false;
}

// The loop that every thread of a batch runs. Shape k depends only on the request and on k, and
// goes into slot k, so the results do not depend on which thread took it, and no lock is needed as
// each slot has one writer.
void build_runs(const ShapeBatchRequest& request, std::atomic<uint32_t>& next, Shape* results) {
    constexpr uint32_t TAKE = 8;
    for (;;) {
        // The atomic add alone gives each thread a run of its own, so relaxed order is enough; the
        // finished shapes reach the caller through the join.
        const uint32_t begin = next.fetch_add(TAKE, std::memory_order_relaxed);
        if (begin >= request.count) return;
        // The last run may be short: a count of 20 gives 0 to 7, 8 to 15 and 16 to 19.
        const uint32_t end = std::min(request.count - begin, TAKE) + begin;
        for (uint32_t k = begin; k < end; ++k) {
            ShapeRequest one = request.first;
            one.seed = request.first.seed + k;
            // The default is looked up for each seed and multiplied by the number of parts, so
            // that part_nedges gives every part the full default.
            if (request.default_nedges_per_seed) {
                one.nedges = default_nedges(one.seed) * std::max(one.parts, 1);
            }
            // build_shape rather than build, so that running out of memory becomes this slot's
            // outcome and no std::bad_alloc leaves a thread's start function.
            results[k] = build_shape(one);
        }
    }
}

// What the threads of one batch share.
struct ShapeBatchWork {
    const ShapeBatchRequest* request;
    std::atomic<uint32_t>* next;
    Shape* results;
};

void* build_runs_on_thread(void* argument) {
    const ShapeBatchWork& work = *static_cast<const ShapeBatchWork*>(argument);
    build_runs(*work.request, *work.next, work.results);
    return nullptr;
}

}  // namespace

// Returns the first broken limit in words, or an empty string. The hole and part limits are tested
// before the grid, and the grid before part_layout divides it up.
std::string shape_range_message(const ShapeRequest& request) {
    char text[200];
    if (request.holes < 0 || request.holes > MAX_HOLES) {
        std::snprintf(text, sizeof text, "holes is %d, must be from 0 to %d", request.holes,
                      MAX_HOLES);
        return text;
    }
    // The defaults need both sizes to be 0; a pair such as 0 to 5 is refused below.
    const bool default_sizes = request.hole_low == 0 && request.hole_high == 0;
    if (!default_sizes && (request.hole_low < 3 || request.hole_high < request.hole_low ||
                           request.hole_high > MAX_HOLE_SIZE)) {
        std::snprintf(text, sizeof text,
                      "hole sizes are %d to %d, must be from 3 to %d, the first at most the "
                      "second",
                      request.hole_low, request.hole_high, MAX_HOLE_SIZE);
        return text;
    }
    if (request.parts < 0 || request.parts > MAX_PARTS) {
        std::snprintf(text, sizeof text, "parts is %d, must be from 0 to %d", request.parts,
                      MAX_PARTS);
        return text;
    }
    std::string grid = range_message(request.nedges, request.grid);
    // With parts 0 or 1 the only part has the whole grid, which range_message has just checked.
    if (!grid.empty() || request.parts <= 1) return grid;
    const PartLayout layout = part_layout(request);
    // For example, 10 parts on 8 x 8 make 4 columns, and (8 - 3) / 4 leaves a width of 1.
    if (layout.width < 2 || layout.height < 2) {
        std::snprintf(text, sizeof text,
                      "%d parts need sub-grids of at least 2 x 2, and the %d x %d grid gives "
                      "%d x %d",
                      request.parts, request.grid.xmax, request.grid.ymax, layout.width,
                      layout.height);
        return text;
    }
    const int64_t cells = int64_t{layout.width} * layout.height;
    // The last part has the fewest edges and part 0 the most, so these two stand for all. 8 edges
    // over 3 parts are 3, 3, 2, and the 2 is refused.
    if (part_nedges(request, request.parts - 1) < 3 || part_nedges(request, 0) > cells) {
        std::snprintf(text, sizeof text,
                      "nedges is %d, must be from 3 to %lld per part for %d parts of %d x %d",
                      request.nedges, static_cast<long long>(cells), request.parts, layout.width,
                      layout.height);
        return text;
    }
    return {};
}

// Memory that runs out anywhere in build drops the whole shape, finished parts included.
Shape build_shape(const ShapeRequest& request) {
    try {
        return build(request);
    } catch (const std::bad_alloc&) {
        return unbuilt(request, Outcome::OUT_OF_MEMORY);
    }
}

// Sizes the results before any thread starts, so that the slots stay put while threads write them.
// If that allocation fails, the vector comes back empty.
std::vector<Shape> build_shape_batch(const ShapeBatchRequest& request) {
    std::vector<Shape> results;
    try {
        results.resize(request.count);
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
    // The calling thread works too, hence one helper fewer. It takes runs until none are left, so
    // the batch is finished even with no helpers.
    const uint32_t threads = batch_thread_count(request.threads, request.count);
    std::atomic<uint32_t> next{0};
    ShapeBatchWork work{&request, &next, results.data()};
    std::vector<pthread_t> helpers;
    start_bounded_threads(build_runs_on_thread, &work, threads - 1, helpers);
    build_runs(request, next, results.data());
    // The helpers use work, next and the slots of results, all owned by this call, so they must
    // end before it returns.
    join_threads(helpers);
    return results;
}

// Returns 1 at the first collinear corner of any shell or hole, and 0 if there is none, as for a
// shape without parts.
int32_t has_collinear_corner(const Shape& shape) {
    for (const ShapePart& part : shape.parts) {
        if (collinear_corner(part.shell)) return 1;
        for (const auto& hole : part.holes) {
            if (collinear_corner(hole)) return 1;
        }
    }
    return 0;
}

}  // namespace gridpoly
