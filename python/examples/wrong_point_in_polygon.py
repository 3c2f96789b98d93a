from hypothesis import given, strategies as st
from shapely.geometry import Point

from gridpoly.strategies import polygons


def inside(x, y, vertices):
    """Even-odd rule: does a ray from (x, y) toward +x cross the outline an odd number of times?"""
    crossings = 0
    for (x1, y1), (x2, y2) in zip(vertices, vertices[1:] + vertices[:1]):
        # Wrong on purpose: both ends of an edge count, so a vertex on the ray counts twice.
        if y1 != y2 and min(y1, y2) <= y <= max(y1, y2):
            # The edge meets the ray's row to the right of x (exact integer test).
            if ((x2 - x1) * (y - y1) - (x - x1) * (y2 - y1)) * (y2 - y1) > 0:
                crossings += 1
    return crossings % 2 == 1


@given(polygons(max_vertices=12, grid=16), st.integers(0, 15), st.integers(0, 15))
def test_inside_agrees_with_shapely(polygon, x, y):
    shape, point = polygon.to_shapely(), Point(x, y)
    if shape.boundary.intersects(point):
        return  # on the outline either answer is right
    assert inside(x, y, polygon.vertices.tolist()) == shape.contains(point)
