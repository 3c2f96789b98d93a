// The library's entry points: one build, and the two outputs of the command.

#include "gridpoly/gridpoly.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>

#include "construction/core/cancel_flag.h"
#include "construction/core/random_source.h"
#include "construction/setup/construction_setup.h"
#include "construction/triangulated_insertion.h"
#include "image/picture.h"
#include "library/build_scratch.h"
#include "library/range_check.h"

namespace gridpoly {

namespace {

template <typename T>
std::unique_ptr<T[]> allocate_zeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

Polygon build(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
              std::atomic<uint32_t>* progress, const std::atomic<bool>* cancel,
              BuildScratch& scratch, bool keep_scratch) {
    Polygon result{Outcome::OUT_OF_RANGE, xmax, ymax, {}, {}, seed, nedges};
    if (range_fault(nedges, xmax, ymax) != RangeFault::NONE) return result;
    if (cancel_requested(cancel)) {
        result.outcome = Outcome::CANCELLED;
        return result;
    }
    result.outcome = Outcome::OUT_OF_MEMORY;  // what every early return below but two means

    ConstructionRun& run = scratch.run;
    switch (set_up_construction(seed, nedges, xmax, ymax, run, cancel)) {
        case SetupStatus::READY:
            break;
        case SetupStatus::ON_ONE_LINE:
            result.outcome = Outcome::ON_ONE_LINE;
            return result;
        case SetupStatus::OUT_OF_MEMORY:
            return result;
        case SetupStatus::CANCELLED:
            result.outcome = Outcome::CANCELLED;
            return result;
    }
    const InsertionResult inserted = triangulated_insert_all_points(
        run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(), run.vertex_count,
        run.polygon.data(), scratch.insertion, progress, cancel);
    // A build of its own gives the insertion's memory back before the result
    // takes its copies, so that its peak is no higher than the insertion's.
    if (!keep_scratch) scratch.insertion = InsertionScratch{};
    if (inserted == InsertionResult::OUT_OF_MEMORY) return result;
    if (inserted == InsertionResult::CANCELLED) {
        result.outcome = Outcome::CANCELLED;
        return result;
    }

    try {
        const Point* polygon = run.polygon.data();
        result.vertices.assign(std::make_reverse_iterator(polygon + run.vertex_count),
                               std::make_reverse_iterator(polygon));
        result.leftover.assign(run.points.data(), run.points.data() + run.remaining);
    } catch (const std::bad_alloc&) {
        return Polygon{Outcome::OUT_OF_MEMORY, xmax, ymax, {}, {}, seed, nedges};
    }
    result.outcome =
        inserted == InsertionResult::COMPLETE ? Outcome::COMPLETE : Outcome::NONCONVERGENCE;
    return result;
}

bool on_grid(const std::vector<Point>& points, int32_t xmax, int32_t ymax) {
    return std::all_of(points.begin(), points.end(), [xmax, ymax](const Point& p) {
        return p.x >= 0 && p.x < xmax && p.y >= 0 && p.y < ymax;
    });
}

// What write_image needs of a polygon that reads as built: what a build of
// its request could have given, as far as the picture depends on it.
bool fits_its_grid(const Polygon& polygon) {
    if (range_fault(polygon.nedges, polygon.xmax, polygon.ymax) != RangeFault::NONE) return false;
    const size_t vertex_count = polygon.vertices.size();
    const size_t leftover_count = polygon.leftover.size();
    if (vertex_count < 3 || vertex_count + leftover_count != static_cast<size_t>(polygon.nedges)) {
        return false;
    }
    if (polygon.outcome == Outcome::COMPLETE && leftover_count != 0) return false;
    return on_grid(polygon.vertices, polygon.xmax, polygon.ymax) &&
           on_grid(polygon.leftover, polygon.xmax, polygon.ymax);
}

}  // namespace

Polygon build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    BuildScratch scratch;
    return build(seed, nedges, xmax, ymax, nullptr, nullptr, scratch, false);
}

Polygon build_polygon(const BuildRequest& request) {
    BuildScratch scratch;
    return build(request.seed, request.nedges, request.grid.xmax, request.grid.ymax,
                 request.progress, request.cancel, scratch, false);
}

Polygon build_polygon_reusing(const BuildRequest& request, BuildScratch& scratch) {
    return build(request.seed, request.nedges, request.grid.xmax, request.grid.ymax,
                 request.progress, request.cancel, scratch, true);
}

int32_t default_nedges(uint32_t seed) {
    rng_seed(seed);
    return rng_next() % 97 + 3;
}

const char* to_string(Outcome outcome) {
    switch (outcome) {
        case Outcome::COMPLETE:
            return "complete";
        case Outcome::NONCONVERGENCE:
            return "nonconvergence";
        case Outcome::ON_ONE_LINE:
            return "on_one_line";
        case Outcome::OUT_OF_RANGE:
            return "out_of_range";
        case Outcome::OUT_OF_MEMORY:
            return "out_of_memory";
        case Outcome::CANCELLED:
            return "cancelled";
    }
    return "unknown";  // a value cast from outside the enumeration
}

Point array_vertex(const Polygon& polygon, size_t i) {
    if (i >= polygon.vertices.size()) return NO_VERTEX;
    return polygon.vertices[polygon.vertices.size() - 1 - i];
}

void write_vertex_list(const Polygon& polygon, std::FILE* out) {
    for (const Point& vertex : polygon.vertices) std::fprintf(out, "%d,%d\n", vertex.x, vertex.y);
}

int32_t write_image(const Polygon& polygon, std::FILE* out) {
    if (polygon.outcome != Outcome::COMPLETE && polygon.outcome != Outcome::NONCONVERGENCE) {
        return IMAGE_NO_PICTURE;
    }
    // The raster is indexed by the points and sized by the grid: a polygon
    // edited or made by hand must not reach it unchecked.
    if (!fits_its_grid(polygon)) return IMAGE_INVALID;
    const auto vertex_count = static_cast<uint32_t>(polygon.vertices.size());
    const auto leftover_count = static_cast<uint32_t>(polygon.leftover.size());
    const int32_t xmax = polygon.xmax;
    const int32_t ymax = polygon.ymax;
    // The outline goes in the construction's order, since each edge is drawn
    // from its first vertex and the two directions may pick different cells.
    auto array = allocate_zeroed<Point>(vertex_count);
    if (!array) return IMAGE_OUT_OF_MEMORY;
    for (uint32_t i = 0; i < vertex_count; ++i) array[i] = array_vertex(polygon, i);
    return write_picture(vertex_count, array.get(), leftover_count, polygon.leftover.data(), xmax,
                         ymax, out)
               ? IMAGE_WRITTEN
               : IMAGE_OUT_OF_MEMORY;
}

}  // namespace gridpoly
