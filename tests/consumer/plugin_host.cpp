// A program that knows gridpoly only through the shared object it links.
#include <cstdio>

#include "plugin.h"

int main() {
    if (plugin_write_vertex_list(stdout) != 0) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
