"""Orvik Engine from Python: the 26 formula functions over numpy arrays,
through the same plug-in library a host loads, with the runner's bar file
reader and scan.

    import orvik
    bars = orvik.read_bars("samples/sample.csv")
    tiers = orvik.run(bars, ["RunCoreEngine", "GetSignalArray"], volumePeriod=20)
    hits = orvik.scan("samples/", date="2026-12-17", riskAmount=5000)
    trades, summary = orvik.backtest("samples/", per_day=2, target=1)

The library is loaded as the runner loads it (its five exports, the host's
call-backs served by the host emulator), by default the native one that
sits beside this package, or the one given with library=PATH. Values are
the library's own float32 results, bit for bit. orvik.dask.scan and
orvik.dask.backtest run on a dask.distributed cluster, one task per file.
"""

import errno
import os
import threading
import warnings

import numpy as np
import pandas as pd

from . import _backtest, _bars, _docs, _orvik, _scan
from ._orvik import BarFileError, EngineError
from ._backtest import Backtest, BacktestWarning
from ._scan import ScanWarning

__all__ = ["call", "run", "bar_arrays", "read_bars", "scan", "backtest", "functions",
           "arguments", "load_library", "default_library_path", "Backtest", "BarFileError",
           "EngineError", "ScanWarning", "BacktestWarning", "ArgumentWarning"]


class ArgumentWarning(UserWarning):
    """An argument the library takes otherwise than given (volumePeriod=-5
    runs as 1, peakWindow=2.5 as 2) or that no function called reads."""


def _warn_about(arguments, names):
    for note in _orvik.argument_notes(arguments, names):
        warnings.warn(note, ArgumentWarning, stacklevel=3)

_HERE = os.path.dirname(os.path.abspath(__file__))
_libraries = {}
_lock = threading.Lock()


def default_library_path():
    """The native plug-in library beside this package."""
    return os.path.join(_HERE, "libOrvikEngine.so")


def load_library(path=None):
    """The loaded plug-in library at path (None: default_library_path()),
    loaded once per path and kept. Raises FileNotFoundError when there is no
    file there and OSError when it cannot be loaded or used as a plug-in."""
    found = _libraries.get(path)
    if found is not None:
        return found
    full = os.path.abspath(os.fspath(path)) if path is not None else default_library_path()
    with _lock:
        found = _libraries.get(full)
        if found is None:
            if not os.path.isfile(full):
                raise FileNotFoundError(errno.ENOENT, "no plug-in library at this path", full)
            found = _orvik.Library(full)
            _libraries[full] = found
        _libraries[path] = found
    return found


_load = load_library


def functions(library=None):
    """The names of the library's functions, in the order of its table."""
    return _load(library).names()


def arguments():
    """The optional arguments: a list of dicts with name, position, default,
    meaning and kind (count, factor, time, money, flag)."""
    return _orvik.optional_arguments()


def call(name, open, high, low, close, volume, time, day, *, library=None, **arguments):
    """Calls one formula function over one series and returns its values,
    a float32 array of one value per bar.

    name: a function of the table, read as the runner reads it (any case,
    blanks around it); an unknown name raises ValueError with the nearest.
    open, high, low, close, volume, time (HHMMSS), day (day key:
    (year - 1900) * 10000 + month * 100 + day): array-likes of numbers, one
    value per bar, one dimension. Each is converted once to contiguous
    float32; a contiguous float32 array is read in place, not copied.
    Lengths that differ, no bars or more than one dimension raise
    ValueError; None, text and other values that are not numbers TypeError.
    arguments: the optional arguments by name (volumePeriod=20,
    blueStartTime="09:15", openingOnly=True). A number is taken as the
    nearest float32; text as `orvik run --arg NAME=TEXT` reads it; None
    keeps the default. An unknown name raises TypeError with the nearest.
    library: the plug-in library's path (default: the one beside the package).

    An argument the library takes otherwise than given, or that the
    function does not read, gives an orvik.ArgumentWarning.

    The GIL is released while the function runs, so calls on several
    threads run at once.
    """
    lib = _load(library)
    values = lib.call(name, (open, high, low, close, volume, time, day), arguments)
    if arguments:
        _warn_about(arguments, [lib.find(name)])
    return values


def _function_list(lib, functions):
    if functions is None:
        return lib.names()
    if isinstance(functions, str):
        functions = [functions]
    return [lib.find(name) for name in functions]


