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

from gridpoly._gridpoly import (Outcome, Shape, _build_shape, _build_shape_batch,
                                shape_range_message)

__all__ = ["Shape", "build_shape", "build_shape_batch", "shape_range_message"]

_UINT32_LIMIT = 1 << 32


def _hole_sizes(hole_sizes):
    if hole_sizes is None:
        return 0, 0
    try:
        size = operator.index(hole_sizes)
        return size, size
    except TypeError:
        pass
    try:
        low, high = hole_sizes
    except (TypeError, ValueError):
        raise ValueError(f"hole_sizes={hole_sizes!r} is neither a size nor a (low, high) pair") from None
    return operator.index(low), operator.index(high)


def _request(seed, nedges, xmax, ymax, holes, hole_sizes, parts):
    from gridpoly import _int32, _seed, default_nedges

    seed = _seed(seed)
    xmax = _int32("xmax", xmax)
    ymax = xmax if ymax is None else _int32("ymax", ymax)
    holes = _int32("holes", holes)
    parts = _int32("parts", parts)
    low, high = (_int32("hole size", v) for v in _hole_sizes(hole_sizes))
    per_seed = nedges is None
    if per_seed:
        nedges = default_nedges(seed) * max(parts, 1)
    nedges = _int32("nedges", nedges)
    message = shape_range_message(nedges, xmax, ymax, holes, low, high, parts)
    if message:
        raise ValueError(message)
    return seed, nedges, xmax, ymax, holes, low, high, parts


def build_shape(seed, nedges=None, xmax=256, ymax=None, holes=0, hole_sizes=None, parts=0):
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


def build_shape_batch(first_seed, count, nedges, xmax=256, ymax=None, holes=0, hole_sizes=None,
                      parts=0, threads=0):
    """The shapes of seeds first_seed, first_seed + 1, ..., count of them,
    each equal to build_shape(seed, nedges, ...) (nedges None: drawn per
    seed), built on threads threads
    (0: one per core) with the interpreter released. Ctrl-C
    (KeyboardInterrupt) stops the batch."""
    nedges_given = nedges
    request = _request(first_seed, nedges, xmax, ymax, holes, hole_sizes, parts)
    count = operator.index(count)
    if not 0 <= count < _UINT32_LIMIT:
        raise ValueError(f"count is {count}, must be from 0 to {_UINT32_LIMIT - 1}")
    threads = operator.index(threads)
    if not 0 <= threads < _UINT32_LIMIT:
        raise ValueError(f"threads is {threads}, must be from 0 to {_UINT32_LIMIT - 1}")
    seed, nedges, xmax, ymax, holes, low, high, parts = request
    # Without nedges each seed draws its own count, as the command's batches do.
    shapes = _build_shape_batch(seed, count, nedges, xmax, ymax, holes, low, high, parts, threads,
                                nedges_given is None)
    if any(s.outcome == Outcome.OUT_OF_MEMORY for s in shapes):
        raise MemoryError("gridpoly: out of memory")
    return shapes
