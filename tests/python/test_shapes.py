"""Shapes from Python: rings as arrays, shapely, the writers, the strategies."""

import pytest
from hypothesis import find, given, settings

import gridpoly
from gridpoly import Outcome
from gridpoly.strategies import multipolygons, polygons_with_holes

shapely_geometry = pytest.importorskip("shapely.geometry")


def no_ring_touches(geometry):
    polygons = list(getattr(geometry, "geoms", [geometry]))
    rings = [r for p in polygons for r in [p.exterior] + list(p.interiors)]
    return all(not rings[i].intersects(rings[j])
               for i in range(len(rings)) for j in range(i + 1, len(rings)))


def test_the_outer_ring_is_the_polygon_and_the_rings_are_arrays():
    shape = gridpoly.build_shape(1, 300, 1024, holes=8)
    polygon = gridpoly.build(1, 300, 1024)
    assert shape.outcome == Outcome.COMPLETE and not shape.is_multipolygon
    (shell, holes), = shape.parts
    assert shell.dtype.name == "int32" and not shell.flags.writeable
    assert shell.tolist() == polygon.vertices.tolist()
    assert len(holes) == shape.holes_made == 8
    geometry = shape.to_shapely()
    assert geometry.is_valid and len(geometry.interiors) == 8 and no_ring_touches(geometry)
    assert shapely_geometry.shape(shape.to_geojson()["geometry"]).equals(geometry)
    assert shape.to_wkt().startswith("POLYGON ((") and shape.to_wkt().count("), (") == 8
    assert shape.to_vertex_list().count("hole\n") == 8
    assert 'fill-rule="evenodd"' in shape.to_svg()
    assert len(shape.to_tiff()) == 3 * 1024 * 1024 + 206


def test_batches_equal_single_builds_and_bad_requests_raise():
    shapes = gridpoly.build_shape_batch(10, 12, 60, 300, holes=2, parts=3, threads=3)
    assert shapes == [gridpoly.build_shape(10 + k, 60, 300, holes=2, parts=3) for k in range(12)]
    assert shapes[0] != shapes[1]
    assert all(s.to_shapely().geom_type == "MultiPolygon" for s in shapes)
    drawn = gridpoly.build_shape_batch(10, 4, None, holes=1)
    assert [s.nedges for s in drawn] == [gridpoly.default_nedges(10 + k) for k in range(4)]
    with pytest.raises(ValueError, match="holes is 100001"):
        gridpoly.build_shape(1, 30, holes=100001)
    with pytest.raises(ValueError, match="hole sizes are 2 to 2"):
        gridpoly.build_shape(1, 30, holes=1, hole_sizes=2)
    with pytest.raises(ValueError, match="9 parts need sub-grids"):
        gridpoly.build_shape(1, 30, 7, parts=9)


@settings(max_examples=60, deadline=None)
@given(polygons_with_holes(max_holes=4, max_vertices=60, grid=200))
def test_polygons_with_holes_are_valid_and_rebuild(shape):
    geometry = shape.to_shapely()
    assert shape.outcome == Outcome.COMPLETE
    assert geometry.is_valid and no_ring_touches(geometry)
    assert len(geometry.interiors) == shape.holes
    assert gridpoly.build_shape(shape.seed, shape.nedges, 200, 200, shape.holes) == shape


@settings(max_examples=40, deadline=None)
@given(multipolygons(max_parts=4, max_holes=2, max_vertices=80, grid=300))
def test_multipolygons_are_valid(shape):
    geometry = shape.to_shapely()
    assert geometry.geom_type == "MultiPolygon" and geometry.is_valid
    assert len(geometry.geoms) == shape.parts_asked and no_ring_touches(geometry)


def test_strategies_shrink_toward_fewer_holes_parts_and_vertices():
    found = find(polygons_with_holes(max_holes=6, max_vertices=80), lambda s: s.holes >= 2)
    assert (found.holes, found.nedges) == (2, 10)
    found = find(multipolygons(max_parts=5, max_vertices=90), lambda s: s.parts_asked >= 2)
    assert (found.parts_asked, found.holes, found.nedges) == (2, 0, 10)
