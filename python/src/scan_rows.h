// The runner's scan for Python: its file collection, and ScanFiles over a
// list of files with the outcomes of each series as Python values. The
// Python layer sorts and filters them into the rows `orvik scan` prints.
#ifndef ORVIK_PYTHON_SRC_SCAN_ROWS_H_
#define ORVIK_PYTHON_SRC_SCAN_ROWS_H_

#include <stdint.h>

#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "tools/orvik/plugin_session.h"

namespace orvik::python {

// CollectScanFiles: (files, problems, skipped), each a list of text.
pybind11::tuple CollectFiles(const std::vector<std::string>& paths, bool recursive);

// ScanFiles over files on `jobs` threads (at least 1) with the keywords of
// ToArgumentValues and ToReadOptions (symbol excluded: every symbol is its
// own series) and date (YYYYMMDD, 0: each series' last day), the GIL
// released meanwhile. Returns one dict per series, in the order of files:
// path, symbol, ok, error, bars, last_date (YYYYMMDD), notes, and hits, a
// list of (time HHMMSS, close, buy, stop_loss, quantity, prev_day_high,
// prev_day_low). Throws the keyword errors before anything runs.
pybind11::list ScanOutcomes(const cli::PluginSession& session,
                            const std::vector<std::string>& files, const pybind11::dict& arguments,
                            const pybind11::dict& reading, int jobs, int32_t date);

// ParseDate of the runner (YYYY-MM-DD or YYYYMMDD); pybind11::value_error
// with its reason otherwise.
int32_t ParseScanDate(const std::string& text);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_SCAN_ROWS_H_
