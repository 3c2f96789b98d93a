// Writes the text and vector formats of a few polygons into a directory, with
// their vertex lists beside them, for check_formats.py to read back with
// readers written apart from ours:
//     format_samples DIRECTORY
// For each case NAME: NAME.list (write_vertex_list), NAME.leftover (the
// leftover points, one "x,y" line each), NAME.wkt, NAME.json and NAME.svg;
// and batch.json, the FeatureCollection of a batch, with batch-K.list for
// its K-th polygon.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace {

using gridpoly::Outcome;
using gridpoly::Polygon;

struct Case {
    const char* name;
    gridpoly::BuildRequest request;
};

bool write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
}

std::string list_of(const std::vector<gridpoly::Point>& points) {
    std::string text;
    for (const gridpoly::Point& p : points) {
        text += std::to_string(p.x) + "," + std::to_string(p.y) + "\n";
    }
    return text;
}

// The first seed from first on whose polygon ends with outcome.
uint32_t seed_with(Outcome outcome, uint32_t first, int32_t nedges, gridpoly::Grid grid) {
    uint32_t seed = first;
    while (gridpoly::build_polygon({seed, nedges, grid}).outcome != outcome) ++seed;
    return seed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: format_samples DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const Case cases[] = {
        {"default", {1000000000u, 30, {256, 256}}},
        {"nonconvergent", {0, 99, {256, 256}}},
        {"crowded", {1100000020u, 30, {6, 6}}},
        {"oblong", {2024, 6, {7, 5}}},
        {"every_cell", {3, 9, {3, 3}}},
        {"large", {1750000000u, 20000, {32768, 32767}}},
        {"nonconvergent_large",
         {seed_with(Outcome::NONCONVERGENCE, 0, 150, {64, 64}), 150, {64, 64}}},
        {"on_one_line", {seed_with(Outcome::ON_ONE_LINE, 0, 3, {1000, 2}), 3, {1000, 2}}},
        {"out_of_range", {5, 2, {256, 256}}},
    };
    bool written = true;
    for (const Case& row : cases) {
        const Polygon polygon = gridpoly::build_polygon(row.request);
        const std::string base = dir + "/" + row.name;
        written = write_file(base + ".list", list_of(polygon.vertices)) && written;
        written = write_file(base + ".leftover", list_of(polygon.leftover)) && written;
        written = write_file(base + ".wkt", gridpoly::wkt_text(polygon)) && written;
        written = write_file(base + ".json", gridpoly::geojson_text(polygon)) && written;
        written = write_file(base + ".svg", gridpoly::svg_text(polygon)) && written;
    }

    const std::vector<Polygon> batch = gridpoly::build_batch({0, 40, 150, {64, 64}, 4});
    std::FILE* collection = std::fopen((dir + "/batch.json").c_str(), "wb");
    if (collection == nullptr) return 1;
    gridpoly::write_geojson_collection(batch, collection);
    written = std::fclose(collection) == 0 && written;
    for (size_t k = 0; k < batch.size(); ++k) {
        const std::string base = dir + "/batch-" + std::to_string(k);
        written = write_file(base + ".list", list_of(batch[k].vertices)) && written;
        written = write_file(base + ".leftover", list_of(batch[k].leftover)) && written;
    }
    return written ? 0 : 1;
}
