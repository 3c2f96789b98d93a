// The README's first C++ example as a program: built with only the language
// standard that the package declares, and pedantic errors, so that a package
// declaring less than the example needs fails to build it.
#include <gridpoly/gridpoly.h>

#include <cstdio>

int main() {
    // Polygon 17 of a series: 500 vertices on a 4096 x 4096 grid.
    const gridpoly::Polygon p =
        gridpoly::build_polygon({.seed = 17, .nedges = 500, .grid = {4096, 4096}});
    if (p.outcome == gridpoly::Outcome::COMPLETE) {
        gridpoly::write_vertex_list(p, stdout);
    } else {
        std::fprintf(stderr, "seed %u: %s\n", p.seed, gridpoly::to_string(p.outcome));
    }
    return p.outcome == gridpoly::Outcome::COMPLETE && std::fflush(stdout) == 0 ? 0 : 1;
}
