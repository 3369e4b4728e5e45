"""The runner's scan on a dask.distributed cluster: one task per file, the
rows gathered and ordered as `orvik scan` orders them.

    from distributed import Client
    import orvik.dask
    rows = orvik.dask.scan("/data/bars/", client=Client("tls://scheduler:8786", security=...))

Each worker reads the files at the paths the client names (a shared
folder), with its own installed orvik and the plug-in library beside it
(or library=PATH on the workers' machines).
"""

import orvik
from orvik import _scan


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
