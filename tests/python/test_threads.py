"""Builds on several threads, the library's and Python's, give the serial results."""

import re
import threading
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
