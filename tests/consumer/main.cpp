// Writes the vertex list of one seeded polygon to standard output and its
// picture to the file named by the first argument: the run that the command
// "gridpoly -a -n 30" (and "gridpoly -n 30") makes at clock second 1000000000.
#include <cstdio>

#include "gridpoly/gridpoly.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const gridpoly::Polygon polygon = gridpoly::build_polygon(1000000000u, 30, 256, 256);
    if (polygon.outcome != gridpoly::Outcome::COMPLETE) return 1;
    gridpoly::write_vertex_list(polygon, stdout);
    std::FILE* image = std::fopen(argv[1], "wb");
    if (image == nullptr || gridpoly::write_image(polygon, image) != 0) return 1;
    const bool image_written = std::fclose(image) == 0;
    return std::fflush(stdout) == 0 && image_written ? 0 : 1;
}
