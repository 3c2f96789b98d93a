"""The module's objects: arrays, fields, errors and conversions."""

import gc
import sys
import xml.etree.ElementTree as ET

import numpy as np
import pytest

import gridpoly
from gridpoly import Outcome


def doubled_area(vertices):
    """Twice the signed area in exact integers; positive counter-clockwise with y up."""
    points = vertices.tolist()
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))


def test_vertices_and_leftover_are_int32_arrays_of_pairs():
    complete = gridpoly.build(17, 500, 4096, 4096)
    assert complete.outcome == Outcome.COMPLETE
    assert complete.vertices.dtype == np.int32 and complete.vertices.shape == (500, 2)
    assert complete.vertices.flags.c_contiguous
    assert complete.leftover.dtype == np.int32 and complete.leftover.shape == (0, 2)
    assert len(complete) == 500

    partial = gridpoly.build(1_100_000_020, 30, 6, 6)
    assert partial.outcome == Outcome.NONCONVERGENCE
    assert partial.leftover.shape[1] == 2 and partial.leftover.shape[0] > 0
    assert len(partial.vertices) + len(partial.leftover) == 30

    # Three points in one column of a two-column grid.
    line = next(p for p in gridpoly.build_batch(500, 100, 3, 2, 40)
                if p.outcome == Outcome.ON_ONE_LINE)
    assert line.vertices.shape == (0, 2) and line.leftover.shape == (0, 2)


def test_arrays_are_read_only_and_outlive_their_polygon():
    vertices = gridpoly.build(5, 50, 64, 64).vertices
    with pytest.raises(ValueError):
        vertices[0, 0] = 1
    gc.collect()
    np.testing.assert_array_equal(vertices, gridpoly.build(5, 50, 64, 64).vertices)


def test_fields_record_the_request_and_defaults_follow_the_command():
    p = gridpoly.build(4_000_000_000, 7, 10, 20)
    assert (p.seed, p.nedges, p.xmax, p.ymax) == (4_000_000_000, 7, 10, 20)
    assert ((p.vertices >= 0) & (p.vertices < [10, 20])).all()

    for seed in (0, 1, 123_456):
        default = gridpoly.build(seed)
        assert 3 <= default.nedges <= 99 and default.nedges == gridpoly.default_nedges(seed)
        assert default == gridpoly.build(seed, default.nedges, 256, 256)
    assert gridpoly.build(3, 10, 50) == gridpoly.build(3, 10, 50, 50)
    assert gridpoly.build(3, 10, 50) != gridpoly.build(4, 10, 50)
    assert gridpoly.build(3, 10, 50) != "a polygon"
    assert "seed=3 nedges=10 grid=50x50" in repr(gridpoly.build(3, 10, 50))


@pytest.mark.parametrize(
    "args, error, fragment",
    [
        ((-1, 10), ValueError, "seed is -1"),
        ((1 << 32, 10), ValueError, "seed is 4294967296"),
        ((1.0, 10), TypeError, ""),
        ((1, 2), ValueError, gridpoly.range_message(2, 256, 256)),
        ((1, 65537), ValueError, gridpoly.range_message(65537, 256, 256)),
        ((1, 3, 1, 10), ValueError, gridpoly.range_message(3, 1, 10)),
        ((1, 3, 10, 1), ValueError, gridpoly.range_message(3, 10, 1)),
        ((1, 3, 32768, 32768), ValueError, gridpoly.range_message(3, 32768, 32768)),
        ((1, 3, 1 << 31, 2), ValueError, "xmax is 2147483648"),
        ((1, "3"), TypeError, ""),
    ],
)
def test_bad_arguments_raise(args, error, fragment):
    with pytest.raises(error) as caught:
        gridpoly.build(*args)
    assert fragment in str(caught.value)


def test_range_message_names_the_first_value_out_of_range():
    assert gridpoly.range_message(3, 2, 2) == ""
    assert gridpoly.range_message(4, 2, 2) == ""
    assert gridpoly.range_message(3, 32768, 32767) == ""
    for nedges, xmax, ymax, value in [(2, 256, 256, "2"), (5, 2, 2, "5"), (3, 1, 10, "1"),
                                      (3, 10, -4, "-4"), (3, 32768, 32768, "32768")]:
        message = gridpoly.range_message(nedges, xmax, ymax)
        assert value in message and not message.endswith("\n")


def test_largest_grid_builds():
    p = gridpoly.build(9, 40, 32768, 32767)
    assert p.outcome == Outcome.COMPLETE
    assert ((p.vertices >= 0) & (p.vertices < [32768, 32767])).all()


def test_text_formats_carry_the_vertices_and_the_request():
    partial = gridpoly.build(1_100_000_020, 30, 6, 6)
    line = next(p for p in gridpoly.build_batch(500, 100, 3, 2, 40) if len(p) == 0)
    for p in (gridpoly.build(42, 5, 10, 10), partial, line):
        ring = p.vertices.tolist() + p.vertices.tolist()[:1]
        if len(p):
            assert p.to_wkt() == "POLYGON ((" + ", ".join(f"{x} {y}" for x, y in ring) + "))\n"
        else:
            assert p.to_wkt() == "POLYGON EMPTY\n"
            with pytest.raises(ValueError):
                p.to_tiff()  # nothing to draw, as the command draws nothing then

        feature = p.to_geojson()
        assert feature["type"] == "Feature"
        if len(p):
            assert feature["geometry"] == {"type": "Polygon", "coordinates": [ring]}
        else:
            assert feature["geometry"] is None
        assert feature["properties"] == {
            "seed": p.seed, "nedges": p.nedges, "xmax": p.xmax, "ymax": p.ymax,
            "outcome": p.outcome.name.lower(), "leftover": p.leftover.tolist()}

        svg = ET.fromstring(p.to_svg())
        assert svg.tag == "{http://www.w3.org/2000/svg}svg"
        assert f"seed {p.seed}" in svg.findtext("{http://www.w3.org/2000/svg}title")


def test_every_polygon_of_a_batch_is_valid_in_shapely():
    shapely_geometry = pytest.importorskip("shapely.geometry")
    shapely_wkt = pytest.importorskip("shapely.wkt")
    polygons = gridpoly.build_batch(0, 300, 60, 128, 96) + gridpoly.build_batch(7, 100, 30, 6, 6)
    assert any(p.outcome == Outcome.NONCONVERGENCE for p in polygons)
    for p in polygons:
        shape = p.to_shapely()
        assert shape.is_valid, p
        assert shape.exterior.is_ccw, p  # with y up, as the vertex list runs
        assert shape.area * 2 == doubled_area(p.vertices), p
        assert list(shape.exterior.coords)[:-1] == [tuple(v) for v in p.vertices.tolist()], p
        assert shapely_wkt.loads(p.to_wkt()).equals_exact(shape, 0), p
        for x, y in p.leftover.tolist():
            assert shape.contains(shapely_geometry.Point(x, y)), p  # leftover lies strictly inside


def test_module_works_without_shapely(monkeypatch):
    for name in [m for m in sys.modules if m == "shapely" or m.startswith("shapely.")]:
        monkeypatch.delitem(sys.modules, name)
    monkeypatch.setitem(sys.modules, "shapely", None)
    p = gridpoly.build(1, 10)
    assert p.outcome == Outcome.COMPLETE
    with pytest.raises(ImportError):
        p.to_shapely()
