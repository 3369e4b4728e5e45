"""The engine's clock: a bar's time of day as HHMMSS and its day key,
(year - 1900) * 10000 + month * 100 + day, from calendar dates and times and
back, as the runner's reader forms them. Whole-array numpy arithmetic."""

import numpy as np

FIRST_YEAR = 1900
LAST_YEAR = 2999


def datetimes(yyyymmdd, hhmmss):
    """datetime64[ns] values of YYYYMMDD dates and HHMMSS times (int arrays)."""
    date = np.asarray(yyyymmdd, dtype=np.int64)
    time = np.asarray(hhmmss, dtype=np.int64)
    years = (date // 10000 - 1970).astype("M8[Y]")
    months = years.astype("M8[M]") + (date // 100 % 100 - 1).astype("m8[M]")
    days = months.astype("M8[D]") + (date % 100 - 1).astype("m8[D]")
    seconds = (time // 10000) * 3600 + (time // 100 % 100) * 60 + time % 100
    return (days.astype("M8[s]") + seconds.astype("m8[s]")).astype("M8[ns]")


def calendar(stamps, what="the bars' times"):
    """(YYYYMMDD, HHMMSS) int64 arrays of datetime64 values or a
    DatetimeIndex, on the clock they are written in (a zone-aware index on
    its zone's clock); fractions of a second are cut. Refuses NaT and years
    outside 1900 to 2999 with ValueError."""
    tz = getattr(stamps, "tz", None)
    if tz is not None:
        stamps = stamps.tz_localize(None)
    values = np.asarray(stamps, dtype="M8[ns]")
    if np.isnat(values).any():
        raise ValueError(f"{what} hold a missing time (NaT) at position "
                         f"{int(np.argmax(np.isnat(values)))}")
    days = values.astype("M8[D]")
    seconds = (values - days).astype("m8[s]").astype(np.int64)
    years = days.astype("M8[Y]")
    months = days.astype("M8[M]")
    year = years.astype(np.int64) + 1970
    month = (months - years.astype("M8[M]")).astype(np.int64) + 1
    day = (days - months.astype("M8[D]")).astype(np.int64) + 1
    bad = (year < FIRST_YEAR) | (year > LAST_YEAR)
    if bad.any():
        at = int(np.argmax(bad))
        raise ValueError(f"{what} hold the year {year[at]} at position {at}; the engine's day "
                         f"keys cover the years {FIRST_YEAR} to {LAST_YEAR}")
    hhmmss = seconds // 3600 * 10000 + seconds // 60 % 60 * 100 + seconds % 60
    return year * 10000 + month * 100 + day, hhmmss


def day_keys(yyyymmdd):
    """The engine's day keys (float32) of YYYYMMDD dates."""
    date = np.asarray(yyyymmdd, dtype=np.int64)
    return ((date // 10000 - FIRST_YEAR) * 10000 + date % 10000).astype(np.float32)
