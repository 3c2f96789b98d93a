"""Polygons with holes and multipolygons.

    >>> import gridpoly
    >>> s = gridpoly.build_shape(1, 300, 1024, holes=8)
    >>> shell, holes = s.parts[0]
    >>> shell.shape, len(holes)
    ((300, 2), 8)

The outer ring of a shape of one part is exactly build(seed, nedges, xmax,
ymax)'s polygon; the holes, clockwise, lie strictly inside it and no two
rings share a point.
"""

import operator
from typing import SupportsIndex, Union, cast

from gridpoly._gridpoly import (Outcome, Shape, _build_shape, _build_shape_batch,
                                shape_range_message)

__all__ = ["Shape", "build_shape", "build_shape_batch", "shape_range_message"]

_UINT32_LIMIT = 1 << 32

# A hole size, or the (low, high) range the sizes are drawn from.
HoleSizes = Union[SupportsIndex, tuple[SupportsIndex, SupportsIndex], None]


def _size_or_pair(value: object) -> tuple[int, int] | None:
    """One size for both, or a pair of sizes, as plain ints; None when value is neither."""
    try:
        size = operator.index(cast(SupportsIndex, value))
        return size, size
    except TypeError:
        pass
    try:
        first, second = cast(tuple[SupportsIndex, SupportsIndex], value)
        return operator.index(first), operator.index(second)
    except (TypeError, ValueError):
        return None


def _hole_sizes(hole_sizes: HoleSizes) -> tuple[int, int]:
    if hole_sizes is None:
        return 0, 0
    sizes = _size_or_pair(hole_sizes)
    if sizes is None:
        raise ValueError(f"hole_sizes={hole_sizes!r} is neither a size nor a (low, high) pair")
    return sizes


def _request(seed: SupportsIndex, nedges: SupportsIndex | None, xmax: SupportsIndex,
             ymax: SupportsIndex | None, holes: SupportsIndex, hole_sizes: HoleSizes,
             parts: SupportsIndex) -> tuple[int, int, int, int, int, int, int, int]:
    from gridpoly import _int32, _seed, default_nedges

    s = _seed(seed)
    x = _int32("xmax", xmax)
    y = x if ymax is None else _int32("ymax", ymax)
    h = _int32("holes", holes)
    p = _int32("parts", parts)
    low, high = (_int32("hole size", v) for v in _hole_sizes(hole_sizes))
    n = _int32("nedges", default_nedges(s) * max(p, 1) if nedges is None else nedges)
    message = shape_range_message(n, x, y, h, low, high, p)
    if message:
        raise ValueError(message)
    return s, n, x, y, h, low, high, p


def build_shape(seed: SupportsIndex, nedges: SupportsIndex | None = None,
                xmax: SupportsIndex = 256, ymax: SupportsIndex | None = None,
                holes: SupportsIndex = 0, hole_sizes: HoleSizes = None,
                parts: SupportsIndex = 0) -> Shape:
    """Builds the shape of seed: a polygon with `holes` holes, or with
    parts >= 1 a multipolygon of that many parts, each with `holes` holes.

    nedges is the outer rings' vertex count, shared among the parts (None:
    the count the command draws from the seed, per part). hole_sizes is None
    (3 to nedges / 4 per part), a size, or a (low, high) pair. Raises
    ValueError outside the ranges and MemoryError when out of memory; a shape
    with fewer holes than asked, or a partial ring, is
    Outcome.NONCONVERGENCE, a result. Ctrl-C (KeyboardInterrupt) stops it.
    """
    shape = _build_shape(*_request(seed, nedges, xmax, ymax, holes, hole_sizes, parts))
    if shape.outcome == Outcome.OUT_OF_MEMORY:
        raise MemoryError("gridpoly: out of memory")
    return shape


def build_shape_batch(first_seed: SupportsIndex, count: SupportsIndex,
                      nedges: SupportsIndex | None, xmax: SupportsIndex = 256,
                      ymax: SupportsIndex | None = None, holes: SupportsIndex = 0,
                      hole_sizes: HoleSizes = None, parts: SupportsIndex = 0,
                      threads: SupportsIndex = 0) -> list[Shape]:
    """The shapes of seeds first_seed, first_seed + 1, ..., count of them,
    each equal to build_shape(seed, nedges, ...) (nedges None: drawn per
    seed), built on threads threads
    (0: one per core) with the interpreter released. Ctrl-C
    (KeyboardInterrupt) stops the batch."""
    nedges_given = nedges
    request = _request(first_seed, nedges, xmax, ymax, holes, hole_sizes, parts)
    n = operator.index(count)
    if not 0 <= n < _UINT32_LIMIT:
        raise ValueError(f"count is {n}, must be from 0 to {_UINT32_LIMIT - 1}")
    workers = operator.index(threads)
    if not 0 <= workers < _UINT32_LIMIT:
        raise ValueError(f"threads is {workers}, must be from 0 to {_UINT32_LIMIT - 1}")
    seed, vertices, x, y, h, low, high, p = request
    # Without nedges each seed draws its own count, as the command's batches do.
    shapes = _build_shape_batch(seed, n, vertices, x, y, h, low, high, p, workers,
                                nedges_given is None)
    if any(s.outcome == Outcome.OUT_OF_MEMORY for s in shapes):
        raise MemoryError("gridpoly: out of memory")
    return shapes
