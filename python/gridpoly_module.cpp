// The library as the extension module gridpoly._gridpoly. It converts and
// releases the interpreter; the package's __init__.py checks the arguments
// first, so every call here gets values within the library's ranges.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace py = pybind11;

namespace gridpoly {
namespace {

// A build and the request it came from.
struct Built {
    Polygon polygon;
    uint32_t seed;
    int32_t nedges;
};

// The bytes one of the library's stream writers produces, or an empty string
// when the stream cannot be opened.
template <typename Writer>
py::bytes written_bytes(Writer write) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) throw std::bad_alloc();
    write(out);
    std::fclose(out);
    py::bytes result(buffer, size);
    std::free(buffer);
    return result;
}

// The points as a read-only (n, 2) int32 array over the polygon's own memory,
// which owner keeps alive.
py::array point_array(const std::vector<Point>& points, py::handle owner) {
    static_assert(sizeof(Point) == 2 * sizeof(int32_t));
    const auto count = static_cast<py::ssize_t>(points.size());
    py::array array(
        py::dtype::of<int32_t>(), {count, py::ssize_t{2}},
        {static_cast<py::ssize_t>(sizeof(Point)), static_cast<py::ssize_t>(sizeof(int32_t))},
        static_cast<const void*>(points.data()), owner);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

Built build_one(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    return Built{build_polygon(seed, nedges, xmax, ymax), seed, nedges};
}

// Other Python threads run while the polygon is built.
Built build(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    py::gil_scoped_release release;
    return build_one(seed, nedges, xmax, ymax);
}

std::vector<Built> build_batch(uint32_t first_seed, uint32_t count, int32_t nedges, int32_t xmax,
                               int32_t ymax, uint32_t threads) {
    std::vector<Built> built(count);
    py::gil_scoped_release release;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (uint32_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (uint32_t i = t; i < count; i += threads) {
                built[i] = build_one(first_seed + i, nedges, xmax, ymax);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return built;
}

bool same(const Built& a, const Built& b) {
    return a.seed == b.seed && a.nedges == b.nedges && a.polygon.outcome == b.polygon.outcome &&
           a.polygon.xmax == b.polygon.xmax && a.polygon.ymax == b.polygon.ymax &&
           a.polygon.vertices == b.polygon.vertices && a.polygon.leftover == b.polygon.leftover;
}

}  // namespace
}  // namespace gridpoly

PYBIND11_MODULE(_gridpoly, m) {
    using namespace gridpoly;
    m.doc() = "The gridpoly library: random simple polygons on an integer grid.";

    py::enum_<Outcome>(m, "Outcome", "How a build ended.")
        .value("COMPLETE", Outcome::COMPLETE, "every point is a vertex")
        .value("NONCONVERGENCE", Outcome::NONCONVERGENCE,
               "no edge was left to try: a partial polygon and leftover points")
        .value("ON_ONE_LINE", Outcome::ON_ONE_LINE, "all points fell on one line: no polygon")
        .value("OUT_OF_RANGE", Outcome::OUT_OF_RANGE, "nedges or the grid out of range")
        .value("OUT_OF_MEMORY", Outcome::OUT_OF_MEMORY, "a working array could not be allocated");

    py::class_<Built>(m, "Polygon", "One built polygon and the request it came from.")
        .def_property_readonly(
            "outcome", [](const Built& b) { return b.polygon.outcome; }, "an Outcome")
        .def_property_readonly(
            "vertices",
            [](py::object self) {
                return point_array(self.cast<const Built&>().polygon.vertices, self);
            },
            "(n, 2) int32 array of (x, y), in the order of the command's vertex list: "
            "counter-clockwise with y up, the first vertex not repeated")
        .def_property_readonly(
            "leftover",
            [](py::object self) {
                return point_array(self.cast<const Built&>().polygon.leftover, self);
            },
            "(m, 2) int32 array of the points that never became vertices (after a "
            "nonconvergence; empty otherwise)")
        .def_readonly("seed", &Built::seed)
        .def_readonly("nedges", &Built::nedges, "the vertex count asked for")
        .def_property_readonly("xmax", [](const Built& b) { return b.polygon.xmax; })
        .def_property_readonly("ymax", [](const Built& b) { return b.polygon.ymax; })
        .def("__len__", [](const Built& b) { return b.polygon.vertices.size(); })
        .def("__eq__", [](const Built& a, const Built& b) { return same(a, b); })
        .def(
            "to_vertex_list",
            [](const Built& b) {
                return written_bytes([&](std::FILE* out) { write_vertex_list(b.polygon, out); })
                    .attr("decode")("ascii");
            },
            "the command's -a output: one \"x,y\\n\" line per vertex")
        .def(
            "to_tiff",
            [](const Built& b) {
                int32_t status = 0;
                py::bytes bytes =
                    written_bytes([&](std::FILE* out) { status = write_image(b.polygon, out); });
                if (status == -2) throw std::bad_alloc();
                if (status != 0) throw py::value_error("the polygon has no vertices to draw");
                return bytes;
            },
            "the command's picture: the bytes of an uncompressed RGB TIFF file")
        .def(
            "to_shapely",
            [](py::object self) {
                // Imported here: shapely is needed only by those who call this.
                py::object shape = py::module_::import("shapely.geometry").attr("Polygon");
                const Built& b = self.cast<const Built&>();
                if (b.polygon.vertices.empty()) return shape();
                return shape(point_array(b.polygon.vertices, self));
            },
            "the vertices as a shapely.geometry.Polygon (an empty one when there are none); "
            "needs shapely")
        .def("__repr__", [](const Built& b) {
            return "<gridpoly.Polygon seed=" + std::to_string(b.seed) +
                   " nedges=" + std::to_string(b.nedges) +
                   " grid=" + std::to_string(b.polygon.xmax) + "x" +
                   std::to_string(b.polygon.ymax) + " " +
                   py::str(py::cast(b.polygon.outcome)).cast<std::string>() + " " +
                   std::to_string(b.polygon.vertices.size()) + " vertices>";
        });

    m.def("_build", &build, py::arg("seed"), py::arg("nedges"), py::arg("xmax"), py::arg("ymax"));
    m.def("_build_batch", &build_batch, py::arg("first_seed"), py::arg("count"), py::arg("nedges"),
          py::arg("xmax"), py::arg("ymax"), py::arg("threads"));
}