def run(bars, functions=None, *, library=None, **arguments):
    """Runs every function of the table (or those named) over one series.

    bars: a pandas DataFrame with open, high, low, close and volume columns
    and a clock: a DatetimeIndex (zone-aware: its zone's clock), a datetime
    column, date and time columns (calendar dates and times: text, or
    numbers written YYYYMMDD and HHMMSS), or time and day columns as call()
    takes them; or a dict of such arrays. Times are cut to the second and
    turned into HHMMSS and day keys as the runner's reader turns them.
    functions: None (all, in table order), a name, or a list of names;
    unknown names raise ValueError before anything runs.
    arguments: as for call(), given to every function (an
    orvik.ArgumentWarning for one that none of them reads).

    Returns a DataFrame of one float32 column per function, on the index of
    a DataFrame given, or a dict of arrays for a dict given.
    """
    lib = _load(library)
    names = _function_list(lib, functions)
    arrays = bar_arrays(bars)
    values = {name: lib.call(name, arrays, arguments) for name in names}
    if arguments:
        _warn_about(arguments, names)
    if isinstance(bars, pd.DataFrame):
        return pd.DataFrame(values, index=bars.index, copy=False)
    return values


def bar_arrays(bars):
    """The seven arrays call() takes (open, high, low, close, volume, time,
    day) of bars as run() reads them, numbers as contiguous float32: convert
    once, then call many times (orvik.call(name, *arrays, ...))."""
    return tuple(np.ascontiguousarray(a, dtype=np.float32) if _is_numbers(a) else a
                 for a in _bars.engine_arrays(bars))


def _is_numbers(a):
    kind = getattr(getattr(a, "dtype", None), "kind", None)
    return kind in ("b", "i", "u", "f")


def read_bars(path, *, tz=None, date_format=None, columns=None, header=None, thousands=None,
              decimal=None, symbol=None, lenient=False):
    """Reads a bar file with the runner's own reader: every shape `orvik run`
    reads (CSV of any delimiter, .csv.gz, UTF-16, offsets, epochs, other date
    orders and column names), with the same reading options: tz (a zone
    name or an offset such as "+05:30"), date_format ("%d/%m/%Y"), columns
    ({"date": "Datum"} or "date=Datum,..."), header (the names of a file
    without a header row), thousands, decimal, symbol (the series of a file
    of several) and lenient.

    Returns a DataFrame indexed by the bars' datetimes on the engine's clock
    (named datetime), with a symbol column when the file has one, then open,
    high, low, close and volume as float32: the bars `orvik run --with-bars`
    reads. attrs["notes"] holds the reader's notes.

    A missing file raises FileNotFoundError; a file the reader refuses
    raises orvik.BarFileError (a ValueError) with file, line, column,
    column_name and reason.
    """
    path = os.fspath(path)
    if path != "-" and not os.path.exists(path):
        raise FileNotFoundError(errno.ENOENT, os.strerror(errno.ENOENT), path)
    options = dict(tz=tz, date_format=date_format, columns=columns, header=header,
                   thousands=thousands, decimal=decimal, symbol=symbol, lenient=lenient)
    frame = _bars.bars_frame(_orvik.read_bars(path, options))
    frame.attrs["path"] = path
    return frame


def _scan_date(date):
    if date is None:
        return 0
    if isinstance(date, str):
        return _orvik.parse_date(date)
    if hasattr(date, "year") and hasattr(date, "month") and hasattr(date, "day"):
        return _orvik.parse_date(f"{date.year:04d}-{date.month:02d}-{date.day:02d}")
    raise TypeError(f"date takes text (YYYY-MM-DD) or a date, not {type(date).__name__}")


def _path_list(paths):
    if isinstance(paths, (str, os.PathLike)):
        return [os.fspath(paths)]
    return [os.fspath(p) for p in paths]


def _bar_files(paths, recursive, command, reads):
    """The bar files, problems and skipped entries of the paths, as the
    runner's scan collects them; none raises FileNotFoundError saying what
    the command looks for."""
    files, problems, skipped = _orvik.collect_scan_files(_path_list(paths), recursive)
    if not files:
        raise FileNotFoundError(
            f"no bar file to {command} (files ending in .csv or .csv.gz"
            + ("" if recursive else f"; recursive=True {reads} sub-folders") + ")"
            + "".join(f"; {p}" for p in problems))
    return files, problems, skipped


def _scan_setup(paths, date, recursive, reading, arguments):
    """The checked date, files, problems and skipped entries of a scan."""
    _orvik.check_arguments(arguments)
    _orvik.check_reading(reading)
    yyyymmdd = _scan_date(date)
    files, problems, skipped = _bar_files(paths, recursive, "scan", "scans")
    return yyyymmdd, files, problems, skipped


