/*
 * Runs the runner's CSV reader for Python and translates at both ends. ToReadOptions turns
 * keywords into ReadOptions, ReadBars calls the reader without the GIL and hands the filled
 * columns to numpy, and ThrowBarFileError turns a refusal into a Python exception. Reader messages
 * pass through InPythonTerms on the way out, so users see keywords instead of command line
 * options. The exception type is shared state, set once by the module.
 */
#include "python/src/read_bars.h"

#include <memory>
#include <vector>

#include "python/src/owned_array.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/suggest.h"

namespace py = pybind11;

namespace orvik::python {
namespace {

// Holds no reference of its own; the type lives on through the module attribute that NewException
// sets.
PyObject* gBarFileError = PyExc_ValueError;

// Text is split at commas, as the command line splits --columns and
// --header; a list is taken item by item.
std::vector<std::string> TextList(const char* name, const py::handle& value) {
  if (py::isinstance<py::str>(value)) {
    std::vector<std::string> items;
    const std::string text = value.cast<std::string>();
    size_t from = 0;
    // Empty items are kept: "a,,b" gives "a", "" and "b", and empty text gives one empty item, so
    // text never yields an empty list.
    for (size_t comma; (comma = text.find(',', from)) != std::string::npos; from = comma + 1) {
      items.push_back(text.substr(from, comma - from));
    }
    items.push_back(text.substr(from));
    return items;
  }
  try {
    return value.cast<std::vector<std::string>>();
  } catch (const py::cast_error&) {
    throw py::type_error(std::string(name) + " takes text or a list of text");
  }
}

// Does not fall back on str(), so a number given for a text option is a TypeError instead of being
// quietly spelt out.
std::string Text(const char* name, const py::handle& value) {
  if (!py::isinstance<py::str>(value)) throw py::type_error(std::string(name) + " takes text");
  return value.cast<std::string>();
}

}  // namespace

void SetBarFileErrorType(py::handle type) { gBarFileError = type.ptr(); }

// Applies the terms in table order over the whole message. "--symbol NAME" has to come before
// "--symbol ", or the shorter term would match first; likewise "--tz (" before "--tz ", or a bare
// mention would read "tz=(". No replacement contains "--", so a later term cannot match what an
// earlier one wrote.
std::string InPythonTerms(std::string message) {
  // Longer spellings first, so that "--date-format " is not read as "--date".
  static const char* const kTerms[][2] = {
      {"--columns FIELD=HEADER", "columns={FIELD: HEADER}"},
      {"--symbol NAME", "symbol=NAME"},
      {"--date-format ", "date_format="},
      {"--date-format", "date_format"},
      {"--columns ", "columns="},
      {"--columns", "columns"},
      {"--header", "header"},
      {"--thousands", "thousands"},
      {"--decimal", "decimal"},
      {"--symbol ", "symbol="},
      {"--symbol", "symbol"},
      {"--lenient", "lenient=True"},
      {"--tz (", "tz ("},  // "with --tz (--tz Zone ...)": the option named, no value
      {"--tz ", "tz="},
      {"--tz", "tz"},
  };
  for (const auto& term : kTerms) {
    const std::string from = term[0], to = term[1];
    // The search resumes behind the inserted text, so a replacement is not scanned again by its
    // own term.
    for (size_t at = message.find(from); at != std::string::npos;
         at = message.find(from, at + to.size())) {
      message.replace(at, from.size(), to);
    }
  }
  return message;
}

// Calls the exception type to get an instance, because the location has to be set as attributes
// before raising. REQUIRES: the GIL is held.
void ThrowBarFileError(const cli::CsvError& error) {
  py::object e = py::reinterpret_borrow<py::object>(gBarFileError)(InPythonTerms(error.ToString()));
  e.attr("file") = error.file;
  e.attr("line") = error.line;
  e.attr("column") = error.column;
  e.attr("column_name") = error.columnName;
  e.attr("reason") = InPythonTerms(error.message);
  PyErr_SetObject(gBarFileError, e.ptr());
  throw py::error_already_set();
}

cli::ReadOptions ToReadOptions(const py::dict& options) {
  cli::ReadOptions read;
  const std::vector<std::string> names = {"tz",        "date_format", "columns", "header",
                                          "thousands", "decimal",     "symbol",  "lenient"};
  for (const auto& item : options) {
    const std::string name = py::str(item.first);
    const py::handle value = item.second;
    // None counts as not given, so the default of ReadOptions stays.
    if (value.is_none()) continue;
    if (name == "tz") {
      read.tz = Text("tz", value);
    } else if (name == "date_format") {
      read.dateFormat = Text("date_format", value);
    } else if (name == "columns") {
      if (py::isinstance<py::dict>(value)) {
        for (const auto& pair : value.cast<py::dict>()) {
          // A dict is rewritten to the command line's form: {"close": "Last"} becomes
          // "close=Last". Keys and values go through str(), so a header that is the number 5 is
          // matched as "5".
          read.columns.push_back(std::string(py::str(pair.first)) + "=" +
                                 std::string(py::str(pair.second)));
        }
      } else {
        read.columns = TextList("columns", value);
      }
    } else if (name == "header") {
      read.header = TextList("header", value);
    } else if (name == "thousands") {
      read.thousands = Text("thousands", value);
    } else if (name == "decimal") {
      read.decimal = Text("decimal", value);
    } else if (name == "symbol") {
      read.symbol = Text("symbol", value);
    } else if (name == "lenient") {
      read.lenient = PyObject_IsTrue(value.ptr()) == 1;
    } else {
      const std::string hint = cli::DidYouMean(name, names);
      throw py::type_error("unknown reading option \"" + name + "\"" +
                           (hint.empty() ? "; " : hint + " ") +
                           "the options are tz, date_format, columns, header, thousands, "
                           "decimal, symbol, lenient");
    }
  }
  return read;
}

py::dict ReadBars(const std::string& path, const py::dict& options) {
  cli::ReadOptions read = ToReadOptions(options);
  // One series is wanted here, and the code below takes only the first.
  read.allSymbols = false;
  std::vector<cli::BarFile> series;
  cli::CsvError error;
  bool ok = false;
  {
    // Inside this block only C++ objects are touched; the options were converted beforehand. The
    // refusal is thrown after it, since building the exception needs the GIL back.
    py::gil_scoped_release release;
    ok = cli::ReadBarCsv(path, read, &series, &error);
  }
  if (!ok) ThrowBarFileError(error);
  // Relies on a successful read having filled at least one series.
  cli::BarFile& bars = series.front();
  py::dict out;
  out["symbol"] = bars.symbol;
  out["notes"] = bars.notes;
  // Each column is moved into its array without copying the values, which leaves the vector in
  // bars spent; anything that needs a column must read it before this point.
  out["date"] = OwnedArray(std::move(bars.date));
  out["time"] = OwnedArray(std::move(bars.time));
  out["open"] = OwnedArray(std::move(bars.bars.open));
  out["high"] = OwnedArray(std::move(bars.bars.high));
  out["low"] = OwnedArray(std::move(bars.bars.low));
  out["close"] = OwnedArray(std::move(bars.bars.close));
  out["volume"] = OwnedArray(std::move(bars.bars.volume));
  return out;
}

}  // namespace orvik::python
