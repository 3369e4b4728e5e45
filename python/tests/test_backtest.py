"""orvik.backtest gives the trades and the summary `orvik backtest --format
csv` prints, on threads and on a Dask cluster of worker processes."""

import csv
import datetime
import subprocess
import warnings

import numpy as np
import pytest

from conftest import RUNNER, SAMPLE
from scan_support import make_scan_folder

TEXT_COLUMNS = ("group", "file", "symbol", "side", "date", "entry_time", "exit_time", "reason")
COUNT_COLUMNS = ("trades", "wins", "longest_losing_run")


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    return make_scan_folder(tmp_path_factory.mktemp("backtest"))


def runner_backtest(paths, words, tmp_path):
    """The runner's trades and summary, each as (header, rows), and its
    standard error."""
    summary = tmp_path / "summary.csv"
    done = subprocess.run([str(RUNNER), "backtest", *map(str, paths), "--format", "csv",
                           "--summary", str(summary), *words],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode in (0, 1), done.stderr
    trades = list(csv.reader(done.stdout.splitlines()))
    summaries = list(csv.reader(summary.read_text().splitlines()))
    return (trades[0], trades[1:]), (summaries[0], summaries[1:]), done.stderr


def assert_same_rows(got, header, rows):
    """Text columns as the runner writes them; numbers as the doubles its
    shortest text reads back to (an empty target as NaN), exactly."""
    assert list(got.columns) == header
    assert len(got) == len(rows), (got, rows)
    want = dict(zip(header, zip(*rows))) if rows else {name: () for name in header}
    for name in header:
        if name in TEXT_COLUMNS:
            assert list(got[name]) == list(want[name]), name
        elif name in COUNT_COLUMNS:
            assert got[name].dtype == np.int64
            assert list(got[name]) == [int(v) for v in want[name]], name
        else:
            assert got[name].dtype == np.float64
            expected = np.array([float(v) if v else np.nan for v in want[name]])
            np.testing.assert_array_equal(got[name].to_numpy(), expected, err_msg=name)


def assert_same_backtest(result, runner):
    (trade_header, trade_rows), (summary_header, summary_rows), _ = runner
    assert trade_rows, "a case that gives no trade shows nothing"
    trades, summary = result
    assert_same_rows(trades, trade_header, trade_rows)
    assert_same_rows(summary, summary_header, summary_rows)


# Keywords, and the runner's words for the same backtest; folder: the
# fixture's folder (its refused file a warning) rather than the sample.
BACKTESTS = {
    "sample, two a day, first target": (
        False, {"per_day": 2, "target": 1}, ["--per-day", "2", "--target", "1"]),
    "folder, defaults": (True, {"yellowFactor": 2, "recursive": True},
                         ["--arg", "yellowFactor=2", "--recursive"]),
    "folder, short, next open, exit time, costs": (
        True, {"yellowFactor": 2, "recursive": True, "side": "short", "fill": "next-open",
               "target": "2", "exit_time": "15:00", "slippage": 0.05, "commission": 0.01,
               "per_day": np.int64(3)},
        ["--arg", "yellowFactor=2", "--recursive", "--side", "short", "--fill", "next-open",
         "--target", "2", "--exit-time", "15:00", "--slippage", "0.05", "--commission", "0.01",
         "--per-day", "3"]),
    "folder, chart signals, a range of days, risk": (
        True, {"yellowFactor": 2, "signals": "chart", "from_": datetime.date(2026, 12, 15),
               "to": "2026-12-17", "riskAmount": 5000, "side": "long"},
        ["--arg", "yellowFactor=2", "--signals", "chart", "--from", "2026-12-15", "--to",
         "2026-12-17", "--arg", "riskAmount=5000", "--side", "long"]),
}


@pytest.mark.parametrize("in_folder, keywords, words", BACKTESTS.values(), ids=BACKTESTS.keys())
def test_backtest_gives_the_runners_rows(orvik, folder, tmp_path, in_folder, keywords, words):
    paths = [folder] if in_folder else [SAMPLE]
    runner = runner_backtest(paths, words, tmp_path)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = orvik.backtest(paths, **keywords)
    assert_same_backtest(result, runner)
    failed = result.trades.attrs["failed"]
    assert [str(w.message) for w in caught if w.category is orvik.BacktestWarning] == failed
    if in_folder:
        assert len(failed) == 1 and "refused.csv, line 2" in failed[0]
        assert any("readme.txt" in s for s in result.summary.attrs["skipped"])
    for note in result.trades.attrs["notes"]:
        assert f"orvik: note: {note}" in runner[2]


BAD = [
    ({"side": "sideways"}, ValueError, 'side "sideways" is not long, short or both'),
    ({"fill": "open"}, ValueError, 'fill "open" is not close or next-open'),
    ({"target": 4}, ValueError, 'target "4" is not none, 1, 2 or 3'),
    ({"signals": "both"}, ValueError, 'signals "both" is not scan or chart'),
    ({"per_day": 0}, ValueError, 'per_day "0" is not a whole number of 1 or more'),
    ({"per_day": 2**70}, ValueError, 'per_day "1180591620717411303424" is not a whole number'),
    ({"per_day": "2"}, TypeError, "per_day takes a whole number"),
    ({"from_": "2026-12-18", "to": "2026-12-15"}, ValueError,
     "from_ 2026-12-18 is after to 2026-12-15"),
    ({"exit_time": "25:00"}, ValueError, 'exit_time "25:00"'),
    ({"slippage": -1}, ValueError, 'slippage "-1.0" is not a number of 0 or more'),
    ({"commission": float("nan")}, ValueError, 'commission "nan" is not a number of 0 or more'),
    ({"riskAmoun": 10}, TypeError, 'did you mean "riskAmount"'),
    ({"symbol": "AAA"}, TypeError, "symbol"),
]


@pytest.mark.parametrize("keywords, error, message", BAD, ids=[str(b[0]) for b in BAD])
def test_backtest_refuses_what_the_runner_refuses(orvik, keywords, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(".", r"\.")):
        orvik.backtest(SAMPLE, **keywords)


def test_backtest_of_a_missing_path_names_it(orvik, tmp_path):
    missing = tmp_path / "no_such_folder"
    with pytest.raises(FileNotFoundError, match="no bar file to backtest.*no_such_folder"):
        orvik.backtest(missing)


def test_dask_backtest_on_two_worker_processes_gives_the_runners_rows(
        orvik, folder, tmp_path, dask_client):
    import orvik.dask

    for name in ("folder, defaults", "folder, short, next open, exit time, costs"):
        _, keywords, words = BACKTESTS[name]
        runner = runner_backtest([folder], words, tmp_path)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", orvik.BacktestWarning)
            result = orvik.dask.backtest(folder, client=dask_client, **keywords)
        assert_same_backtest(result, runner)
        assert len(result.trades.attrs["failed"]) == 1
    with pytest.raises(ValueError, match='side "up"'):
        orvik.dask.backtest(folder, client=dask_client, side="up")
