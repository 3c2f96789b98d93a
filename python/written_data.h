#pragma once

// How every binding of the module hands the library's data to Python.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "gridpoly/point.h"

namespace gridpoly {

// The bytes that one of the library's stream writers produces, gathered in
// memory.
template <typename Writer>
pybind11::bytes written_bytes(Writer write) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) throw std::bad_alloc();
    write(out);
    std::fclose(out);
    pybind11::bytes result(buffer, size);
    std::free(buffer);
    return result;
}

// The points as a read-only (n, 2) int32 array over the polygon's or shape's
// own memory, which owner keeps alive.
inline pybind11::array point_array(const std::vector<Point>& points, pybind11::handle owner) {
    namespace py = pybind11;
    static_assert(sizeof(Point) == 2 * sizeof(int32_t));
    const auto count = static_cast<py::ssize_t>(points.size());
    py::array array(
        py::dtype::of<int32_t>(), {count, py::ssize_t{2}},
        {static_cast<py::ssize_t>(sizeof(Point)), static_cast<py::ssize_t>(sizeof(int32_t))},
        static_cast<const void*>(points.data()), owner);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

}  // namespace gridpoly
