/*
 * Bridges the runner's scan and Python: keyword dicts become C++ options, the scan runs without
 * the GIL, and its outcomes become a list of dicts. CollectFiles and ParseScanDate are separate
 * steps whose results a caller can pass to ScanOutcomes as files and date.
 */
#include "python/src/scan_rows.h"

#include "python/src/engine_arguments.h"
#include "python/src/read_bars.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/scan.h"

namespace py = pybind11;

namespace orvik::python {

py::tuple CollectFiles(const std::vector<std::string>& paths, bool recursive) {
  std::vector<std::string> problems, skipped;
  const std::vector<std::string> files =
      cli::CollectScanFiles(paths, recursive, &problems, &skipped);
  return py::make_tuple(files, problems, skipped);
}

py::list ScanOutcomes(const cli::PluginSession& session, const std::vector<std::string>& files,
                      const py::dict& arguments, const py::dict& reading, int jobs, int32_t date) {
  // Python dicts may be touched only under the GIL, so both are turned into C++ values before the
  // release below.
  const cli::ArgumentValues values = ToArgumentValues(arguments);
  if (reading.contains("symbol")) {
    throw py::type_error(
        "the scan reads every symbol of a file as its own series; it takes no symbol");
  }
  const cli::ReadOptions read = ToReadOptions(reading);
  // Declared outside the block so the results outlive it; leaving the block takes the GIL back,
  // even on an exception, before the Python lists are built.
  std::vector<cli::ScanOutcome> outcomes;
  {
    py::gil_scoped_release release;
    outcomes = cli::ScanFiles(session, files, values, read, jobs < 1 ? 1 : jobs, {}, date);
  }
  py::list out;
  for (const cli::ScanOutcome& o : outcomes) {
    py::list hits;
    for (const cli::ScanHit& h : o.hits) {
      hits.append(py::make_tuple(h.time, h.close, h.buy, h.stopLoss, h.quantity, h.previousHigh,
                                 h.previousLow));
    }
    py::dict d;
    d["path"] = o.path;
    d["symbol"] = o.symbol;
    d["ok"] = o.ok;
    d["error"] = InPythonTerms(o.error);
    d["bars"] = o.bars;
    d["last_date"] = o.lastDate;
    d["notes"] = o.notes;
    d["hits"] = hits;
    out.append(d);
  }
  return out;
}

int32_t ParseScanDate(const std::string& text) {
  int32_t date = 0;
  const char* why = nullptr;
  if (!cli::ParseDate(text, &date, &why)) throw py::value_error("date \"" + text + "\" " + why);
  return date;
}

}  // namespace orvik::python
