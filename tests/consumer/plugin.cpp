/*
 * Asks build_batch for one polygon and checks the batch size before reading its outcome; a failure
 * writes nothing.
 */
#include "plugin.h"

#include <vector>

#include "gridpoly/gridpoly.h"

extern "C" int plugin_write_vertex_list(std::FILE* out) {
    const std::vector<gridpoly::Polygon> batch =
        gridpoly::build_batch({1000000000u, 1, 30, {256, 256}, 2});
    if (batch.size() != 1 || batch[0].outcome != gridpoly::Outcome::COMPLETE) return 1;
    gridpoly::write_vertex_list(batch[0], out);
    return 0;
}
