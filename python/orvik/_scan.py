"""The rows of a scan from the outcomes of its series, as `orvik scan`
orders, filters and reports them: series by symbol and then path, the
signals of the day scanned, a note for each series whose last day is older
than the scan's (or that has no bar on the date asked for), and the failed
files."""

import warnings

import numpy as np
import pandas as pd

COLUMNS = ("symbol", "date", "time", "close", "signal", "stop_loss", "quantity",
           "prev_day_high", "prev_day_low")


class ScanWarning(UserWarning):
    """A file or folder a scan could not read; the scan goes on without it."""


def format_date(yyyymmdd):
    return f"{yyyymmdd // 10000:04d}-{yyyymmdd // 100 % 100:02d}-{yyyymmdd % 100:02d}"


def format_time(hhmmss):
    return f"{hhmmss // 10000:02d}:{hhmmss // 100 % 100:02d}:{hhmmss % 100:02d}"


def _where(o):
    stem = o["path"].replace("\\", "/").rsplit("/", 1)[-1]
    return o["path"] + ("" if stem.startswith(o["symbol"] + ".") else f" ({o['symbol']})")


def _notes(outcomes, date):
    latest = max((o["last_date"] for o in outcomes if o["ok"]), default=0)
    notes = []
    for o in outcomes:
        notes.extend(o["notes"])
        if not o["ok"]:
            continue
        if o["last_date"] == 0:
            notes.append(f"{_where(o)}: no bar on or before {format_date(date)}")
        elif date and o["last_date"] != date:
            notes.append(f"{_where(o)}: no bar on {format_date(date)}; its last day before is "
                         f"{format_date(o['last_date'])}")
        elif not date and o["last_date"] < latest:
            notes.append(f"{_where(o)}: its last day {format_date(o['last_date'])} is older than "
                         f"the latest day of the scan, {format_date(latest)}")
    return notes


def scan_frame(outcomes, date, files, problems, skipped):
    """The DataFrame of the rows; attrs hold files (the count), series,
    failed, skipped and notes (lists of text). Each failure is also a
    ScanWarning."""
    outcomes = sorted(outcomes, key=lambda o: (o["symbol"], o["path"]))
    notes = _notes(outcomes, date)
    failed = list(problems)
    rows = {name: [] for name in COLUMNS}
    for o in outcomes:
        if not o["ok"]:
            failed.append(o["error"])
            continue
        if date and o["last_date"] != date:
            continue
        for time, close, buy, stop, quantity, high, low in o["hits"]:
            rows["symbol"].append(o["symbol"])
            rows["date"].append(format_date(o["last_date"]))
            rows["time"].append(format_time(time))
            rows["close"].append(close)
            rows["signal"].append("BUY" if buy else "SELL")
            rows["stop_loss"].append(stop)
            rows["quantity"].append(quantity)
            rows["prev_day_high"].append(high)
            rows["prev_day_low"].append(low)
    frame = pd.DataFrame({name: (np.array(values, dtype=np.float32)
                                 if name in ("close", "stop_loss", "quantity", "prev_day_high",
                                             "prev_day_low")
                                 else np.array(values, dtype=object))
                          for name, values in rows.items()})
    frame.attrs.update(files=files, series=len(outcomes), failed=failed,
                       skipped=list(skipped), notes=notes)
    for message in failed:
        warnings.warn(message, ScanWarning, stacklevel=3)
    return frame
