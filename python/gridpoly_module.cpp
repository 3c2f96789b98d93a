// The library as the extension module gridpoly._gridpoly. It converts, and
// builds with the interpreter released; the package's __init__.py checks the
// arguments first, so every call here gets values within the library's ranges.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"
#include "interruptible.h"
#include "pickling.h"
#include "shape_bindings.h"
#include "written_data.h"

namespace py = pybind11;

namespace gridpoly {
namespace {

// The lambda copies its four numbers and touches no Python object, which lets it run while the
// interpreter is released. The flag that run_interruptibly passes in goes to the library as the
// request's cancel pointer, so a build stopped through it ends with the outcome CANCELLED.
Polygon build(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax) {
    return run_interruptibly([=](const std::atomic<bool>* cancel) {
        // Filled by position, so the order must follow BuildRequest's fields; the nullptr is
        // progress, which is not reported here.
        return build_polygon(BuildRequest{seed, nedges, Grid{xmax, ymax}, nullptr, cancel});
    });
}

// nedges_per_seed: each seed with its own default count, nedges not read.
std::vector<Polygon> batch(uint32_t first_seed, uint32_t count, int32_t nedges, int32_t xmax,
                           int32_t ymax, uint32_t threads, bool nedges_per_seed) {
    std::vector<Polygon> polygons = run_interruptibly([=](const std::atomic<bool>* cancel) {
        // threads == 0 leaves the choice to the library, which takes the hardware concurrency.
        return build_batch(BatchRequest{first_seed, count, nedges, Grid{xmax, ymax}, threads,
                                        nedges_per_seed, cancel});
    });
    // build_batch reports a result vector it could not allocate by returning it empty, not by
    // throwing, so the size is the only sign. With count == 0 the sizes agree and an empty list is
    // returned. A single build that ran out of memory does not raise: it stays in the list with
    // the outcome OUT_OF_MEMORY.
    if (polygons.size() != count) throw std::bad_alloc();  // no room for the result
    return polygons;
}

// Equality covers the request, the outcome and the points in their order, so the same ring started
// at another vertex compares unequal. The cheap scalar fields come first, and the point lists are
// walked only when those agree.
bool same(const Polygon& a, const Polygon& b) {
    return a.seed == b.seed && a.nedges == b.nedges && a.outcome == b.outcome && a.xmax == b.xmax &&
           a.ymax == b.ymax && a.vertices == b.vertices && a.leftover == b.leftover;
}

}  // namespace
}  // namespace gridpoly

