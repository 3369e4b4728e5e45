// The runner's bar file reader for Python: the reading options as keywords,
// the bars as numpy arrays, a refusal as orvik.BarFileError.
#ifndef ORVIK_PYTHON_SRC_READ_BARS_H_
#define ORVIK_PYTHON_SRC_READ_BARS_H_

#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::python {

// The reading options of the command line from keywords: tz, date_format,
// thousands, decimal, symbol (text), columns and header (lists of text, as
// --columns FIELD=HEADER pairs and --header names), lenient (bool). Unknown
// keywords throw pybind11::type_error with the nearest name.
cli::ReadOptions ToReadOptions(const pybind11::dict& options);

// Reads the one series of the bar file at path (the one of `symbol` in a
// file of several) as `orvik run` reads it, the GIL released meanwhile.
// Returns a dict of numpy arrays: date (YYYYMMDD) and time (HHMMSS) as
// int32, open, high, low, close, volume as float32, and symbol (text, empty
// without a symbol column) and notes (the reader's, a list of text).
// A refused file throws orvik.BarFileError (a ValueError) whose file,
// line, column and column_name say where, and reason why.
pybind11::dict ReadBars(const std::string& path, const pybind11::dict& options);

// A reader's message with its options spelt as the Python keywords
// ("choose one with symbol=NAME", "lenient=True keeps the last copy")
// rather than as the command line's.
std::string InPythonTerms(std::string message);

// The exception type of a refused file; set up by the module. Its message
// and reason are InPythonTerms.
void SetBarFileErrorType(pybind11::handle type);
[[noreturn]] void ThrowBarFileError(const cli::CsvError& error);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_READ_BARS_H_
