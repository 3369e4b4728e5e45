"""orvik.scan gives the rows `orvik scan` prints, on threads and on a Dask
cluster of worker processes."""

import warnings

import pytest

from scan_support import SCANS, assert_same_rows, make_scan_folder, runner_scan


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    return make_scan_folder(tmp_path_factory.mktemp("scan"))


@pytest.mark.parametrize("keywords, words", SCANS.values(), ids=SCANS.keys())
def test_scan_gives_the_runners_rows(orvik, folder, keywords, words):
    header, rows, stderr = runner_scan(folder, *words)
    with pytest.warns(orvik.ScanWarning, match="refused.csv"):
        got = orvik.scan(folder, **keywords)
    assert_same_rows(got, header, rows)
    assert len(got.attrs["failed"]) == 1 and "refused.csv, line 2" in got.attrs["failed"][0]
    assert any("readme.txt" in s for s in got.attrs["skipped"])
    for note in got.attrs["notes"]:
        assert f"orvik: note: {note}" in stderr


def test_scan_refuses_what_the_runner_refuses(orvik, folder, tmp_path):
    with pytest.raises(FileNotFoundError, match="no bar file to scan"):
        orvik.scan(tmp_path)
    with pytest.raises(ValueError, match='date "2026-13-01"'):
        orvik.scan(folder, date="2026-13-01")
    with pytest.raises(TypeError, match='did you mean "riskAmount"'):
        orvik.scan(folder, riskAmoun=10)


def test_dask_scan_on_two_worker_processes_gives_the_runners_rows(orvik, folder, dask_client):
    import orvik.dask

    for keywords, words in SCANS.values():
        header, rows, _ = runner_scan(folder, *words)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", orvik.ScanWarning)
            got = orvik.dask.scan(folder, client=dask_client, **keywords)
        assert_same_rows(got, header, rows)
        assert len(got.attrs["failed"]) == 1
    # The tasks ran on the workers, not here.
    assert sum(dask_client.run(lambda: len(__import__("orvik")._libraries)).values()) > 0
