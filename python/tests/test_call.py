"""Every function through the module gives the runner's values bit for bit."""

import csv

import numpy as np
import pandas as pd
import pytest

import _orvik_native
from conftest import (RUNNER_LIBRARY, SAMPLE, assert_same_bits, float32_of_text, orvik_cli,
                      random_bars, write_bar_csv)

# The same arguments go to functions that do not read them, on purpose.
pytestmark = pytest.mark.filterwarnings("ignore::orvik.ArgumentWarning")

ARRAYS = ("open", "high", "low", "close", "volume", "time", "day")

# Arguments as Python passes them, and as `--arg` text for the runner.
ARGUMENT_SETS = {
    "defaults": ({}, []),
    "tuned": ({"volumePeriod": 20, "yellowFactor": 6.5, "blueStartTime": "09:20",
               "peakWindow": 5, "riskAmount": 2500, "openingOnly": True},
              ["volumePeriod=20", "yellowFactor=6.5", "blueStartTime=09:20", "peakWindow=5",
               "riskAmount=2500", "openingOnly=yes"]),
}


def runner_columns(path, assignments):
    text = orvik_cli("run", path, *[x for a in assignments for x in ("--arg", a)])
    rows = list(csv.reader(text.splitlines()))
    return {name: float32_of_text(column) for name, *column in zip(*rows)
            if name not in ("date", "time")}


@pytest.fixture(scope="module")
def random_csv(tmp_path_factory):
    bars = random_bars(seed=20261225)
    path = tmp_path_factory.mktemp("random") / "random.csv"
    write_bar_csv(bars, path)
    return path


@pytest.mark.parametrize("arguments", ARGUMENT_SETS.values(), ids=ARGUMENT_SETS.keys())
@pytest.mark.parametrize("series", ["sample", "random"])
def test_every_function_equals_orvik_run(orvik, series, arguments, random_csv):
    path = SAMPLE if series == "sample" else random_csv
    keywords, assignments = arguments
    want = runner_columns(path, assignments)
    got = orvik.run(orvik.read_bars(path), **keywords)
    assert list(got.columns) == orvik.functions()
    for name in orvik.functions():
        values = got[name].to_numpy()
        text = want[name]
        # The runner prints every NaN as "nan": NaNs are compared by place
        # here, by their bits in the next test.
        assert np.array_equal(np.isnan(values), np.isnan(text)), name
        keep = ~np.isnan(text)
        assert_same_bits(values[keep], text[keep], name)


@pytest.mark.parametrize("arguments", ARGUMENT_SETS.values(), ids=ARGUMENT_SETS.keys())
def test_every_function_equals_the_runners_own_call_nan_payloads_included(orvik, arguments):
    bars = random_bars(seed=7, n=5000, odd_values=True)
    keywords, assignments = arguments
    arrays = [bars[k] for k in ARRAYS]
    for name in orvik.functions():
        want = _orvik_native.session_call(str(RUNNER_LIBRARY), name, arrays, assignments)
        assert_same_bits(orvik.call(name, *arrays, **keywords), want, name)


def test_inputs_of_other_types_are_converted_to_the_same_float32_values(orvik):
    bars = random_bars(seed=3, n=800)
    arrays = [bars[k] for k in ARRAYS]
    want = orvik.call("GetScanSignalArray", *arrays)
    forms = {
        "float64": [a.astype(np.float64) for a in arrays],
        "lists": [a.tolist() for a in arrays],
        "series": [pd.Series(a) for a in arrays],
        "strided": [np.repeat(a, 2)[::2] for a in arrays],
    }
    for form, converted in forms.items():
        assert_same_bits(orvik.call("GetScanSignalArray", *converted), want, form)
    # Whole numbers as integers, the clock included.
    ints = [bars["time"].astype(np.int32), bars["day"].astype(np.int64)]
    assert_same_bits(orvik.call("GetScanSignalArray", *arrays[:5], *ints), want, "integers")


def test_arguments_as_numbers_and_as_text_are_the_same(orvik):
    bars = random_bars(seed=4, n=1500)
    arrays = [bars[k] for k in ARRAYS]
    as_text = orvik.call("GetSignalArray", *arrays, blueStartTime="09:20", openingOnly="on",
                         yellowFactor="6.5")
    as_numbers = orvik.call("GetSignalArray", *arrays, blueStartTime=92000, openingOnly=1,
                            yellowFactor=np.float32(6.5))
    assert_same_bits(as_text, as_numbers)
    assert_same_bits(orvik.call("GetSignalArray", *arrays, volumePeriod=None),
                     orvik.call("GetSignalArray", *arrays))


def test_result_is_float32_of_one_value_per_bar_and_owns_its_storage(orvik):
    bars = random_bars(seed=5, n=1000)
    arrays = [bars[k] for k in ARRAYS]
    first = orvik.call("GetMidArray", *arrays)
    second = orvik.call("GetMidArray", *arrays)
    assert first.dtype == np.float32 and first.shape == (1000,)
    assert not np.shares_memory(first, second)
    first[:] = 0  # writable, and changes nothing else
    assert_same_bits(second, orvik.call("GetMidArray", *arrays))


def clock_forms():
    """The sample's bars with their clock written each way run() reads."""
    return {
        "datetime index": lambda b: b,
        "zone-aware index": lambda b: b.tz_localize("Asia/Kolkata"),
        "datetime column": lambda b: b.reset_index(),
        "date and time text": lambda b: b.reset_index(drop=True).assign(
            date=b.index.strftime("%Y-%m-%d"), time=b.index.strftime("%H:%M:%S")),
        "YYYYMMDD and HHMMSS numbers": lambda b: b.reset_index(drop=True).assign(
            date=b.index.year * 10000 + b.index.month * 100 + b.index.day,
            time=b.index.hour * 10000 + b.index.minute * 100 + b.index.second),
        "fractions of a second": lambda b: b.set_axis(b.index + pd.Timedelta("999ms")),
        "dict of time and day": lambda b: {
            **{c: b[c].to_numpy() for c in ("open", "high", "low", "close", "volume")},
            "time": (b.index.hour * 10000 + b.index.minute * 100).to_numpy(),
            "day": ((b.index.year - 1900) * 10000 + b.index.month * 100 + b.index.day).to_numpy()},
    }


@pytest.mark.parametrize("make", clock_forms().values(), ids=clock_forms().keys())
def test_every_clock_form_gives_the_engine_the_runners_time_and_day(orvik, make):
    bars = orvik.read_bars(SAMPLE)
    want = orvik.run(bars, ["RunScannerCoreEngine", "GetScanSignalArray", "GetPreviousDayHigh"])
    got = orvik.run(make(bars), ["RunScannerCoreEngine", "GetScanSignalArray",
                                 "GetPreviousDayHigh"])
    for name in want:
        assert_same_bits(np.asarray(got[name]), want[name].to_numpy(), name)
