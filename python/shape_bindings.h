#pragma once

#include <pybind11/pybind11.h>

namespace gridpoly {

// Adds Shape, shape_range_message, _build_shape and _build_shape_batch to m.
void bind_shapes(pybind11::module_& m);

}  // namespace gridpoly
