// Pickling of Polygon and Shape: every field goes into the state, so that an
// unpickled object compares equal and writes the same bytes in every format.
// The points travel as bytes, little-endian int32 pairs, which keeps large
// polygons quick to pickle and the state the same on every machine.

#include "pickling.h"

#include <pybind11/stl.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gridpoly/gridpoly.h"

namespace py = pybind11;

namespace gridpoly {
namespace {

// The layout of the states below; a state of another layout is refused.
constexpr int32_t STATE_LAYOUT = 1;
// One point takes 8 bytes of the state: x in bytes 0 to 3, y in bytes 4 to 7.
constexpr size_t POINT_BYTES = 2 * sizeof(int32_t);

// Shifts pick the bytes out low end first, so the result does not depend on the machine's byte
// order: 258 becomes 02 01 00 00. Going through uint32_t keeps the shifts off negative values; -1
// becomes FF FF FF FF.
void put_int32(char* out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>((bits >> (8 * k)) & 0xFFu);
}

// The reverse of put_int32. The input must be unsigned char, or a byte above 127 would be
// sign-extended, and each byte is widened to uint32_t first, so that the shift by 24 cannot
// overflow a signed int.
int32_t get_int32(const unsigned char* in) {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= uint32_t{in[k]} << (8 * k);
    return static_cast<int32_t>(bits);
}

py::bytes point_bytes(const std::vector<Point>& points) {
    std::string bytes(points.size() * POINT_BYTES, '\0');
    // The whole array is copied at once only where the machine is little-endian and a Point is
    // exactly 8 bytes, with no room for padding; elsewhere each coordinate is written by
    // put_int32.
    if constexpr (std::endian::native == std::endian::little && sizeof(Point) == POINT_BYTES) {
        // An empty vector's data() may be null, which memcpy must not be given even for a size of
        // zero.
        if (!points.empty()) std::memcpy(bytes.data(), points.data(), bytes.size());
    } else {
        for (size_t k = 0; k < points.size(); ++k) {
            put_int32(&bytes[k * POINT_BYTES], points[k].x);
            put_int32(&bytes[k * POINT_BYTES + 4], points[k].y);
        }
    }
    return py::bytes(bytes);
}

// Type and length are checked before the vector is made, and either fault raises ValueError. 16
// bytes give two points, 0 bytes an empty ring, and 12 bytes are refused.
std::vector<Point> bytes_points(const py::handle& object) {
    if (!py::isinstance<py::bytes>(object)) throw py::value_error("a pickled ring is not bytes");
    char* data = nullptr;
    py::ssize_t size = 0;
    // data points into the bytes object itself and is not to be freed; the object has to stay
    // alive until the loop below has read it.
    if (PyBytes_AsStringAndSize(object.ptr(), &data, &size) != 0) throw py::error_already_set();
    const auto length = static_cast<size_t>(size);
    if (length % POINT_BYTES != 0) throw py::value_error("a pickled ring is not whole points");
    std::vector<Point> points(length / POINT_BYTES);
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    for (size_t k = 0; k < points.size(); ++k) {
        points[k].x = get_int32(in + k * POINT_BYTES);
        points[k].y = get_int32(in + k * POINT_BYTES + 4);
    }
    return points;
}

// The range is tested before the cast, with COMPLETE as the lowest value and CANCELLED as the
// highest. An outcome added past CANCELLED would be refused here until the upper bound is moved.
Outcome outcome_of(int32_t value) {
    if (value < static_cast<int32_t>(Outcome::COMPLETE) ||
        value > static_cast<int32_t>(Outcome::CANCELLED)) {
        throw py::value_error("a pickled outcome is out of range");
    }
    return static_cast<Outcome>(value);
}

// fields counts the layout number too. The size is compared first, so that state[0] is not read
// from an empty tuple.
py::tuple checked_state(const py::tuple& state, size_t fields, const char* type) {
    if (state.size() != fields || state[0].cast<int32_t>() != STATE_LAYOUT) {
        throw py::value_error(std::string("not a pickled gridpoly.") + type);
    }
    return state;
}

// state_polygon reads these by position: outcome at 5, vertices at 6, leftover at 7. A change of
// order or number has to be made in both functions, along with the 8 given to checked_state.
py::tuple polygon_state(const Polygon& p) {
    return py::make_tuple(STATE_LAYOUT, p.seed, p.nedges, p.xmax, p.ymax,
                          static_cast<int32_t>(p.outcome), point_bytes(p.vertices),
                          point_bytes(p.leftover));
}

Polygon state_polygon(const py::tuple& given) {
    const py::tuple state = checked_state(given, 8, "Polygon");
    Polygon p;
    p.seed = state[1].cast<uint32_t>();
    p.nedges = state[2].cast<int32_t>();
    p.xmax = state[3].cast<int32_t>();
    p.ymax = state[4].cast<int32_t>();
    p.outcome = outcome_of(state[5].cast<int32_t>());
    p.vertices = bytes_points(state[6]);
    p.leftover = bytes_points(state[7]);
    return p;
}

// Twelve fields, read back by position in state_shape. The parts, at index 10, nest as a list of
// (shell, [hole, ...]) with each ring as its own bytes object.
py::tuple shape_state(const Shape& s) {
    py::list parts;
    for (const ShapePart& part : s.parts) {
        py::list holes;
        for (const auto& hole : part.holes) holes.append(point_bytes(hole));
        parts.append(py::make_tuple(point_bytes(part.shell), holes));
    }
    return py::make_tuple(STATE_LAYOUT, s.seed, s.nedges, s.xmax, s.ymax,
                          static_cast<int32_t>(s.outcome), s.holes, s.parts_asked, s.holes_made,
                          s.holes_partial, parts, point_bytes(s.leftover));
}

Shape state_shape(const py::tuple& given) {
    const py::tuple state = checked_state(given, 12, "Shape");
    Shape s;
    s.seed = state[1].cast<uint32_t>();
    s.nedges = state[2].cast<int32_t>();
    s.xmax = state[3].cast<int32_t>();
    s.ymax = state[4].cast<int32_t>();
    s.outcome = outcome_of(state[5].cast<int32_t>());
    s.holes = state[6].cast<int32_t>();
    s.parts_asked = state[7].cast<int32_t>();
    s.holes_made = state[8].cast<uint32_t>();
    s.holes_partial = state[9].cast<uint32_t>();
    for (const py::handle part : state[10].cast<py::list>()) {
        const auto rings = part.cast<py::tuple>();
        if (rings.size() != 2) throw py::value_error("not a pickled gridpoly.Shape");
        // made refers into s.parts and holds only until the next emplace_back, which may move the
        // parts; this part's shell and holes are therefore filled before the loop goes on.
        ShapePart& made = s.parts.emplace_back();
        made.shell = bytes_points(rings[0]);
        for (const py::handle hole : rings[1].cast<py::list>()) {
            made.holes.push_back(bytes_points(hole));
        }
    }
    s.leftover = bytes_points(state[11]);
    return s;
}

}  // namespace

// What protocol 2 pickles, for every protocol: protocols 0 and 1 would
// otherwise reach pybind11's base object, which cannot make an instance.
py::tuple reduced(const py::object& self, int /*protocol*/) {
    // On loading, __newobj__ makes an empty instance of the class and the state then goes to the
    // __setstate__ that py::pickle defines. The type is taken from self, so an instance of a
    // subclass names its own class.
    return py::make_tuple(py::module_::import("copyreg").attr("__newobj__"),
                          py::make_tuple(self.get_type()), self.attr("__getstate__")());
}

// The classes are looked up by name and wrapped again, since declaring a second py::class_ for the
// same C++ type would be refused by pybind11. The template argument must be the type that name was
// bound to.
void add_pickling(py::module_& m) {
    py::reinterpret_borrow<py::class_<Polygon>>(m.attr("Polygon"))
        .def(py::pickle(&polygon_state, &state_polygon))
        .def("__reduce_ex__", &reduced, py::arg("protocol"));
    py::reinterpret_borrow<py::class_<Shape>>(m.attr("Shape"))
        .def(py::pickle(&shape_state, &state_shape))
        .def("__reduce_ex__", &reduced, py::arg("protocol"));
}

}  // namespace gridpoly
