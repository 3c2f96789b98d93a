"""The module's polygons against the command's output for the same clock second."""

import pytest

import gridpoly
from gridpoly import Outcome


def vertex_list(vertices):
    return "".join(f"{x},{y}\n" for x, y in vertices.tolist()).encode()


# (command arguments after -a, build arguments, first seed, seeds, outcomes the
# seeds must reach besides COMPLETE)
LIST_RUNS = [
    pytest.param(["-n", "20"], (20, 256, 256), 0, 300, set(), id="20 vertices"),
    pytest.param([], (None, 256, 256), 1_000_000_000, 150, set(), id="default nedges"),
    pytest.param(["-n", "30", "-s", "6"], (30, 6, 6), 1_100_000_000, 150,
                 {Outcome.NONCONVERGENCE}, id="crowded 6x6"),
    pytest.param(["-s", "2", "40", "-n", "3"], (3, 2, 40), 500, 150, {Outcome.ON_ONE_LINE},
                 id="two columns"),
    pytest.param(["-n", "500", "-s", "4096", "4096"], (500, 4096, 4096), 17, 8, set(),
                 id="500 vertices"),
    pytest.param(["-n", "200", "-s", "65536", "3"], (200, 65536, 3), 4_294_967_200, 96, set(),
                 id="wide grid, last seeds"),
]


@pytest.mark.parametrize("args, request_args, first_seed, seeds, reaches", LIST_RUNS)
def test_vertex_lists_equal_the_commands(command, args, request_args, first_seed, seeds,
                                         reaches):
    outcomes = set()
    for seed in range(first_seed, first_seed + seeds):
        polygon = gridpoly.build(seed, *request_args)
        outcomes.add(polygon.outcome)
        run = command.run(["-a", *args], seed)
        assert run.stdout == vertex_list(polygon.vertices), f"seed {seed}"
        assert run.stdout == polygon.to_vertex_list().encode(), f"seed {seed}"
        if polygon.outcome == Outcome.COMPLETE:
            assert (run.returncode, run.stderr) == (0, b""), f"seed {seed}"
        elif polygon.outcome == Outcome.NONCONVERGENCE:
            assert (run.returncode, run.stderr) == (1, b"Nonconvergence\n"), f"seed {seed}"
        else:
            assert polygon.outcome == Outcome.ON_ONE_LINE
            assert run.returncode == 1 and b"one line" in run.stderr, f"seed {seed}"
    assert reaches <= outcomes


@pytest.mark.parametrize(
    "args, request_args, seed",
    [
        (["-n", "30", "-s", "64", "48"], (30, 64, 48), 2024),
        (["-n", "30", "-s", "6"], (30, 6, 6), 1_100_000_020),  # nonconvergent: leftover marked
        (["-n", "40"], (40, 256, 256), 0),
    ],
)
def test_pictures_equal_the_commands(command, args, request_args, seed):
    polygon = gridpoly.build(seed, *request_args)
    assert polygon.to_tiff() == command.run(args, seed).stdout
