"""The runner's scan and backtest on a dask.distributed cluster: one task
per file, the rows gathered and ordered as `orvik scan` and `orvik
backtest` order them.

    from distributed import Client
    import orvik.dask
    client = Client("tls://scheduler:8786", security=...)
    rows = orvik.dask.scan("/data/bars/", client=client)
    trades, summary = orvik.dask.backtest("/data/bars/", client=client, target=1)

Each worker reads the files at the paths the client names (a shared
folder), with its own installed orvik and the plug-in library beside it
(or library=PATH on the workers' machines).
"""

import orvik
from orvik import _backtest, _orvik, _scan


def _scan_file(path, date, library, reading, arguments):
    """The outcomes of one file's series, on a worker."""
    return orvik.load_library(library).scan_outcomes([path], arguments, reading, 1, date)


def scan(paths, date=None, *, client=None, recursive=False, library=None, tz=None,
         date_format=None, columns=None, header=None, thousands=None, decimal=None,
         lenient=False, **arguments):
    """orvik.scan with one task per file on a dask.distributed client
    (None: the current one, distributed.get_client()). The files are found
    here, as orvik.scan finds them, and each is read by a worker; the result
    is the DataFrame orvik.scan returns on the same files, with the same
    attrs, warnings and errors."""
    from distributed import get_client

    if client is None:
        client = get_client()
    reading = dict(tz=tz, date_format=date_format, columns=columns, header=header,
                   thousands=thousands, decimal=decimal, lenient=lenient)
    yyyymmdd, files, problems, skipped = orvik._scan_setup(paths, date, recursive, reading,
                                                           arguments)
    futures = client.map(_scan_file, files, date=yyyymmdd, library=library, reading=reading,
                         arguments=arguments, pure=False)
    outcomes = [o for per_file in client.gather(futures) for o in per_file]
    return _scan.scan_frame(outcomes, yyyymmdd, len(files), problems, skipped)


def _backtest_file(path, library, reading, rules, arguments):
    """The series of one file with their trades, on a worker."""
    return orvik.load_library(library).backtest_series([path], arguments, reading, rules, 1)


def backtest(paths, *, client=None, from_=None, to=None, signals="scan", side="both", per_day=1,
             fill="close", target=None, exit_time=None, slippage=0, commission=0,
             recursive=False, library=None, tz=None, date_format=None, columns=None,
             header=None, thousands=None, decimal=None, lenient=False, **arguments):
    """orvik.backtest with one task per file on a dask.distributed client
    (None: the current one, distributed.get_client()). The files are found
    and the keywords checked here; each worker reads its file and returns
    its trades, and the trades in entry order and the summary (per series,
    per side, total) are made here from the gathered trades by the runner's
    own code. The result is the orvik.Backtest that orvik.backtest returns
    on the same files, with the same attrs, warnings and errors."""
    from distributed import get_client

    if client is None:
        client = get_client()
    reading = dict(tz=tz, date_format=date_format, columns=columns, header=header,
                   thousands=thousands, decimal=decimal, lenient=lenient)
    rules = _backtest.rules_of(from_, to, signals, side, per_day, fill, target, exit_time,
                               slippage, commission)
    files, problems, skipped = orvik._backtest_setup(orvik.load_library(library), paths,
                                                     recursive, reading, rules, arguments)
    futures = client.map(_backtest_file, files, library=library, reading=reading, rules=rules,
                         arguments=arguments, pure=False)
    series = [s for per_file in client.gather(futures) for s in per_file]
    return _backtest.backtest_result(_orvik.backtest_report(series), len(files), problems,
                                     skipped)
