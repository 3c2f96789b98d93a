"""The README's example finds the bug it is written to find, and only that."""

import importlib.util
import pathlib
import subprocess
import sys

import pytest

EXAMPLE = pathlib.Path(__file__).parents[2] / "python" / "examples" / "wrong_point_in_polygon.py"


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


def collected(*args):
    """The test ids that a plain pytest in the checkout would collect."""
    result = subprocess.run([sys.executable, "-m", "pytest", "--collect-only", "-q",
                             "-p", "no:cacheprovider", *args],
                            cwd=EXAMPLE.parents[2], capture_output=True, text=True, check=False)
    return [line for line in result.stdout.splitlines() if "::" in line]


def test_a_plain_pytest_leaves_the_example_out_and_the_readme_command_runs_it():
    assert collected("python") == []
    assert collected("python/examples/wrong_point_in_polygon.py") == [
        "python/examples/wrong_point_in_polygon.py::test_inside_agrees_with_shapely"]
