// The library's entry points: one build, and the two outputs of the command.

#include "gridpoly/gridpoly.h"

#include <atomic>
#include <iterator>
#include <memory>
#include <new>

#include "construction/setup/construction_setup.h"
#include "construction/core/random_source.h"
#include "construction/triangulated_insertion.h"
#include "image/picture.h"
#include "library/range_check.h"

namespace gridpoly {

namespace {

template <typename T>
std::unique_ptr<T[]> allocate_zeroed(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

Polygon build(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax,
              std::atomic<uint32_t>* progress) {
    Polygon result{Outcome::OUT_OF_RANGE, xmax, ymax, {}, {}, seed, nedges};
    if (range_fault(nedges, xmax, ymax) != RangeFault::NONE) return result;
    result.outcome = Outcome::OUT_OF_MEMORY;  // what every early return below but one means

    ConstructionRun run;
    switch (set_up_construction(seed, nedges, xmax, ymax, run)) {
        case SetupStatus::READY:
            break;
        case SetupStatus::ON_ONE_LINE:
            result.outcome = Outcome::ON_ONE_LINE;
            return result;
        case SetupStatus::OUT_OF_MEMORY:
            return result;
    }
    const InsertionResult inserted = triangulated_insert_all_points(
        run.edge_pool.data(), run.edge_count, run.remaining, run.points.data(), run.vertex_count,
        run.polygon.data(), progress);
    if (inserted == InsertionResult::OUT_OF_MEMORY) return result;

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

}  // namespace

Polygon build_polygon(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    return build(seed, nedges, xmax, ymax, nullptr);
}

Polygon build_polygon(const BuildRequest& request) {
    return build(request.seed, request.nedges, request.grid.xmax, request.grid.ymax,
                 request.progress);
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
    }
    return "unknown";  // a value cast from outside the enumeration
}

Point array_vertex(const Polygon& polygon, size_t i) {
    return polygon.vertices[polygon.vertices.size() - 1 - i];
}

void write_vertex_list(const Polygon& polygon, std::FILE* out) {
    for (const Point& vertex : polygon.vertices) std::fprintf(out, "%d,%d\n", vertex.x, vertex.y);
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
    if (!array) return -2;
    for (uint32_t i = 0; i < vertex_count; ++i) array[i] = array_vertex(polygon, i);
    return write_picture(vertex_count, array.get(), leftover_count, polygon.leftover.data(), xmax,
                         ymax, out)
               ? 0
               : -2;
}

}  // namespace gridpoly
