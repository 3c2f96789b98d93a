"""Hypothesis strategies that draw gridpoly polygons.

    from hypothesis import given
    from gridpoly.strategies import polygons

    @given(polygons(max_vertices=30, grid=(64, 64)))
    def test_area_is_positive(polygon):
        ...

A polygon is drawn as a vertex count and a seed and then built, so a failing
example shrinks toward fewer vertices and lower seeds, and the seed and count
that Hypothesis reports rebuild it with gridpoly.build(seed, nedges, xmax, ymax).
polygons_with_holes and multipolygons draw the number of holes and of parts
first, so that their examples shrink toward fewer holes and parts too; each
rebuilds with gridpoly.build_shape(seed, nedges, xmax, ymax, holes, hole_sizes,
parts).
"""

import operator
from typing import SupportsIndex, Union

from hypothesis import reject, strategies as st
from hypothesis.errors import InvalidArgument

import gridpoly
from gridpoly.shapes import HoleSizes, _size_or_pair

__all__ = ["polygons", "polygons_with_holes", "multipolygons"]

# How many seeds after the drawn one a complete_only draw tries before it
# gives the draw up; with 20 vertices about one seed in 500 fails to converge.
_SEED_TRIES = 8

# A square grid's size, or (xmax, ymax).
GridSize = Union[SupportsIndex, tuple[SupportsIndex, SupportsIndex]]


def _grid(grid: GridSize) -> tuple[int, int]:
    sizes = _size_or_pair(grid)
    if sizes is None:
        raise InvalidArgument(f"grid={grid!r} is neither a size nor an (xmax, ymax) pair")
    return sizes


def polygons(min_vertices: SupportsIndex = 3, max_vertices: SupportsIndex | None = None,
             grid: GridSize = (256, 256),
             complete_only: bool = True) -> st.SearchStrategy[gridpoly.Polygon]:
    """A strategy for gridpoly.Polygon objects on the grid (xmax, ymax) (or
    grid x grid for an int), with min_vertices to max_vertices vertices asked for;
    max_vertices defaults to 100 or the grid's cell count, whichever is smaller.

    complete_only=True yields complete polygons only, every drawn point a
    vertex: a seed whose build ends early is replaced by the next few seeds
    and, when none of those converges either, the draw is rejected. With
    complete_only=False every outcome the library gives is drawn, partial
    polygons after a nonconvergence included.
    """
    xmax, ymax = _grid(grid)
    message = gridpoly.range_message(3, xmax, ymax)  # every grid in range has room for 3
    if message:
        raise InvalidArgument(message)
    least = operator.index(min_vertices)
    most = (max(least, min(100, xmax * ymax)) if max_vertices is None
            else operator.index(max_vertices))
    for name, nedges in (("min_vertices", least), ("max_vertices", most)):
        message = gridpoly.range_message(nedges, xmax, ymax)
        if message:
            raise InvalidArgument(f"{name}: {message}")
    if least > most:
        raise InvalidArgument(f"min_vertices is {least}, must be at most max_vertices {most}")

    @st.composite
    def draw_polygon(draw: st.DrawFn) -> gridpoly.Polygon:
        nedges = draw(st.integers(least, most))
        seed = draw(st.integers(0, (1 << 32) - 1))
        if not complete_only:
            return gridpoly.build(seed, nedges, xmax, ymax)
        for offset in range(_SEED_TRIES):
            polygon = gridpoly.build((seed + offset) % (1 << 32), nedges, xmax, ymax)
            if polygon.outcome == gridpoly.Outcome.COMPLETE:
                return polygon
        reject()  # only likely where nearly every cell of a small grid is a point

    return draw_polygon()


