"""The README's example finds the bug it is written to find, and only that."""

import importlib.util
import pathlib

import pytest

EXAMPLE = pathlib.Path(__file__).parents[2] / "python" / "examples" / "test_point_in_polygon.py"


def load_example():
    found = importlib.util.spec_from_file_location("point_in_polygon_example", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def half_open_inside(x, y, vertices):
    """The even-odd rule with each edge's upper end left out, as it should be."""
    crossings = 0
    for (x1, y1), (x2, y2) in zip(vertices, vertices[1:] + vertices[:1]):
        if (y1 > y) != (y2 > y):
            if ((x2 - x1) * (y - y1) - (x - x1) * (y2 - y1)) * (y2 - y1) > 0:
                crossings += 1
    return crossings % 2 == 1


def test_the_strategy_finds_the_wrong_point_in_polygon_test():
    with pytest.raises(AssertionError):
        load_example().test_inside_agrees_with_shapely()


def test_the_same_property_holds_for_a_right_one(monkeypatch):
    example = load_example()
    monkeypatch.setattr(example, "inside", half_open_inside)
    example.test_inside_agrees_with_shapely()
