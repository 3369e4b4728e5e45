"""Bars as Python holds them (a pandas DataFrame or a dict of arrays) turned
into the seven arrays the formula functions take, and the reader's arrays
turned into a DataFrame."""

from collections.abc import Mapping

import numpy as np
import pandas as pd

from . import _clock

PRICE_COLUMNS = ("open", "high", "low", "close", "volume")

CLOCK_HELP = ("a DatetimeIndex, a datetime column, date and time columns (calendar dates "
              "and times), or time and day columns (HHMMSS and the engine's day keys)")


def _column(bars, name):
    try:
        return bars[name]
    except KeyError:
        raise ValueError(f"the bars have no {name} column (they have "
                         f"{', '.join(map(str, _names(bars)))})") from None


def _names(bars):
    return list(bars.columns) if isinstance(bars, pd.DataFrame) else list(bars.keys())


def _has(bars, name):
    return name in _names(bars)


def _calendar_columns(bars):
    """(YYYYMMDD, HHMMSS) of date and time columns: numbers as written
    (20241231 and 91500), datetime64 dates, or text either way."""
    date, time = bars["date"], bars["time"]
    date_kind = np.asarray(date).dtype.kind
    time_kind = np.asarray(time).dtype.kind
    if date_kind in "iuf" and time_kind in "iuf":
        return np.asarray(date, dtype=np.int64), np.asarray(time, dtype=np.int64)
    if date_kind == "M" and time_kind in "iuf":
        day, _ = _clock.calendar(pd.DatetimeIndex(np.asarray(date)), "the date column")
        return day, np.asarray(time, dtype=np.int64)
    text = pd.Series(np.asarray(date)).astype(str) + " " + pd.Series(np.asarray(time)).astype(str)
    try:
        stamps = pd.to_datetime(text)
    except (ValueError, TypeError) as e:
        raise ValueError(f"the date and time columns do not read as dates and times: {e}") from None
    return _clock.calendar(pd.DatetimeIndex(stamps), "the date and time columns")


def engine_clock(bars):
    """The time (HHMMSS) and day (day key) arrays of bars, float32."""
    if _has(bars, "day"):
        return bars["time"], bars["day"]
    if _has(bars, "date") and _has(bars, "time"):
        date, time = _calendar_columns(bars)
    elif _has(bars, "datetime"):
        try:
            stamps = pd.DatetimeIndex(pd.to_datetime(np.asarray(bars["datetime"])))
        except (ValueError, TypeError) as e:
            raise ValueError(f"the datetime column does not read as times: {e}") from None
        date, time = _clock.calendar(stamps, "the datetime column")
    elif isinstance(bars, pd.DataFrame) and isinstance(bars.index, pd.DatetimeIndex):
        date, time = _clock.calendar(bars.index, "the index")
    else:
        raise ValueError(f"the bars need a clock: {CLOCK_HELP}")
    return time.astype(np.float32), _clock.day_keys(date)


def engine_arrays(bars):
    """The seven arrays open, high, low, close, volume, time, day of a
    DataFrame or a mapping of arrays (the prices and volume as they are)."""
    if not isinstance(bars, (pd.DataFrame, Mapping)):
        raise TypeError(f"bars must be a pandas DataFrame or a dict of arrays, "
                        f"not {type(bars).__name__}")
    prices = tuple(_column(bars, name) for name in PRICE_COLUMNS)
    return prices + tuple(engine_clock(bars))


def bars_frame(read):
    """The DataFrame of what the reader returned: a DatetimeIndex named
    datetime, a symbol column when the file has one, then the prices and the
    volume as float32."""
    index = pd.DatetimeIndex(_clock.datetimes(read["date"], read["time"]), name="datetime")
    columns = {}
    if read["symbol"]:
        columns["symbol"] = np.full(len(index), read["symbol"], dtype=object)
    for name in PRICE_COLUMNS:
        columns[name] = read[name]
    frame = pd.DataFrame(columns, index=index, copy=False)
    frame.attrs["symbol"] = read["symbol"]
    frame.attrs["notes"] = list(read["notes"])
    return frame
