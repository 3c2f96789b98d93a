// Builds the polygons of a run of seeds on every core and writes each as one
// line of well-known text, in seed order, for a GIS tool or a geometry test
// to read (shapely.wkt.loads, GEOS, PostGIS ST_GeomFromText, ...). A summary
// of the outcomes goes to standard error.
//
//     batch_wkt [count [nedges [first_seed [xmax [ymax]]]]]
//
// The defaults: 1000 polygons of 20 vertices from seed 0 on 256 x 256. The
// same arguments give the same bytes on any machine and with any number of
// cores.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace {

int64_t argument(int argc, char** argv, int index, int64_t fallback) {
    return argc > index ? std::strtoll(argv[index], nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    gridpoly::BatchRequest request;
    request.count = static_cast<uint32_t>(argument(argc, argv, 1, 1000));
    request.nedges = static_cast<int32_t>(argument(argc, argv, 2, 20));
    request.first_seed = static_cast<uint32_t>(argument(argc, argv, 3, 0));
    request.grid = {static_cast<int32_t>(argument(argc, argv, 4, 256)),
                    static_cast<int32_t>(argument(argc, argv, 5, 256))};
    request.threads = 0;  // every hardware thread

    const std::string fault = gridpoly::range_message(request.nedges, request.grid);
    if (!fault.empty()) {
        std::fprintf(stderr, "batch_wkt: %s\n", fault.c_str());
        return 2;
    }
    const std::vector<gridpoly::Polygon> polygons = gridpoly::build_batch(request);
    if (polygons.size() != request.count) {
        std::fputs("batch_wkt: out of memory\n", stderr);
        return 1;
    }

    uint32_t complete = 0;
    for (const gridpoly::Polygon& polygon : polygons) {
        // A polygon that is not complete still has its WKT: the partial
        // polygon of a nonconvergence, or POLYGON EMPTY.
        gridpoly::write_wkt(polygon, stdout);
        if (polygon.outcome == gridpoly::Outcome::COMPLETE) {
            ++complete;
        } else {
            std::fprintf(stderr, "seed %u: %s\n", polygon.seed,
                         gridpoly::to_string(polygon.outcome));
        }
    }
    std::fprintf(stderr, "%u of %u polygons complete\n", complete, request.count);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
