"""A folder of bar files to scan, and the runner's scan of it to compare
with."""

import csv
import gzip
import shutil
import subprocess

import numpy as np

from conftest import RUNNER, SAMPLE, TESTDATA, assert_same_bits, float32_of_text

NUMBER_COLUMNS = ("close", "stop_loss", "quantity", "prev_day_high", "prev_day_low")


def make_scan_folder(root):
    """Files with signals, several symbols, a .csv.gz, a file the reader
    refuses, a file that is not a bar file and one in a sub-folder."""
    shutil.copy(SAMPLE, root / "sample.csv")
    shutil.copy(TESTDATA / "two_days.csv", root / "two_days.csv")
    shutil.copy(TESTDATA / "shapes" / "several_symbols.csv", root / "several.csv")
    with open(TESTDATA / "two_days.csv", "rb") as f, gzip.open(root / "zipped.csv.gz", "wb") as g:
        shutil.copyfileobj(f, g)
    shutil.copy(TESTDATA / "shapes" / "decimal_comma.csv", root / "refused.csv")
    (root / "readme.txt").write_text("not bars\n")
    (root / "older").mkdir()
    shutil.copy(TESTDATA / "two_days.csv", root / "older" / "deep.csv")
    return root


def runner_scan(folder, *words):
    done = subprocess.run([str(RUNNER), "scan", str(folder), "--format", "csv", *words],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode in (0, 1), done.stderr
    header, *rows = list(csv.reader(done.stdout.splitlines()))
    return header, rows, done.stderr


def assert_same_rows(got, header, rows):
    assert list(got.columns) == header
    assert len(got) == len(rows), (got, rows)
    want = dict(zip(header, zip(*rows))) if rows else {name: () for name in header}
    for name in header:
        if name in NUMBER_COLUMNS:
            assert got[name].dtype == np.float32
            assert_same_bits(got[name].to_numpy(), float32_of_text(want[name]), name)
        else:
            assert list(got[name]) == list(want[name]), name


# Keywords, and the runner's words for the same scan.
SCANS = {
    "last days": ({"yellowFactor": 2}, ["--arg", "yellowFactor=2"]),
    "a past date, recursive": ({"yellowFactor": 2, "date": "2026-12-15", "recursive": True,
                                "riskAmount": 5000},
                               ["--arg", "yellowFactor=2", "--date", "2026-12-15", "--recursive",
                                "--arg", "riskAmount=5000"]),
    "sample's date": ({"date": "2026-12-17", "riskAmount": 5000},
                      ["--date", "2026-12-17", "--arg", "riskAmount=5000"]),
}
