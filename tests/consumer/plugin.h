#pragma once

#include <cstdio>

// The one entry point of a shared object that carries the installed gridpoly
// archive inside it: writes the vertex list of the polygon that
// "gridpoly -a -n 30" makes at clock second 1000000000 to out, built through
// a batch of one on two threads. Returns 0, or 1 when the build did not
// complete.
extern "C" int plugin_write_vertex_list(std::FILE* out);