// Runs when the module is imported. An exception here, such as NumPy missing, makes the import
// fail, whereas json and shapely are looked up only in the methods that use them.
PYBIND11_MODULE(_gridpoly, m) {
    using namespace gridpoly;
    m.doc() = "The gridpoly library: random simple polygons on an integer grid.";
    // NumPy's API is looked up once, here, under the import lock: looked up
    // on first use instead, two threads reading .vertices at once deadlock
    // (one holds the interpreter in the look-up, the other imports NumPy
    // within it).
    py::module_::import("numpy");
    static_cast<void>(py::detail::npy_api::get());
    static_cast<void>(py::dtype::of<int32_t>());

    // Registered before Polygon so that the signatures pybind11 generates for it can show the
    // Python name. A new enumerator needs a value here too, or Python has no name for it.
    py::enum_<Outcome>(m, "Outcome", "How a build ended.")
        .value("COMPLETE", Outcome::COMPLETE, "every point is a vertex")
        .value("NONCONVERGENCE", Outcome::NONCONVERGENCE,
               "no edge was left to try: a partial polygon and leftover points")
        .value("ON_ONE_LINE", Outcome::ON_ONE_LINE, "all points fell on one line: no polygon")
        .value("OUT_OF_RANGE", Outcome::OUT_OF_RANGE, "nedges or the grid out of range")
        .value("OUT_OF_MEMORY", Outcome::OUT_OF_MEMORY, "a working array could not be allocated")
        .value("CANCELLED", Outcome::CANCELLED, "the build was interrupted before it ended");

    py::class_<Polygon>(m, "Polygon", "One built polygon and the request it came from.")
        .def_readonly("outcome", &Polygon::outcome, "an Outcome")
        .def_property_readonly(
            "vertices",
            [](py::object self) { return point_array(self.cast<const Polygon&>().vertices, self); },
            "(n, 2) int32 array of (x, y), in the order of the command's vertex list: "
            "counter-clockwise with y up, the first vertex not repeated")
        .def_property_readonly(
            "leftover",
            [](py::object self) { return point_array(self.cast<const Polygon&>().leftover, self); },
            "(m, 2) int32 array of the points that never became vertices (after a "
            "nonconvergence; empty otherwise)")
        .def_readonly("seed", &Polygon::seed)
        .def_readonly("nedges", &Polygon::nedges, "the vertex count asked for")
        .def_readonly("xmax", &Polygon::xmax)
        .def_readonly("ymax", &Polygon::ymax)
        .def("__len__", [](const Polygon& p) { return p.vertices.size(); })
        .def("__eq__",
             [](const Polygon& a, py::object b) -> py::object {
                 // NotImplemented, rather than an error, lets Python try the other operand and
                 // then fall back to identity, so polygon == 3 is False. The singleton is
                 // borrowed, hence the added reference.
                 if (!py::isinstance<Polygon>(b))
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(same(a, b.cast<const Polygon&>()));
             })
        .def(
            "to_vertex_list",
            [](const Polygon& p) {
                // The text holds only digits, commas and line ends, so the ASCII decoding cannot
                // fail; vertices (3,0) and (5,2) give "3,0\n5,2\n".
                return written_bytes([&](std::FILE* out) { write_vertex_list(p, out); })
                    .attr("decode")("ascii");
            },
            "the command's -a output: one \"x,y\\n\" line per vertex")
        .def(
            "to_wkt", [](const Polygon& p) { return wkt_text(p); },
            "well-known text: \"POLYGON ((x y, ..., x0 y0))\\n\", the ring closed, or "
            "\"POLYGON EMPTY\\n\"")
        .def(
            "to_geojson",
            [](const Polygon& p) {
                // Parsing the library's own text keeps the dict and geojson_text in step; the
                // closing line end is whitespace to JSON.
                return py::module_::import("json").attr("loads")(geojson_text(p));
            },
            "an RFC 7946 Feature as a dict: the ring (closed) as the geometry, or None when "
            "there are no vertices; seed, nedges, xmax, ymax, outcome and leftover as properties")
        .def(
            "to_svg", [](const Polygon& p) { return svg_text(p); },
            "an SVG document of the polygon, row 0 at the top as in the picture")
        .def(
            "to_tiff",
            [](const Polygon& p) {
                // Set by reference from inside the callback, so it is meaningful only after
                // written_bytes has returned.
                int32_t status = 0;
                py::bytes bytes =
                    written_bytes([&](std::FILE* out) { status = write_image(p, out); });
                // IMAGE_OUT_OF_MEMORY, tested before the general nonzero check so that Python sees
                // a MemoryError and not a ValueError.
                if (status == -2) throw std::bad_alloc();
                // An ON_ONE_LINE polygon, for example, arrives here with IMAGE_NO_PICTURE (-1).
                if (status != 0) throw py::value_error("the polygon has no vertices to draw");
                return bytes;
            },
            "the command's picture: the bytes of an uncompressed RGB TIFF file")
        .def(
            "to_shapely",
            [](py::object self) {
                // Imported here: shapely is needed only by those who call this.
                py::object shape = py::module_::import("shapely.geometry").attr("Polygon");
                // The method takes the Python object because point_array needs it beside the
                // vertices; this reference points into that object.
                const Polygon& p = self.cast<const Polygon&>();
                if (p.vertices.empty()) return shape();
                // The ring is passed unclosed, as shapely closes it itself. Leftover points are
                // not carried over.
                return shape(point_array(p.vertices, self));
            },
            "the vertices as a shapely.geometry.Polygon (an empty one when there are none); "
            "needs shapely")
        .def("__repr__", [](const Polygon& p) {
            // Reads like "<gridpoly.Polygon seed=7 nedges=500 grid=4096x4096 complete 500
            // vertices>"; after a nonconvergence the last number is below nedges.
            return "<gridpoly.Polygon seed=" + std::to_string(p.seed) +
                   " nedges=" + std::to_string(p.nedges) + " grid=" + std::to_string(p.xmax) + "x" +
                   std::to_string(p.ymax) + " " + to_string(p.outcome) + " " +
                   std::to_string(p.vertices.size()) + " vertices>";
        });

    // Steps the calling thread's generator, which is harmless because every build seeds it afresh.
    // Seed 0 gives 41: bits 16 to 30 of 2531011 are 38, and 38 mod 97 + 3 = 41.
    m.def("_default_nedges", &default_nedges, py::arg("seed"));
    m.def(
        "range_message",
        [](int32_t nedges, int32_t xmax, int32_t ymax) {
            return range_message(nedges, Grid{xmax, ymax});
        },
        py::arg("nedges"), py::arg("xmax"), py::arg("ymax"),
        "Empty when nedges and the grid are within the ranges of build; otherwise a sentence "
        "naming the first value out of range and its limit.");
    // The py::arg names pair with the C++ parameters by position, so both lists must change
    // together.
    m.def("_build", &build, py::arg("seed"), py::arg("nedges"), py::arg("xmax"), py::arg("ymax"));
    m.def("_build_batch", &batch, py::arg("first_seed"), py::arg("count"), py::arg("nedges"),
          py::arg("xmax"), py::arg("ymax"), py::arg("threads"), py::arg("nedges_per_seed"));
    bind_shapes(m);
    add_pickling(m);
    m.attr("__version__") = GRIDPOLY_VERSION;
}