def scan(paths, date=None, *, recursive=False, jobs=None, library=None, tz=None,
         date_format=None, columns=None, header=None, thousands=None, decimal=None,
         lenient=False, **arguments):
    """The runner's scan: the scanner signals of the last day (or of date,
    YYYY-MM-DD or a date) of every series of the files and folders given
    (.csv and .csv.gz; recursive: sub-folders too), each symbol of a file
    its own series, read with the reading options of read_bars().

    Returns a DataFrame of the rows `orvik scan --format csv` prints:
    symbol, date, time, close, signal (BUY or SELL), stop_loss, quantity,
    prev_day_high, prev_day_low, in its order. attrs holds files (the
    count), series, failed, skipped and notes. A file that fails is left
    out with a ScanWarning; no file to scan raises FileNotFoundError.
    jobs: threads (default: one per core). arguments: as for call()
    (riskAmount=5000 sizes the quantities).
    """
    reading = dict(tz=tz, date_format=date_format, columns=columns, header=header,
                   thousands=thousands, decimal=decimal, lenient=lenient)
    lib = _load(library)
    yyyymmdd, files, problems, skipped = _scan_setup(paths, date, recursive, reading, arguments)
    outcomes = lib.scan_outcomes(files, arguments, reading, jobs or os.cpu_count() or 1, yyyymmdd)
    return _scan.scan_frame(outcomes, yyyymmdd, len(files), problems, skipped)


def _backtest_setup(lib, paths, recursive, reading, rules, arguments):
    """The checked keywords and the files of a backtest, with its argument
    notes given as warnings."""
    _orvik.check_arguments(arguments)
    _orvik.check_reading(reading)
    _orvik.check_rules(rules)
    if arguments:
        _warn_about(arguments, lib.backtest_functions(rules["signals"]))
    return _bar_files(paths, recursive, "backtest", "reads")


def backtest(paths, *, from_=None, to=None, signals="scan", side="both", per_day=1,
             fill="close", target=None, exit_time=None, slippage=0, commission=0,
             recursive=False, jobs=None, library=None, tz=None, date_format=None, columns=None,
             header=None, thousands=None, decimal=None, lenient=False, **arguments):
    """The runner's backtest: the trades the signals of every series of the
    files and folders given (.csv and .csv.gz; recursive: sub-folders too)
    give under its trade rules, each symbol of a file its own series, read
    with the reading options of read_bars().

    The rules are the options of `orvik backtest`: from_ and to (first and
    last day of signals, YYYY-MM-DD or a date; None: every day), signals
    ("scan": GetScanSignalArray, "chart": GetSignalArray), side ("long",
    "short", "both"), per_day (trades per series and day at most), fill
    ("close" or "next-open"), target (None, 1, 2 or 3: R1-R3 for a buy,
    S1-S3 for a sell), exit_time ("HH:MM"; None: the day's last bar),
    slippage (price units on each fill) and commission (per share and
    side). A value the runner refuses raises ValueError naming the keyword
    and the value; one of another type TypeError.
    jobs: threads (default: one per core). arguments: as for call()
    (riskAmount=5000 sizes the quantities).

    Returns an orvik.Backtest, a named pair (trades, summary) of
    DataFrames holding the rows `orvik backtest --format csv` prints and
    writes with --summary, columns and numbers alike (prices, P&L and
    figures as the same doubles; date and times as text):
    trades: file, symbol, side, date, entry_time, entry, stop, target (NaN
    without one), quantity, exit_time, exit, reason, pnl, r, in entry order;
    summary: group (series, side, total), file, symbol, side, trades, wins,
    win_rate, total_pnl, avg_r, expectancy, profit_factor, max_drawdown,
    best_trade, largest_loss, longest_losing_run, avg_minutes, sqn.
    attrs of both hold files (the count), series, failed, skipped and notes.
    A file that fails is left out with an orvik.BacktestWarning; no file to
    read raises FileNotFoundError.
    """
    reading = dict(tz=tz, date_format=date_format, columns=columns, header=header,
                   thousands=thousands, decimal=decimal, lenient=lenient)
    rules = _backtest.rules_of(from_, to, signals, side, per_day, fill, target, exit_time,
                               slippage, commission)
    lib = _load(library)
    files, problems, skipped = _backtest_setup(lib, paths, recursive, reading, rules, arguments)
    series = lib.backtest_series(files, arguments, reading, rules, jobs or os.cpu_count() or 1)
    return _backtest.backtest_result(_orvik.backtest_report(series), len(files), problems,
                                     skipped)


def _document():
    try:
        lib = load_library()
    except OSError as e:
        lib = e
    for f in (call, run):
        f.__doc__ = _docs.with_lists(f.__doc__, lib)
    global __doc__
    __doc__ = _docs.with_lists(__doc__, lib)


_document()
