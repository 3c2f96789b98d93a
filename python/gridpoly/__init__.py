"""Random simple polygons on an integer grid: the gridpoly library for Python.

build(seed, nedges, xmax, ymax) makes exactly the polygon that the command
``gridpoly -a -n nedges -s xmax ymax`` makes when its clock reads second
``seed``: the same vertices in the same order. Coordinates are exact
integers, x the column and y the row, both from 0.

    >>> import gridpoly
    >>> p = gridpoly.build(17, 500, 4096, 4096)
    >>> p.outcome, p.vertices.shape, p.vertices.dtype
    (<Outcome.COMPLETE: 0>, (500, 2), dtype('int32'))

Arguments outside the library's ranges raise ValueError with the library's
message; a build that runs but ends early (Outcome.NONCONVERGENCE,
Outcome.ON_ONE_LINE) is a result, not an error.
"""

import operator
from typing import SupportsIndex

from gridpoly._gridpoly import (Outcome, Polygon, __version__, _build, _build_batch,
                                _default_nedges, range_message)

__all__ = ["__version__", "Outcome", "Polygon", "build", "build_batch", "default_nedges", "range_message",
           "Shape", "build_shape", "build_shape_batch", "shape_range_message"]

# Shown in messages as gridpoly.Polygon, where users find them.
Outcome.__module__ = Polygon.__module__ = __name__

_UINT32_LIMIT = 1 << 32
_INT32_MIN = -(1 << 31)
_INT32_MAX = (1 << 31) - 1
_MAX_DEFAULT_NEDGES = 99


def default_nedges(seed: SupportsIndex) -> int:
    """The vertex count the command draws at clock second seed: 3 to 99."""
    return _default_nedges(_seed(seed))


def _seed(seed: SupportsIndex) -> int:
    seed = operator.index(seed)
    if not 0 <= seed < _UINT32_LIMIT:
        raise ValueError(f"seed is {seed}, must be from 0 to {_UINT32_LIMIT - 1}")
    return seed


def _int32(name: str, value: SupportsIndex) -> int:
    value = operator.index(value)
    if not _INT32_MIN <= value <= _INT32_MAX:
        raise ValueError(f"{name} is {value}, must be a 32-bit integer")
    return value


def _request(seed: SupportsIndex, nedges: SupportsIndex | None, xmax: SupportsIndex,
             ymax: SupportsIndex | None) -> tuple[int, int, int, int]:
    """The checked arguments of a build; ValueError names the first bad one."""
    checked_seed = _seed(seed)
    x = _int32("xmax", xmax)
    y = x if ymax is None else _int32("ymax", ymax)
    count = default_nedges(checked_seed) if nedges is None else _int32("nedges", nedges)
    message = range_message(count, x, y)
    if message:
        raise ValueError(message)
    return checked_seed, count, x, y


def _check_counts_per_seed(first_seed: int, count: int, xmax: int, ymax: int) -> None:
    """ValueError for the first seed whose own count does not fit the grid,
    as build would raise it. The counts run to 99, so on a grid of 99 cells
    or more every one fits (the grid itself was checked with the first)."""
    if xmax * ymax >= _MAX_DEFAULT_NEDGES:
        return
    for k in range(count):
        seed = (first_seed + k) % _UINT32_LIMIT
        message = range_message(_default_nedges(seed), xmax, ymax)
        if message:
            raise ValueError(message)


def build(seed: SupportsIndex, nedges: SupportsIndex | None = None, xmax: SupportsIndex = 256,
          ymax: SupportsIndex | None = None) -> Polygon:
    """Builds the polygon of clock second seed (0 to 2**32 - 1).

    The defaults are the command's: nedges drawn from the seed as the
    command draws it without -n, a 256 x 256 grid, ymax equal to xmax.
    Raises ValueError outside the ranges (3 <= nedges <= xmax * ymax,
    xmax and ymax at least 2, fewer than 2**30 cells) and MemoryError when the
    library runs out of memory. Other Python threads run during the build, and
    Ctrl-C (KeyboardInterrupt) stops it.
    """
    polygon = _build(*_request(seed, nedges, xmax, ymax))
    if polygon.outcome == Outcome.OUT_OF_MEMORY:
        raise MemoryError("gridpoly: out of memory")
    return polygon


def build_batch(first_seed: SupportsIndex, count: SupportsIndex, nedges: SupportsIndex | None,
                xmax: SupportsIndex = 256, ymax: SupportsIndex | None = None,
                threads: SupportsIndex = 0) -> list[Polygon]:
    """A list of the polygons of seeds first_seed, first_seed + 1, ... (modulo
    2**32), count of them in seed order, each equal to build(seed, nedges, xmax, ymax):
    with nedges None, each seed draws its own count, default_nedges(seed).

    Built on `threads` threads (0: one per core) with the interpreter released;
    the result does not depend on the number of threads. Ctrl-C
    (KeyboardInterrupt) stops the batch.
    """
    per_seed = nedges is None
    seed, count_asked, x, y = _request(first_seed, nedges, xmax, ymax)
    n = operator.index(count)
    if not 0 <= n < _UINT32_LIMIT:
        raise ValueError(f"count is {n}, must be from 0 to {_UINT32_LIMIT - 1}")
    workers = operator.index(threads)
    if not 0 <= workers < _UINT32_LIMIT:
        raise ValueError(f"threads is {workers}, must be from 0 to {_UINT32_LIMIT - 1}")
    if per_seed:
        _check_counts_per_seed(seed, n, x, y)
    polygons = _build_batch(seed, n, count_asked, x, y, workers, per_seed)
    if any(p.outcome == Outcome.OUT_OF_MEMORY for p in polygons):
        raise MemoryError("gridpoly: out of memory")
    return polygons


from gridpoly.shapes import Shape, build_shape, build_shape_batch, shape_range_message  # noqa: E402

Shape.__module__ = __name__
