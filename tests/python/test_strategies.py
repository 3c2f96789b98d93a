"""The Hypothesis strategy: what it draws, how it shrinks, what it refuses."""

import pytest
from hypothesis import find, given
from hypothesis.errors import InvalidArgument, NoSuchExample

import gridpoly
from gridpoly import Outcome
from gridpoly.strategies import polygons

shapely_geometry = pytest.importorskip("shapely.geometry")


def doubled_area(points):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))


@given(polygons(min_vertices=4, max_vertices=40, grid=(24, 16)))
def test_draws_complete_simple_polygons_within_the_bounds(polygon):
    points = polygon.vertices.tolist()
    assert polygon.outcome == Outcome.COMPLETE
    assert 4 <= len(points) == polygon.nedges <= 40
    assert (polygon.xmax, polygon.ymax) == (24, 16)
    assert all(0 <= x < 24 and 0 <= y < 16 for x, y in points)
    assert len(set(map(tuple, points))) == len(points)
    assert doubled_area(points) > 0  # counter-clockwise with y up
    assert polygon.to_shapely().is_valid
    # What a failing example reports rebuilds it.
    assert gridpoly.build(polygon.seed, polygon.nedges, 24, 16) == polygon


@given(polygons(max_vertices=36, grid=6, complete_only=False))
def test_draws_every_outcome_when_asked(polygon):
    assert polygon.outcome in (Outcome.COMPLETE, Outcome.NONCONVERGENCE, Outcome.ON_ONE_LINE)
    if polygon.outcome == Outcome.NONCONVERGENCE:
        shape = polygon.to_shapely()
        assert all(shape.contains(shapely_geometry.Point(x, y)) for x, y in polygon.leftover.tolist())


@pytest.mark.parametrize("outcome", [Outcome.NONCONVERGENCE, Outcome.ON_ONE_LINE])
def test_partial_polygons_are_drawn_only_when_asked(outcome):
    def ended_so(p):
        return p.outcome == outcome

    found = find(polygons(max_vertices=36, grid=6, complete_only=False), ended_so)
    assert found.outcome == outcome
    with pytest.raises(NoSuchExample):
        find(polygons(max_vertices=36, grid=6), ended_so)


def test_small_grids_bound_the_default_vertex_count():
    found = find(polygons(grid=(5, 4)), lambda p: len(p) >= 20)
    assert (found.xmax, found.ymax, found.nedges) == (5, 4, 20)


def test_shrinks_toward_few_vertices_and_low_seeds():
    found = find(polygons(max_vertices=60), lambda p: len(p) >= 10)
    assert found.nedges == 10
    first_complete = next(s for s in range(100) if gridpoly.build(s, 10).outcome == Outcome.COMPLETE)
    assert found.seed == first_complete


@pytest.mark.parametrize(
    "kwargs, fragment",
    [
        ({"min_vertices": 2}, "min_vertices: " + gridpoly.range_message(2, 256, 256)),
        ({"max_vertices": 26, "grid": 5}, "max_vertices: " + gridpoly.range_message(26, 5, 5)),
        ({"grid": (1, 50)}, gridpoly.range_message(3, 1, 50)),
        ({"grid": 1 << 15}, gridpoly.range_message(3, 1 << 15, 1 << 15)),
        ({"min_vertices": 10, "max_vertices": 9}, "min_vertices is 10"),
        ({"grid": (3, 4, 5)}, "grid="),
    ],
)
def test_refuses_bounds_outside_the_ranges(kwargs, fragment):
    with pytest.raises(InvalidArgument) as caught:
        polygons(**kwargs)
    assert fragment in str(caught.value)
