"""Polygons and shapes cross processes: pickled, they come back equal and
write the same bytes in every format; the package's version is the command's."""

import multiprocessing
import pickle
import subprocess

import pytest

import gridpoly
from gridpoly import Outcome

WRITERS = ["to_vertex_list", "to_wkt", "to_geojson", "to_svg"]


def writes(item):
    written = {name: getattr(item, name)() for name in WRITERS}
    if item.outcome in (Outcome.COMPLETE, Outcome.NONCONVERGENCE):
        written["to_tiff"] = item.to_tiff()
    return written


def fields(item):
    names = ["outcome", "seed", "nedges", "xmax", "ymax"]
    if isinstance(item, gridpoly.Shape):
        names += ["holes", "parts_asked", "holes_made", "holes_partial", "is_multipolygon"]
        rings = [[shell.tolist(), [h.tolist() for h in holes]] for shell, holes in item.parts]
    else:
        rings = item.vertices.tolist()
    return [getattr(item, name) for name in names], rings, item.leftover.tolist()


ITEMS = {
    "complete": lambda: gridpoly.build(17, 500, 4096, 4096),
    "nonconvergence with leftover points": lambda: gridpoly.build(4, 60, 8, 8),
    "all points on one line": lambda: gridpoly.build(24, 3, 4, 4),
    "seed above 2**31": lambda: gridpoly.build((1 << 32) - 1, 40, 300, 20),
    "holes": lambda: gridpoly.build_shape(1, 300, 1024, holes=8),
    "multipolygon with holes": lambda: gridpoly.build_shape(3, 200, 512, holes=2, parts=5),
    "partial shape with leftover points": lambda: gridpoly.build_shape(30, 40, 12, holes=3),
    "shape without a ring": lambda: gridpoly.build_shape(24, 3, 4),
}


@pytest.mark.parametrize("name", ITEMS)
def test_a_pickled_polygon_or_shape_is_equal_and_writes_the_same(name):
    item = ITEMS[name]()
    for protocol in (0, pickle.HIGHEST_PROTOCOL):
        copy = pickle.loads(pickle.dumps(item, protocol))
        assert type(copy) is type(item)
        assert copy == item
        assert fields(copy) == fields(item)
        assert writes(copy) == writes(item)
        assert not copy.leftover.flags.writeable


def test_the_cases_cover_every_kind_of_content():
    items = {name: make() for name, make in ITEMS.items()}
    assert items["nonconvergence with leftover points"].outcome == Outcome.NONCONVERGENCE
    assert len(items["nonconvergence with leftover points"].leftover) > 0
    assert items["all points on one line"].outcome == Outcome.ON_ONE_LINE
    assert len(items["partial shape with leftover points"].leftover) > 0
    assert items["shape without a ring"].parts == []


def shape_count(shape):
    return sum(1 + len(holes) for _, holes in shape.parts)


def test_batches_cross_a_process_pool():
    polygons = gridpoly.build_batch(100, 20, 50, 256)
    shapes = gridpoly.build_shape_batch(100, 6, 80, 256, holes=2)
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        assert pool.map(len, polygons) == [len(p) for p in polygons]
        assert pool.map(shape_count, shapes) == [shape_count(s) for s in shapes]
        assert pool.starmap(gridpoly.build, [(s, 50, 256) for s in range(100, 120)]) == polygons


@pytest.mark.parametrize("state", [
    (), (2, 0, 3, 4, 4, 0, b"", b""), (1, 0, 3, 4, 4, 9, b"", b""), (1, 0, 3, 4, 4, 0, b"1234", b""),
    (1, 0, 3, 4, 4, 0, "text", b""), (1, 0, 3, 4, 4, 0, b"", b"", b"")])
def test_a_malformed_state_is_refused(state):
    polygon = gridpoly.Polygon.__new__(gridpoly.Polygon)
    with pytest.raises((ValueError, TypeError)):
        polygon.__setstate__(state)


def test_the_version_is_the_commands(command):
    result = command.run(["-V"], 0)
    assert result.returncode == 0
    assert result.stdout.decode() == f"gridpoly {gridpoly.__version__}\n"
    assert gridpoly.__version__ == gridpoly._gridpoly.__version__
    assert all(part.isdigit() for part in gridpoly.__version__.split("."))
