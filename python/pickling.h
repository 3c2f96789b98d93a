#pragma once

#include <pybind11/pybind11.h>

namespace gridpoly {

// Makes m's Polygon and Shape picklable; both must be bound already.
void add_pickling(pybind11::module_& m);

}  // namespace gridpoly
