"""Bad input raises the right exception with a message that names the
problem, and never reaches the library."""

import numpy as np
import pandas as pd
import pytest

from conftest import REPO, SAMPLE, random_bars

ARRAYS = ("open", "high", "low", "close", "volume", "time", "day")


def good_arrays():
    bars = random_bars(seed=11, n=10)
    return {k: bars[k] for k in ARRAYS}


def with_array(name, value):
    def change(arrays):
        arrays[name] = value
    return change


CALL_CASES = [
    # id, change to the arrays or the call, exception, words of the message
    ("lengths differ", with_array("close", np.zeros(9, np.float32)), ValueError,
     "close has 9 values where open has 10"),
    ("empty arrays", lambda a: a.update({k: np.zeros(0, np.float32) for k in ARRAYS}),
     ValueError, "empty"),
    ("text", with_array("volume", ["1"] * 10), TypeError, "volume holds text"),
    ("dates", with_array("day", np.arange(10).astype("M8[D]")), TypeError, "day holds dates"),
    ("objects", with_array("high", [1.0] * 9 + [None]), TypeError, "high holds objects"),
    ("two dimensions", with_array("low", np.zeros((10, 1), np.float32)), ValueError,
     "low has 2 dimensions"),
    ("a scalar", with_array("open", 1.0), ValueError, "open has 0 dimensions"),
    ("None", with_array("volume", None), TypeError, "volume is None"),
    ("unknown function", {"name": "GetSignalAray"}, ValueError,
     'unknown function "GetSignalAray"; did you mean "GetSignalArray"?'),
    ("unknown argument", {"volumPeriod": 20}, TypeError,
     'unknown argument "volumPeriod"; did you mean "volumePeriod"?'),
    ("argument of another type", {"volumePeriod": [20]}, TypeError,
     "volumePeriod takes a number or text, not list"),
    ("argument text unread", {"blueStartTime": "9x"}, ValueError,
     'blueStartTime: "9x" is not a time'),
    ("library that does not exist", {"library": "/no/such/libOrvikEngine.so"},
     FileNotFoundError, "no plug-in library at this path"),
    ("library that is no library", {"library": str(SAMPLE)}, OSError, "cannot load"),
]


@pytest.mark.parametrize("change, error, words", [c[1:] for c in CALL_CASES],
                         ids=[c[0] for c in CALL_CASES])
def test_call_refuses_bad_input(orvik, change, error, words):
    arrays = good_arrays()
    keywords = {"name": "GetSignalArray"}
    if callable(change):
        change(arrays)
    else:
        keywords.update(change)
    with pytest.raises(error) as raised:
        orvik.call(keywords.pop("name"), *[arrays[k] for k in ARRAYS], **keywords)
    assert words in str(raised.value)


def test_a_library_that_exports_too_little_is_refused(orvik, tmp_path):
    # Any shared library without the five exports: the module's own.
    import orvik._orvik as compiled
    with pytest.raises(OSError, match="does not export GetPluginInfo"):
        orvik.load_library(compiled.__file__)


def frame(**drop_or_set):
    bars = random_bars(seed=12, n=10)
    df = pd.DataFrame({k: bars[k] for k in ("open", "high", "low", "close", "volume")},
                      index=pd.date_range("2026-01-05 09:15", periods=10, freq="min"))
    for k, v in drop_or_set.items():
        if v is None:
            del df[k]
        else:
            df[k] = v
    return df


RUN_CASES = [
    ("no volume column", frame(volume=None), {}, ValueError, "no volume column"),
    ("no clock", frame().reset_index(drop=True), {}, ValueError, "the bars need a clock"),
    ("a year outside the day keys", frame().set_axis(
        pd.date_range("1899-12-31 09:15", periods=10, freq="min")), {}, ValueError,
     "the year 1899"),
    ("not bars", [1, 2, 3], {}, TypeError, "bars must be a pandas DataFrame or a dict"),
    ("unknown function before any call", frame(), {"functions": ["RunCoreEngine", "Nope"]},
     ValueError, 'unknown function "Nope"'),
]


@pytest.mark.parametrize("bars, keywords, error, words", [c[1:] for c in RUN_CASES],
                         ids=[c[0] for c in RUN_CASES])
def test_run_refuses_bad_bars(orvik, bars, keywords, error, words):
    with pytest.raises(error) as raised:
        orvik.run(bars, **keywords)
    assert words in str(raised.value)


def test_read_bars_names_file_line_and_column(orvik):
    path = REPO / "tools" / "orvik" / "testdata" / "shapes" / "decimal_comma.csv"
    with pytest.raises(orvik.BarFileError) as raised:
        orvik.read_bars(path)
    e = raised.value
    assert isinstance(e, ValueError)
    assert (e.file, e.line, e.column, e.column_name) == (str(path), 2, 6, "close")
    assert e.reason == '"100,5" is not a number'
    assert str(e) == f'{path}, line 2, column 6 (close): "100,5" is not a number'
    with pytest.raises(FileNotFoundError):
        orvik.read_bars(path.with_name("no_such_file.csv"))
    with pytest.raises(TypeError, match="timezone"):
        orvik.read_bars(path, **{"timezone": "UTC"})


def test_reader_messages_name_the_keywords(orvik):
    shapes = REPO / "tools" / "orvik" / "testdata" / "shapes"
    cases = [("several_symbols.csv", "choose one with symbol=NAME"),
             ("repeated_bar.csv", "(lenient=True keeps the last copy)"),
             ("epoch_seconds.csv", "with tz (tz=Asia/Kolkata puts the first bars")]
    for file, words in cases:
        with pytest.raises(orvik.BarFileError) as raised:
            orvik.read_bars(shapes / file)
        assert words in str(raised.value) and "--" not in str(raised.value), file


NOTE_CASES = [
    ("a count below 1", "GetSignalArray", {"volumePeriod": -5},
     "volumePeriod=-5: the functions take at least 1, so 1"),
    ("a count cut", "GetSignalArray", {"peakWindow": 2.5},
     "peakWindow=2.5: the functions cut it to a whole number, 2"),
    ("read by none", "GetMidArray", {"yellowFactor": 6},
     "yellowFactor=6: no function run reads it (GetMidArray)"),
]


@pytest.mark.parametrize("name, keywords, words", [c[1:] for c in NOTE_CASES],
                         ids=[c[0] for c in NOTE_CASES])
def test_arguments_taken_otherwise_warn_as_the_runner_notes(orvik, name, keywords, words):
    arrays = good_arrays()
    with pytest.warns(orvik.ArgumentWarning) as caught:
        orvik.call(name, *[arrays[k] for k in ARRAYS], **keywords)
    assert [str(w.message) for w in caught] == [words]