def _shapes(min_vertices: SupportsIndex, max_vertices: SupportsIndex, grid: GridSize,
            min_holes: SupportsIndex, max_holes: SupportsIndex, hole_sizes: HoleSizes,
            min_parts: SupportsIndex, max_parts: SupportsIndex,
            complete_only: bool) -> st.SearchStrategy[gridpoly.Shape]:
    xmax, ymax = _grid(grid)
    fewest_holes, most_holes, fewest_parts, most_parts = (
        operator.index(v) for v in (min_holes, max_holes, min_parts, max_parts))
    fewest_vertices, most_vertices = operator.index(min_vertices), operator.index(max_vertices)
    for name, value in (("min_holes", fewest_holes), ("max_holes", most_holes),
                        ("min_parts", fewest_parts), ("max_parts", most_parts)):
        if value < 0:
            raise InvalidArgument(f"{name} is {value}, must be at least 0")
    if fewest_holes > most_holes or fewest_parts > most_parts:
        raise InvalidArgument("a minimum above its maximum")
    for holes, parts in ((most_holes, most_parts), (most_holes, fewest_parts)):
        message = gridpoly.shape_range_message(
            most_vertices, xmax, ymax, holes, *gridpoly.shapes._hole_sizes(hole_sizes), parts)
        if message:
            raise InvalidArgument(message)

    @st.composite
    def draw_shape(draw: st.DrawFn) -> gridpoly.Shape:
        # Holes and parts first: they shrink before the vertices.
        parts = draw(st.integers(fewest_parts, most_parts))
        holes = draw(st.integers(fewest_holes, most_holes))
        least = max(fewest_vertices, 3 * max(parts, 1))
        if least > most_vertices:
            reject()
        nedges = draw(st.integers(least, most_vertices))
        seed = draw(st.integers(0, (1 << 32) - 1))
        for offset in range(_SEED_TRIES if complete_only else 1):
            shape = gridpoly.build_shape((seed + offset) % (1 << 32), nedges, xmax, ymax, holes,
                                         hole_sizes, parts)
            if not complete_only or shape.outcome == gridpoly.Outcome.COMPLETE:
                return shape
        reject()  # no room for the holes, or partial rings, in every seed tried

    return draw_shape()


def polygons_with_holes(min_holes: SupportsIndex = 0, max_holes: SupportsIndex = 5,
                        min_vertices: SupportsIndex = 10, max_vertices: SupportsIndex = 100,
                        grid: GridSize = (256, 256), hole_sizes: HoleSizes = None,
                        complete_only: bool = True) -> st.SearchStrategy[gridpoly.Shape]:
    """A strategy for gridpoly.Shape polygons with min_holes to max_holes
    holes and min_vertices to max_vertices outer vertices on the grid;
    hole_sizes as build_shape takes it. complete_only=True yields only shapes
    with every hole in full (a seed that gives fewer is replaced by the next
    few, then the draw is rejected). Shrinks toward fewer holes, then fewer
    vertices and lower seeds."""
    return _shapes(min_vertices, max_vertices, grid, min_holes, max_holes, hole_sizes, 0, 0,
                   complete_only)


def multipolygons(min_parts: SupportsIndex = 1, max_parts: SupportsIndex = 4,
                  min_holes: SupportsIndex = 0, max_holes: SupportsIndex = 2,
                  min_vertices: SupportsIndex = 10, max_vertices: SupportsIndex = 100,
                  grid: GridSize = (256, 256), hole_sizes: HoleSizes = None,
                  complete_only: bool = True) -> st.SearchStrategy[gridpoly.Shape]:
    """A strategy for gridpoly.Shape multipolygons of min_parts to max_parts
    parts, each with min_holes to max_holes holes, the outer vertices (all
    parts) from min_vertices to max_vertices, at least 3 a part. Shrinks
    toward fewer parts, holes and vertices."""
    if operator.index(min_parts) < 1:
        raise InvalidArgument(f"min_parts is {min_parts}, must be at least 1")
    return _shapes(min_vertices, max_vertices, grid, min_holes, max_holes, hole_sizes, min_parts,
                   max_parts, complete_only)
