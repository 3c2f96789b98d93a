"""Hypothesis strategies that draw gridpoly polygons.

    from hypothesis import given
    from gridpoly.strategies import polygons

    @given(polygons(max_vertices=30, grid=(64, 64)))
    def test_area_is_positive(polygon):
        ...

A polygon is drawn as a vertex count and a seed and then built, so a failing
example shrinks toward fewer vertices and lower seeds, and the seed and count
that Hypothesis reports rebuild it with gridpoly.build(seed, nedges, xmax, ymax).
"""

import operator

from hypothesis import reject, strategies as st
from hypothesis.errors import InvalidArgument

import gridpoly

__all__ = ["polygons"]

# How many seeds after the drawn one a complete_only draw tries before it
# gives the draw up; with 20 vertices about one seed in 500 fails to converge.
_SEED_TRIES = 8


def _grid(grid):
    try:
        size = operator.index(grid)
        return size, size
    except TypeError:
        pass
    try:
        xmax, ymax = grid
    except (TypeError, ValueError):
        raise InvalidArgument(f"grid={grid!r} is neither a size nor an (xmax, ymax) pair") from None
    return operator.index(xmax), operator.index(ymax)


def polygons(min_vertices=3, max_vertices=None, grid=(256, 256), complete_only=True):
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
    min_vertices = operator.index(min_vertices)
    if max_vertices is None:
        max_vertices = max(min_vertices, min(100, xmax * ymax))
    max_vertices = operator.index(max_vertices)
    for name, nedges in (("min_vertices", min_vertices), ("max_vertices", max_vertices)):
        message = gridpoly.range_message(nedges, xmax, ymax)
        if message:
            raise InvalidArgument(f"{name}: {message}")
    if min_vertices > max_vertices:
        raise InvalidArgument(
            f"min_vertices is {min_vertices}, must be at most max_vertices {max_vertices}")

    @st.composite
    def draw_polygon(draw):
        nedges = draw(st.integers(min_vertices, max_vertices))
        seed = draw(st.integers(0, (1 << 32) - 1))
        if not complete_only:
            return gridpoly.build(seed, nedges, xmax, ymax)
        for offset in range(_SEED_TRIES):
            polygon = gridpoly.build((seed + offset) % (1 << 32), nedges, xmax, ymax)
            if polygon.outcome == gridpoly.Outcome.COMPLETE:
                return polygon
        reject()  # only likely where nearly every cell of a small grid is a point

    return draw_polygon()
