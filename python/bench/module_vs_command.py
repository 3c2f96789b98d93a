#!/usr/bin/env python3
"""Times 10,000 polygons of 20 vertices built through the module against
10,000 runs of the command in a subprocess loop, each parsed into an array.

    PYTHONPATH=build/python /usr/bin/python3 python/bench/module_vs_command.py \\
        build/gridpoly build/tests/libgridpoly_fake_clock.so [count]

The command's clock is fixed at each seed by the preloaded library, so both
loops make the same polygons, which the script checks.
"""

import os
import subprocess
import sys
import time

import numpy as np

import gridpoly

NEDGES = 20


def command_polygon(executable, env, seed):
    env["GRIDPOLY_FAKE_CLOCK"] = str(seed)
    out = subprocess.run([executable, "-a", "-n", str(NEDGES)], env=env, capture_output=True,
                         check=False).stdout
    return np.array([line.split(b",") for line in out.splitlines()], dtype=np.int32)


def timed(label, count, run):
    start = time.perf_counter()
    result = run()
    seconds = time.perf_counter() - start
    print(f"{label:<40} {seconds:9.3f} s  {seconds / count * 1e6:9.1f} us per polygon")
    return seconds, result


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    executable, fake_clock = sys.argv[1], os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 10_000
    env = dict(os.environ, LD_PRELOAD=fake_clock)
    seeds = range(count)

    print(f"{count} polygons of {NEDGES} vertices on the 256 x 256 grid, seeds 0 to {count - 1}")
    module_time, built = timed("gridpoly.build, one call per seed", count,
                               lambda: [gridpoly.build(s, NEDGES).vertices for s in seeds])
    timed("gridpoly.build_batch, 1 thread", count,
          lambda: gridpoly.build_batch(0, count, NEDGES, threads=1))
    timed(f"gridpoly.build_batch, {os.cpu_count()} threads", count,
          lambda: gridpoly.build_batch(0, count, NEDGES))
    command_time, run = timed("gridpoly -a in a subprocess, parsed", count,
                              lambda: [command_polygon(executable, env, s) for s in seeds])

    differ = sum(not np.array_equal(a, b) for a, b in zip(built, run))
    print(f"subprocess loop / gridpoly.build: {command_time / module_time:.0f} times")
    if differ:
        sys.exit(f"{differ} polygons differ between the module and the command")


if __name__ == "__main__":
    main()
