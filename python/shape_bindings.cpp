// Shapes (polygons with holes, multipolygons) in the extension module: read-
// only objects whose rings are NumPy arrays over the shape's own memory.

#include "shape_bindings.h"

#include <pybind11/numpy.h>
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
#include "written_data.h"

namespace py = pybind11;

namespace gridpoly {
namespace {

// [(shell, [hole, ...]), ...], every ring an array over the shape.
py::list part_arrays(py::object self) {
    // This must stay a reference to the shape that self holds. The arrays point straight at its
    // rings, so with a local copy they would dangle after the return; passing self as their owner
    // keeps the shape alive while an array is in use.
    const Shape& shape = self.cast<const Shape&>();
    py::list parts;
    for (const ShapePart& part : shape.parts) {
        py::list holes;
        for (const auto& hole : part.holes) holes.append(point_array(hole, self));
        parts.append(py::make_tuple(point_array(part.shell, self), holes));
    }
    return parts;
}

// build, batch and shape_range_message all fill their request here, so a range check and a build
// given the same numbers see the same fields. The cancel flag is not set here; the two builders
// set it themselves.
ShapeRequest request(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax, int32_t holes,
                     int32_t low, int32_t high, int32_t parts) {
    ShapeRequest r;
    r.seed = seed;
    r.nedges = nedges;
    r.grid = Grid{xmax, ymax};
    r.holes = holes;
    r.hole_low = low;
    r.hole_high = high;
    r.parts = parts;
    return r;
}

// The lambda runs with the interpreter released, so it captures plain numbers by value and must
// not touch a Python object. cancel is null when run_interruptibly finds no thread to spare.
Shape build(uint32_t seed, int32_t nedges, int32_t xmax, int32_t ymax, int32_t holes, int32_t low,
            int32_t high, int32_t parts) {
    return run_interruptibly([=](const std::atomic<bool>* cancel) {
        ShapeRequest r = request(seed, nedges, xmax, ymax, holes, low, high, parts);
        r.cancel = cancel;
        return build_shape(r);
    });
}

// One request describes the whole batch: r.first carries the first seed and the shared numbers,
// with the cancel flag inside it. The flag thus reaches the batch through r.first and not through
// a field of its own.
std::vector<Shape> batch(uint32_t first_seed, uint32_t count, int32_t nedges, int32_t xmax,
                         int32_t ymax, int32_t holes, int32_t low, int32_t high, int32_t parts,
                         uint32_t threads, bool per_seed) {
    std::vector<Shape> shapes = run_interruptibly([=](const std::atomic<bool>* cancel) {
        ShapeBatchRequest r;
        r.first = request(first_seed, nedges, xmax, ymax, holes, low, high, parts);
        r.first.cancel = cancel;
        r.count = count;
        r.threads = threads;
        r.default_nedges_per_seed = per_seed;
        return build_shape_batch(r);
    });
    // A batch of the wrong size counts as out of memory and becomes Python's MemoryError: with 5
    // asked for and none returned, the caller gets the error and not an empty list. A count of 0
    // matches an empty result and passes.
    if (shapes.size() != count) throw std::bad_alloc();
    return shapes;
}

// Rings are compared vertex by vertex in order, so the same outline started from another vertex is
// unequal. holes_made and holes_partial take no part. Comparing the numbers of parts first is what
// lets the loop index b.parts by a's count.
bool same(const Shape& a, const Shape& b) {
    if (a.seed != b.seed || a.nedges != b.nedges || a.outcome != b.outcome || a.xmax != b.xmax ||
        a.ymax != b.ymax || a.holes != b.holes || a.parts_asked != b.parts_asked ||
        a.leftover != b.leftover || a.parts.size() != b.parts.size()) {
        return false;
    }
    for (size_t k = 0; k < a.parts.size(); ++k) {
        if (a.parts[k].shell != b.parts[k].shell || a.parts[k].holes != b.parts[k].holes) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Each read of parts or leftover builds new array objects over the same memory, so no points are
// copied. Outcome has to be registered with pybind11 by the time a Shape's outcome is read.
void bind_shapes(py::module_& m) {
    py::class_<Shape>(m, "Shape",
                      "A polygon with holes, or a multipolygon, and the request it came from.")
        .def_readonly("outcome", &Shape::outcome, "an Outcome")
        .def_readonly("seed", &Shape::seed)
        .def_readonly("nedges", &Shape::nedges, "outer-ring vertices asked for, all parts")
        .def_readonly("xmax", &Shape::xmax)
        .def_readonly("ymax", &Shape::ymax)
        .def_readonly("holes", &Shape::holes, "holes asked for per part")
        .def_readonly("parts_asked", &Shape::parts_asked, "0 for a polygon")
        .def_readonly("holes_made", &Shape::holes_made)
        .def_readonly("holes_partial", &Shape::holes_partial)
        .def_property_readonly("is_multipolygon", [](const Shape& s) { return s.parts_asked != 0; })
        .def_property_readonly("parts", &part_arrays,
                               "a list of (shell, holes) per part: shell an (n, 2) int32 array "
                               "counter-clockwise with y up, holes a list of such arrays, "
                               "clockwise; no ring repeats its first vertex")
        .def_property_readonly(
            "leftover",
            [](py::object self) { return point_array(self.cast<const Shape&>().leftover, self); },
            "(m, 2) int32 array of the points that never became vertices")
        .def("__eq__",
             [](const Shape& a, py::object b) -> py::object {
                 // NotImplemented, unlike an exception or a plain False, lets Python ask the other
                 // operand and then fall back to identity, so that comparing a Shape with 3 ends
                 // as False. It is a shared object, hence borrowed and not stolen.
                 if (!py::isinstance<Shape>(b)) {
                     return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 }
                 return py::bool_(same(a, b.cast<const Shape&>()));
             })
        .def(
            "to_vertex_list",
            [](const Shape& s) {
                // written_bytes gives a bytes object; decoding it hands Python a str.
                return written_bytes([&](std::FILE* out) { write_vertex_list(s, out); })
                    .attr("decode")("ascii");
            },
            "the command's list: \"x,y\" lines, \"hole\" before a hole, \"part\" before a part")
        .def(
            "to_wkt", [](const Shape& s) { return wkt_text(s); },
            "well-known text: POLYGON with its inner rings, or MULTIPOLYGON")
        .def(
            "to_geojson",
            [](const Shape& s) {
                // Going through Python's json module gives plain dicts, lists and numbers that are
                // independent of the shape's memory.
                return py::module_::import("json").attr("loads")(geojson_text(s));
            },
            "an RFC 7946 Feature as a dict")
        .def(
            "to_svg", [](const Shape& s) { return svg_text(s); },
            "an SVG document, the holes empty by the even-odd rule")
        .def(
            "to_tiff",
            [](const Shape& s) {
                // The lambda sets status while written_bytes runs, so it can be judged only
                // afterwards. On a failure the bytes gathered so far are dropped: -2 raises
                // MemoryError, any other nonzero value ValueError.
                int32_t status = 0;
                py::bytes bytes =
                    written_bytes([&](std::FILE* out) { status = write_image(s, out); });
                if (status == -2) throw std::bad_alloc();
                if (status != 0) throw py::value_error("the shape has no rings to draw");
                return bytes;
            },
            "the command's picture of every ring: an uncompressed RGB TIFF file")
        .def(
            "to_shapely",
            [](py::object self) {
                // Imported at the call, so the module loads without shapely and only this method
                // raises ImportError when it is absent.
                py::object geometry = py::module_::import("shapely.geometry");
                const Shape& s = self.cast<const Shape&>();
                py::list polygons;
                for (const py::handle part : part_arrays(self)) {
                    const py::tuple rings = part.cast<py::tuple>();
                    polygons.append(geometry.attr("Polygon")(rings[0], rings[1]));
                }
                // parts_asked decides the type, not the number of polygons found: a multipolygon
                // that came out with one part is still a MultiPolygon.
                if (s.parts_asked != 0) return geometry.attr("MultiPolygon")(polygons);
                // A polygon without any part becomes an empty shapely Polygon; this test must come
                // before polygons[0] is read.
                if (polygons.empty()) return geometry.attr("Polygon")();
                return py::object(polygons[0]);
            },
            "a shapely Polygon with its holes, or a MultiPolygon; needs shapely")
        .def("__repr__", [](const Shape& s) {
            // The parts shown are those built, not parts_asked: one part with two holes ends in "1
            // parts 2 holes>".
            return "<gridpoly.Shape seed=" + std::to_string(s.seed) +
                   " nedges=" + std::to_string(s.nedges) + " grid=" + std::to_string(s.xmax) + "x" +
                   std::to_string(s.ymax) + " " + to_string(s.outcome) + " " +
                   std::to_string(s.parts.size()) + " parts " + std::to_string(s.holes_made) +
                   " holes>";
        });

    m.def(
        "shape_range_message",
        [](int32_t nedges, int32_t xmax, int32_t ymax, int32_t holes, int32_t low, int32_t high,
           int32_t parts) {
            // The caller gives no seed, so 0 fills the field and the message cannot vary with a
            // seed.
            return shape_range_message(request(0, nedges, xmax, ymax, holes, low, high, parts));
        },
        py::arg("nedges"), py::arg("xmax"), py::arg("ymax"), py::arg("holes"), py::arg("low"),
        py::arg("high"), py::arg("parts"),
        "Empty when the shape can be built; otherwise a sentence naming the first value out of "
        "range.");
    // The names attach to build's parameters by position. Seven of the eight are int32_t, so two
    // swapped names would still compile and would silently exchange values.
    m.def("_build_shape", &build, py::arg("seed"), py::arg("nedges"), py::arg("xmax"),
          py::arg("ymax"), py::arg("holes"), py::arg("low"), py::arg("high"), py::arg("parts"));
    // The order must follow batch's parameters in the same way. The vector it returns reaches
    // Python as a list, through pybind11/stl.h.
    m.def("_build_shape_batch", &batch, py::arg("first_seed"), py::arg("count"), py::arg("nedges"),
          py::arg("xmax"), py::arg("ymax"), py::arg("holes"), py::arg("low"), py::arg("high"),
          py::arg("parts"), py::arg("threads"), py::arg("per_seed"));
}

}  // namespace gridpoly
