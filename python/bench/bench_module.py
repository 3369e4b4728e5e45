"""The module's benchmark (pytest-benchmark; not part of the tests):

    /usr/bin/python3 -m pytest python/bench/bench_module.py

RunCoreEngine through the module against the runner's own C++ call timed
in a C++ loop in the same process (kept and fresh result arrays), against
the pandas version of its two rolling building blocks, and on eight threads
against one. The ratios of the run are printed at its end."""

import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pandas as pd
import pytest

import _orvik_native
import orvik
from conftest import MEDIANS, RUNNER_LIBRARY

SIZES = [1_000, 1_000_000]


@pytest.mark.parametrize("n", SIZES)
def test_module_against_the_cpp_call(series, n):
    """Blocks of module calls and of the runner's C++ calls (kept and fresh
    result arrays) take turns, so that the machine's load of the moment
    weighs on all three alike; each call is timed on its own (the C++ ones
    by the C++ loop, whose timer adds no Python call)."""
    arrays = series(n)
    block, rounds = (2000, 10) if n < 10_000 else (10, 8)
    module, kept, fresh = [], [], []
    for _ in range(3):
        orvik.call("RunCoreEngine", *arrays)
    for _ in range(rounds):
        for _ in range(block):
            start = time.perf_counter()
            orvik.call("RunCoreEngine", *arrays)
            module.append(time.perf_counter() - start)
        kept += _orvik_native.time_calls(RUNNER_LIBRARY, "RunCoreEngine", n, block, True)
        fresh += _orvik_native.time_calls(RUNNER_LIBRARY, "RunCoreEngine", n, block, False)
    MEDIANS[f"module {n}"] = float(np.median(module))
    MEDIANS[f"c++ {n} True"] = float(np.median(kept))
    MEDIANS[f"c++ {n} False"] = float(np.median(fresh))


@pytest.mark.parametrize("n", SIZES)
def test_module_call(benchmark, series, n):
    arrays = series(n)
    benchmark.pedantic(orvik.call, args=("RunCoreEngine", *arrays), warmup_rounds=3,
                       rounds=2000 if n < 10_000 else 60, iterations=10 if n < 10_000 else 1)
    MEDIANS[f"module alone {n}"] = benchmark.stats.stats.median  # per iteration


def test_pandas_rolling_blocks(benchmark, series):
    volume = pd.Series(series(1_000_000)[4])

    def blocks():
        return volume.rolling(50).mean(), volume.rolling(3).max()
    benchmark.pedantic(blocks, warmup_rounds=1, rounds=15)
    MEDIANS["pandas 1000000"] = benchmark.stats.stats.median


@pytest.mark.parametrize("threads", [1, 8])
def test_threads(benchmark, series, threads):
    # 64 calls over 200 thousand bars, shared out among the threads; each
    # thread drops a result before its next call, as a sweep that keeps a
    # figure of each run does.
    arrays = series(200_000)
    calls = 64

    def worker(count):
        for _ in range(count):
            orvik.call("RunCoreEngine", *arrays)

    with ThreadPoolExecutor(max_workers=threads) as pool:
        def batch():
            list(pool.map(worker, [calls // threads] * threads))
        benchmark.pedantic(batch, warmup_rounds=2, rounds=15)
    MEDIANS[f"threads {threads}"] = benchmark.stats.stats.median
