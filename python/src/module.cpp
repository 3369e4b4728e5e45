// _orvik, the compiled half of the orvik package: the plug-in library as
// the runner loads it, formula calls over numpy arrays, the runner's reader
// and scan, and the runner's list of optional arguments. The package's
// __init__.py gives them their Python form.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/src/backtest_rows.h"
#include "python/src/engine_arguments.h"
#include "python/src/formula_call.h"
#include "python/src/read_bars.h"
#include "python/src/scan_rows.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/scan.h"

namespace py = pybind11;

namespace orvik::python {
namespace {

// The switch has no default, so a compiler can warn when a new kind is not listed; the empty text
// after it covers a value outside the enumerators.
const char* KindName(cli::ArgumentKind kind) {
  switch (kind) {
    case cli::ArgumentKind::kCount: return "count";
    case cli::ArgumentKind::kFactor: return "factor";
    case cli::ArgumentKind::kTime: return "time";
    case cli::ArgumentKind::kMoney: return "money";
    case cli::ArgumentKind::kFlag: return "flag";
  }
  return "";
}

// Builds a new list of new dicts from the runner's table on every call, so a change made to the
// result in Python does not reach later calls.
py::list OptionalArguments() {
  py::list out;
  for (const cli::OptionalArgument& a : cli::kOptionalArguments) {
    py::dict d;
    d["name"] = a.name;
    d["position"] = a.position;
    d["default"] = a.defaultValue;
    d["meaning"] = a.meaning;
    d["kind"] = KindName(a.kind);
    out.append(d);
  }
  return out;
}

// Creates an exception type and publishes it on the module. The part of the qualified name before
// the dot becomes the type's __module__, so tracebacks show orvik.EngineError rather than the
// compiled module's name. The module attribute holds a lasting reference: the setters store only a
// bare pointer, and the returned object is gone once the call that uses it ends.
py::object NewException(py::module_& m, const char* name, PyObject* base, const char* doc) {
  const std::string qualified = std::string("orvik.") + name;
  py::object type = py::reinterpret_steal<py::object>(
      PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr));
  if (!type) throw py::error_already_set();
  m.attr(name) = type;
  return type;
}

}  // namespace
}  // namespace orvik::python

using namespace orvik::python;  // NOLINT: the module's one translation unit of bindings
namespace cli = orvik::cli;

PYBIND11_MODULE(_orvik, m) {
  m.doc() = "The compiled half of the orvik package; use orvik itself.";

  // Both error types are registered during import, before a caller can reach the functions bound
  // below. Until then the setters' globals hold the plain ValueError and RuntimeError.
  SetBarFileErrorType(NewException(
      m, "BarFileError", PyExc_ValueError,
      "A bar file the reader refused: file, line and column (1-based; 0 when about the whole "
      "file or no one field), column_name and reason say where and why."));
  SetEngineErrorType(NewException(
      m, "EngineError", PyExc_RuntimeError,
      "The plug-in library broke the host's call contract during a call (wrote past its "
      "result, or did not return the result array it was given)."));

  // Python's object owns the Library and so its session. Several methods are lambdas because the
  // functions behind them take the session, which Python never sees by itself.
  py::class_<Library>(m, "Library")
      .def(py::init<const std::string&>(), py::arg("path"))
      .def_property_readonly("path", [](const Library& l) { return l.session().path(); })
      .def("descriptor",
           [](const Library& l) {
             // The descriptor is read by reference, but the dict receives copies, so it stays
             // usable after the Library object is dropped.
             const PluginDescriptor& d = l.session().descriptor();
             py::dict out;
             out["name"] = std::string(d.name);
             out["vendor"] = std::string(d.vendor);
             out["version"] = d.version;
             out["plugin_kind"] = d.pluginKind;
             out["min_host_version"] = d.minHostVersion;
             return out;
           })
      .def("names", &Library::Names)
      .def("find",
           [](const Library& l, const std::string& name) {
             // Gives back the name stored in the row that was found, not the text passed in; an
             // unknown name raises ValueError through FindRow.
             return std::string(FindRow(l.session(), name).name);
           })
      .def("call", &Library::Call, py::arg("name"), py::arg("arrays"), py::arg("arguments"))
      .def(
          "scan_outcomes",
          [](const Library& l, const std::vector<std::string>& files, const py::dict& arguments,
             const py::dict& reading, int jobs, int32_t date) {
            return ScanOutcomes(l.session(), files, arguments, reading, jobs, date);
          },
          py::arg("files"), py::arg("arguments"), py::arg("reading"), py::arg("jobs"),
          py::arg("date"))
      .def(
          "backtest_functions",
          [](const Library& l, const std::string& signals) {
            return BacktestFunctionNames(l.session(), signals);
          },
          py::arg("signals"))
      .def(
          "backtest_series",
          [](const Library& l, const std::vector<std::string>& files, const py::dict& arguments,
             const py::dict& reading, const py::dict& rules, int jobs) {
            return BacktestSeries(l.session(), files, arguments, reading, rules, jobs);
          },
          py::arg("files"), py::arg("arguments"), py::arg("reading"), py::arg("rules"),
          py::arg("jobs"));

  m.def("read_bars", &ReadBars, py::arg("path"), py::arg("options"));
  m.def("collect_scan_files", &CollectFiles, py::arg("paths"), py::arg("recursive"));
  // The converted values are dropped: the call is made for the errors ToArgumentValues throws, so
  // bad keywords can be reported without a library or any bars. check_rules and check_reading work
  // the same way.
  m.def("check_arguments", [](const py::dict& arguments) { ToArgumentValues(arguments); });
  m.def("argument_notes", [](const py::dict& arguments, const std::vector<std::string>& names) {
    // The runner's notes start with the option; a keyword has none.
    std::vector<std::string> notes = cli::ArgumentNotes(ToArgumentValues(arguments), names);
    // The 6 is the length of "--arg " with its space. Searching backwards from position 0 matches
    // only at the start, so the same text further inside a note is left alone.
    for (std::string& note : notes) {
      if (note.rfind("--arg ", 0) == 0) note.erase(0, 6);
    }
    return notes;
  });
  m.def("check_rules", [](const py::dict& rules) { ToBacktestOptions(rules); });
  // Needs no Library, only the dicts, so series computed in several processes can be gathered and
  // reported in one.
  m.def("backtest_report", &BacktestReport, py::arg("series"));
  m.def("check_reading", [](const py::dict& reading) { ToReadOptions(reading); });
  m.def("parse_date", &ParseScanDate, py::arg("text"));
  m.def("optional_arguments", &OptionalArguments);
  m.def("reads", [](const std::string& name) {
    std::vector<std::string> names;
    // The index k identifies the argument both to FunctionReads and in kOptionalArguments, so the
    // names come out in table order.
    for (size_t k = 0; k < cli::kOptionalArguments.size(); ++k) {
      if (cli::FunctionReads(name, k)) names.push_back(cli::kOptionalArguments[k].name);
    }
    return names;
  });
  m.def("variant", [](const std::string& name) {
    return std::string(cli::VariantName(cli::VariantOf(name)));
  });
  m.def("scan_functions", []() {
    return std::vector<std::string>(std::begin(cli::kScanFunctions), std::end(cli::kScanFunctions));
  });
}
