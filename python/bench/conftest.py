"""The benchmark's set-up: the package and _orvik_native from the build
tree, the synthetic series the runner's own benchmark uses, and a summary
of the ratios at the end of the run. Nothing here is a test."""

import os
import sys
from pathlib import Path

import pytest

REPO = Path(__file__).resolve().parents[2]
BUILD = Path(os.environ.get("ORVIK_BUILD_DIR", REPO / "build" / "native"))
sys.path.insert(0, str(BUILD / "python"))
RUNNER_LIBRARY = str(BUILD / "bin" / "libOrvikEngine.so")

# Median seconds per call (or per batch) of each measurement, by name.
MEDIANS = {}


@pytest.fixture(scope="session")
def series():
    import _orvik_native
    cache = {}

    def arrays(n):
        if n not in cache:
            bars = _orvik_native.synthetic_arrays(n)
            cache[n] = [bars[k] for k in ("open", "high", "low", "close", "volume", "time", "day")]
        return cache[n]
    return arrays


def pytest_terminal_summary(terminalreporter):
    m = MEDIANS
    if not m:
        return
    w = terminalreporter.write_line
    w("")
    w("ratios of this run (medians):")

    def line(text, a, b, form):
        if a in m and b in m:
            w(f"  {text}: {form(m[a], m[b])}")
    for n in (1_000, 1_000_000):
        for kept, how in ((True, "kept result array, as orvik bench"),
                          (False, "fresh result array, as orvik run")):
            line(f"module / C++ call at {n} bars ({how})", f"module {n}", f"c++ {n} {kept}",
                 lambda a, b: f"{a / b:.3f}x, {(a - b) * 1e6:+.2f} us a call "
                              f"({a * 1e6:.2f} us against {b * 1e6:.2f} us)")
    line("pandas rolling(50).mean() and rolling(3).max() / module RunCoreEngine at 1000000 bars",
         "pandas 1000000", "module alone 1000000",
         lambda a, b: f"{a / b:.1f}x ({a * 1e3:.2f} ms against {b * 1e3:.2f} ms)")
    line("throughput of 8 threads / 1 thread", "threads 1", "threads 8",
         lambda a, b: f"{a / b:.2f}x ({a * 1e3:.1f} ms against {b * 1e3:.1f} ms for 64 calls)")
