"""The tests run against a build tree: ORVIK_BUILD_DIR (default
build/native under the repository) holds bin/orvik, bin/libOrvikEngine.so
and python/, the importable package. The package is imported from there
unless an installed one is asked for with ORVIK_USE_INSTALLED=1."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("ORVIK_BUILD_DIR", REPO / "build" / "native"))
PYTHON_DIR = BUILD / "python"

if os.environ.get("ORVIK_USE_INSTALLED") == "1":
    sys.path.append(str(PYTHON_DIR))  # for _orvik_native; orvik itself is the installed one
else:
    sys.path.insert(0, str(PYTHON_DIR))
    # Worker processes (the Dask cluster's) find the package the same way.
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(PYTHON_DIR)] + [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p])

SAMPLE = REPO / "samples" / "sample.csv"
TESTDATA = REPO / "tools" / "orvik" / "testdata"
RUNNER = BUILD / "bin" / "orvik"
# The runner's copy of the library: the reference calls load it, so that
# they never share the package's loaded copy and its call-backs.
RUNNER_LIBRARY = BUILD / "bin" / "libOrvikEngine.so"


def orvik_cli(*args, check=True):
    """Runs the runner; returns its standard output."""
    done = subprocess.run([str(RUNNER), *map(str, args)], capture_output=True, text=True,
                          timeout=120)
    if check and done.returncode != 0:
        raise AssertionError(f"orvik {' '.join(map(str, args))} exited {done.returncode}: "
                             f"{done.stderr}")
    return done.stdout


def bits(values):
    """The float32 bits of values, as uint32."""
    return np.ascontiguousarray(values, dtype=np.float32).view(np.uint32)


def assert_same_bits(got, want, what=""):
    got_bits, want_bits = bits(got), bits(want)
    assert got_bits.shape == want_bits.shape, what
    differ = np.flatnonzero(got_bits != want_bits)
    if differ.size:
        i = differ[0]
        raise AssertionError(f"{what}: {differ.size} values differ, first at {i}: "
                             f"{got_bits[i]:#010x} where {want_bits[i]:#010x} was expected")


def float32_of_text(column):
    """float32 values of the runner's number text (shortest form, nan)."""
    return np.array([float(v) for v in column], dtype=np.float64).astype(np.float32)


@pytest.fixture(scope="session")
def orvik():
    import orvik as module
    return module


def random_bars(seed, n=3000, odd_values=False):
    """A seeded series of one-minute bars, 400 a day from 09:10 (so some lie
    outside the opening and blue windows), with volume spikes of every
    tier, whole and fractional volumes, and NaN bars. odd_values: NaNs with
    payloads of both signs and infinities as well, which no CSV holds."""
    rng = np.random.default_rng(seed)
    minute = np.arange(n) % 400 + 9 * 60 + 10
    time = (minute // 60 * 10000 + minute % 60 * 100).astype(np.float32)
    date = 20260105 + np.arange(n) // 400
    # Each day opens with a jump of up to 2 either way, so that bars break
    # out of the day before's range in both directions.
    jumps = np.where(np.arange(n) % 400 == 0, rng.choice([-2.0, -1.0, 1.0, 2.0], n), 0)
    close = (100 + np.cumsum(rng.choice([-0.05, 0, 0.05], n) + jumps)).astype(np.float32)
    open_ = (close + rng.choice([-0.1, 0, 0.1], n)).astype(np.float32)
    high = (np.maximum(open_, close) + rng.choice([0, 0.05, 0.3], n)).astype(np.float32)
    low = (np.minimum(open_, close) - rng.choice([0, 0.05, 0.3], n)).astype(np.float32)
    volume = np.round(rng.lognormal(7, 0.5, n)) * np.where(rng.random(n) < 0.04,
                                                          rng.choice([4.5, 6, 9, 12], n), 1)
    volume[n // 2:] += np.where(rng.random(n - n // 2) < 0.1, 0.25, 0)  # fractional later on
    volume = volume.astype(np.float32)
    for a in (open_, high, low, close):
        a[rng.random(n) < 0.01] = np.nan
    # A NaN volume stays in the rolling mean's sum: only the last tenth has them.
    volume[n - n // 10:][rng.random(n // 10) < 0.05] = np.nan
    if odd_values:
        payloads = np.array([0x7FC01234, 0xFFC00001, 0x7F800001, 0xFFFFFFFF], dtype=np.uint32)
        for a, first in ((high, 0), (low, 0), (volume, n - n // 10)):
            at = rng.choice(np.arange(first, n), 8, replace=False)
            a[at] = payloads[rng.integers(0, 4, 8)].view(np.float32)
        close[rng.choice(n, 3, replace=False)] = np.inf
        low[rng.choice(n, 3, replace=False)] = -np.inf
    day = ((date // 10000 - 1900) * 10000 + date % 10000).astype(np.float32)
    return {"date": date, "open": open_, "high": high, "low": low, "close": close,
            "volume": volume, "time": time, "day": day}


def write_bar_csv(bars, path):
    """The bars as the runner reads them: date,time,open,high,low,close,volume."""
    with open(path, "w") as f:
        f.write("date,time,open,high,low,close,volume\n")
        for i in range(len(bars["date"])):
            t = int(bars["time"][i])
            fields = [str(bars["date"][i]), f"{t // 10000:02d}:{t // 100 % 100:02d}:00"]
            fields += ["%.9g" % bars[k][i] for k in ("open", "high", "low", "close", "volume")]
            f.write(",".join(fields) + "\n")


@pytest.fixture(scope="session")
def dask_client():
    """A client of a LocalCluster of two worker processes, one thread each,
    shared by the tests of the Dask scan and backtest."""
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        yield client
