"""The result of a backtest from the runner's report of its series: the
trades and the summary as DataFrames of the rows `orvik backtest --format
csv` prints (and writes with --summary), the notes and the failed files."""

import warnings
from typing import NamedTuple

import pandas as pd


class BacktestWarning(UserWarning):
    """A file or folder a backtest could not read; the backtest goes on
    without it."""


class Backtest(NamedTuple):
    """What orvik.backtest returns: trades (one row per trade, in entry
    order) and summary (a row per series, one per side, the total). It
    unpacks as a pair: trades, summary = orvik.backtest(...)."""
    trades: pd.DataFrame
    summary: pd.DataFrame


def rules_of(from_, to, signals, side, per_day, fill, target, exit_time, slippage, commission):
    """The rule keywords as the extension takes them; dates may be date
    objects."""
    return dict(from_=_date_text(from_), to=_date_text(to), signals=signals, side=side,
                per_day=per_day, fill=fill, target=target, exit_time=exit_time,
                slippage=slippage, commission=commission)


def _date_text(date):
    if date is None or isinstance(date, str):
        return date
    if hasattr(date, "year") and hasattr(date, "month") and hasattr(date, "day"):
        return f"{date.year:04d}-{date.month:02d}-{date.day:02d}"
    raise TypeError(f"from_ and to take text (YYYY-MM-DD) or a date, not {type(date).__name__}")


def backtest_result(report, files, problems, skipped):
    """The Backtest of the extension's report; attrs of both frames hold
    files (the count), series, failed, skipped and notes. Each failure is
    also a BacktestWarning."""
    trades = pd.DataFrame(report["trades"])
    summary = pd.DataFrame(report["summary"])
    failed = list(problems) + list(report["failed"])
    series = sum(1 for g in report["summary"]["group"] if g == "series")
    attrs = dict(files=files, series=series, failed=failed, skipped=list(skipped),
                 notes=list(report["notes"]))
    for frame in (trades, summary):
        frame.attrs.update({k: (list(v) if isinstance(v, list) else v) for k, v in attrs.items()})
    for message in failed:
        warnings.warn(message, BacktestWarning, stacklevel=3)
    return Backtest(trades, summary)
