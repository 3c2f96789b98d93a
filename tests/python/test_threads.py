"""Builds on several threads, the library's and Python's, give the serial results."""

import re
import signal
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import gridpoly


def serial(first_seed, count, *request):
    return [gridpoly.build((first_seed + i) % (1 << 32), *request) for i in range(count)]


@pytest.mark.parametrize(
    "first_seed, count, request_args",
    [
        (0, 400, (20, 256, 256)),
        (1_100_000_000, 150, (30, 6, 6)),  # nonconvergent seeds among them
        ((1 << 32) - 5, 12, (50, 64, 64)),  # wraps round to seed 0
    ],
)
def test_batches_equal_serial_builds_for_every_thread_count(first_seed, count, request_args):
    expected = serial(first_seed, count, *request_args)
    for threads in (1, 2, 3, 8, 0):
        batch = gridpoly.build_batch(first_seed, count, *request_args, threads=threads)
        assert batch == expected, f"{threads} threads"
    assert [p.seed for p in batch] == [(first_seed + i) % (1 << 32) for i in range(count)]


def test_python_threads_building_at_once_get_the_serial_results():
    seeds = range(2000, 2600)
    expected = serial(2000, 600, 40, 512, 512)
    with ThreadPoolExecutor(max_workers=8) as pool:
        assert list(pool.map(lambda s: gridpoly.build(s, 40, 512, 512), seeds)) == expected

    # Batches started from several Python threads at the same time.
    results = {}

    def run(first):
        results[first] = gridpoly.build_batch(first, 100, 40, 512, 512, threads=3)

    workers = [threading.Thread(target=run, args=(2000 + 100 * k,)) for k in range(6)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert [p for k in range(6) for p in results[2000 + 100 * k]] == expected


def test_batch_edges():
    assert gridpoly.build_batch(5, 0, 10) == []
    assert gridpoly.build_batch(5, 1, 10, 20, 30) == [gridpoly.build(5, 10, 20, 30)]
    with pytest.raises(ValueError, match=re.escape(gridpoly.range_message(2, 256, 256))):
        gridpoly.build_batch(0, 10, 2)
    with pytest.raises(ValueError, match="count is -1"):
        gridpoly.build_batch(0, -1, 10)
    with pytest.raises(ValueError, match="threads is -1"):
        gridpoly.build_batch(0, 1, 10, threads=-1)


def test_batch_without_nedges_draws_each_seeds_own_count():
    batch = gridpoly.build_batch(100, 10, None)
    assert batch == [gridpoly.build(100 + k) for k in range(10)]
    assert [p.nedges for p in batch] == [gridpoly.default_nedges(100 + k) for k in range(10)]
    assert len({p.nedges for p in batch}) > 1
    # Around 2**32, and on a grid too small for some of the seeds' counts.
    assert gridpoly.build_batch((1 << 32) - 3, 6, None, 40, 30, threads=2) == [
        gridpoly.build(s % (1 << 32), None, 40, 30) for s in range((1 << 32) - 3, (1 << 32) + 3)]
    # A seed whose count fits a 5 x 5 grid, then one whose count does not:
    # ValueError, as build raises it for that seed.
    seed = next(s for s in range(1000)
                if gridpoly.default_nedges(s) <= 25 < gridpoly.default_nedges(s + 1))
    assert gridpoly.build_batch(seed, 1, None, 5, 5) == [gridpoly.build(seed, None, 5, 5)]
    message = gridpoly.range_message(gridpoly.default_nedges(seed + 1), 5, 5)
    with pytest.raises(ValueError, match=re.escape(message)):
        gridpoly.build_batch(seed, 2, None, 5, 5)


def run_python(code, timeout):
    """Runs code in a fresh interpreter with this one's environment; its output."""
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=timeout, check=True).stdout


# Threads that read .vertices for the first time at once: before NumPy's API
# was set up at import, such a run hung for good. A fresh interpreter each
# time, since only the first reads race; a hang fails through the timeout.
FIRST_READS = """
from concurrent.futures import ThreadPoolExecutor
import gridpoly
with ThreadPoolExecutor(4) as pool:
    print(list(pool.map(lambda s: gridpoly.build(s, 100, 512).vertices.shape, range(8))))
"""


def test_first_vertices_reads_on_several_threads_at_once_do_not_hang():
    for _ in range(10):
        assert run_python(FIRST_READS, timeout=15).strip() == str([(100, 2)] * 8)


# A long build interrupted by SIGINT: the time from the signal to the
# KeyboardInterrupt, on the monotonic clock that both processes share.
INTERRUPTED = """
import sys, time, gridpoly
print("started", flush=True)
try:
    {call}
except KeyboardInterrupt:
    print(time.monotonic(), flush=True)
    sys.exit(0)
print("finished", flush=True)
"""


@pytest.mark.parametrize("call", [
    "gridpoly.build_batch(0, 200000, 200, 4096, threads=2)",
    "gridpoly.build(1, 300000, 4096)",
    "gridpoly.build_shape_batch(0, 200000, 200, 4096, holes=3, threads=2)",
    "gridpoly.build_shape(1, 300000, 4096, holes=4)",
    # One hole of 100,000 vertices: the signal comes while its ring is built.
    "gridpoly.build_shape(1, 20, 4096, holes=1, hole_sizes=100000)",
])
def test_ctrl_c_interrupts_a_long_build(call):
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED.format(call=call)],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "started\n"
        time.sleep(0.3)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        answer, _ = child.communicate(timeout=30)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, answer
    assert float(answer) - sent < 0.5
