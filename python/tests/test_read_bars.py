"""read_bars reads each shape of the runner's shape table to the bars that
`orvik run --with-bars` reads from it."""

import csv
import gzip
import shutil

import numpy as np
import pytest

from conftest import TESTDATA, assert_same_bits, float32_of_text, orvik_cli

# The runner's own table (tools/orvik/tests/bar_shapes_test.cpp): each file
# with the options that describe it, as command-line words and as keywords.
SHAPES = [
    ("offset_colon.csv", {}),
    ("offset_compact.csv", {}),
    ("offset_compact.csv", {"tz": "+05:30"}),
    ("utc_z.csv", {"tz": "+05:30"}),
    ("utc_z.csv", {"tz": "Asia/Kolkata"}),
    ("utc_z_new_york.csv", {"tz": "America/New_York"}),
    ("utc_z_new_york.csv", {"tz": "-05"}),
    ("fraction.csv", {}),
    ("epoch_seconds.csv", {"tz": "+0530"}),
    ("epoch_ms.csv", {"tz": "Asia/Kolkata"}),
    ("day_month_year_dash.csv", {}),
    ("day_month_year_dot.csv", {}),
    ("month_day_year_slash.csv", {}),
    ("month_day_year_slash.csv", {"date_format": "%m/%d/%Y"}),
    ("day_month_year_slash.csv", {}),
    ("year_month_day_slash.csv", {}),
    ("day_month_name.csv", {"date_format": "%d %b %Y"}),
    ("twelve_hour.csv", {}),
    ("excel_one_column.csv", {}),
    ("hour_one_digit.csv", {}),
    ("hmm.csv", {}),
    ("angle_brackets.csv", {}),
    ("date_slash_time.csv", {}),
    ("timestamp_text.csv", {}),
    ("dt_vol.csv", {}),
    ("date_holds_time.csv", {}),
    ("pandas_index.csv", {}),
    ("no_header.csv", {"header": "date,time,open,high,low,close,volume"}),
    ("own_names.csv", {"columns": {"date": "Datum", "time": "Zeit", "open": "Eroeffnung",
                                   "high": "Hoch", "low": "Tief", "close": "Schluss",
                                   "volume": "Umsatz"}}),
    ("thousands.csv", {"thousands": ","}),
    ("decimal_comma.csv", {"decimal": ","}),
    ("utf16_le.csv", {}),
    ("utf16_be.csv", {}),
    ("several_symbols.csv", {"symbol": "BBB"}),
    ("newest_first.csv", {}),
    ("repeated_bar.csv", {"lenient": True}),
    ("cut_last_row.csv", {"lenient": True}),
]


def command_words(options):
    words = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if value is True:
            words.append(flag)
        elif isinstance(value, dict):
            words += [flag, ",".join(f"{k}={v}" for k, v in value.items())]
        else:
            words += [flag, value]
    return words


def assert_reads_as_the_runner(orvik, path, options):
    text = orvik_cli("run", path, "--with-bars", "--function", "GetMidArray",
                     *command_words(options))
    header, *rows = list(csv.reader(text.splitlines()))
    want = dict(zip(header, zip(*rows)))
    got = orvik.read_bars(path, **options)
    assert list(got.index.strftime("%Y-%m-%d")) == list(want["date"])
    assert list(got.index.strftime("%H:%M:%S")) == list(want["time"])
    if "symbol" in want:
        assert list(got["symbol"]) == list(want["symbol"])
    for column in ("open", "high", "low", "close", "volume"):
        assert got[column].dtype == np.float32
        assert_same_bits(got[column].to_numpy(), float32_of_text(want[column]), column)
    # The bars run as the runner runs them.
    assert_same_bits(orvik.run(got, "GetMidArray")["GetMidArray"].to_numpy(),
                     float32_of_text(want["GetMidArray"]))
    return got


@pytest.mark.parametrize("file, options", SHAPES,
                         ids=[f + "".join(f" {k}={v}" for k, v in o.items()) for f, o in SHAPES])
def test_each_shape_reads_as_the_runner_reads_it(orvik, file, options):
    assert_reads_as_the_runner(orvik, TESTDATA / "shapes" / file, options)


def test_gzip_and_notes(orvik, tmp_path):
    path = tmp_path / "bars.csv.gz"
    with open(TESTDATA / "shapes" / "newest_first.csv", "rb") as f, gzip.open(path, "wb") as g:
        shutil.copyfileobj(f, g)
    got = assert_reads_as_the_runner(orvik, path, {})
    assert any("newest" in note for note in got.attrs["notes"]), got.attrs["notes"]
