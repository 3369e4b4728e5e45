"""Calls on eight threads at once give what one thread gives."""

from concurrent.futures import ThreadPoolExecutor

import pytest

from conftest import assert_same_bits, random_bars

# The same arguments go to functions that do not read them, on purpose.
pytestmark = pytest.mark.filterwarnings("ignore::orvik.ArgumentWarning")

ARRAYS = ("open", "high", "low", "close", "volume", "time", "day")


def test_eight_threads_give_the_arrays_of_one(orvik):
    series = [random_bars(seed=100 + k, n=200_000) for k in range(4)]
    jobs = [(name, k, period) for name in ("RunCoreEngine", "GetScanSignalArray",
                                           "GetR2Array", "GetQuantityArrayRisk")
            for k in range(4) for period in (20, 50)]

    def one(job):
        name, k, period = job
        arrays = [series[k][a] for a in ARRAYS]
        return orvik.call(name, *arrays, volumePeriod=period, riskAmount=period * 100)

    alone = [one(job) for job in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(one, jobs * 3))
    for i, values in enumerate(together):
        assert_same_bits(values, alone[i % len(jobs)], str(jobs[i % len(jobs)]))
