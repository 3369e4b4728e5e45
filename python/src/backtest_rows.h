// The runner's backtest for Python: the trade rules from keywords, the
// series of a list of files with their trades as Python values (which a
// worker process can send back as they are), and the runner's report of
// series (the trades in entry order, the summary rows, the notes) as
// columns for DataFrames.
#ifndef ORVIK_PYTHON_SRC_BACKTEST_ROWS_H_
#define ORVIK_PYTHON_SRC_BACKTEST_ROWS_H_

#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "tools/orvik/commands.h"
#include "tools/orvik/plugin_session.h"

namespace orvik::python {

// The rule options of `orvik backtest` from keywords: from_ and to (text,
// YYYY-MM-DD; None: no bound), signals, side and fill (text), per_day (a
// whole number), target (None, 1-3 or their text), exit_time (text HH:MM or
// None), slippage and commission (numbers, or text as the command line
// reads them); numbers may be numpy scalars, and a bool is no number.
// Checks them all as the runner does (ParseTradeRules). Throws
// pybind11::type_error for a value of another type and
// pybind11::value_error with the runner's message, spelt with the
// keywords ('side "up" is not long, short or both').
cli::BacktestOptions ToBacktestOptions(const pybind11::dict& rules);

// The names of the functions a backtest calls (BacktestFunctions), for
// the argument notes. pybind11::value_error when the library lacks one.
std::vector<std::string> BacktestFunctionNames(const cli::PluginSession& session,
                                               const std::string& signals);

// BacktestFiles over files on `jobs` threads (at least 1), the GIL
// released meanwhile, with the keywords of ToArgumentValues, ToReadOptions
// (symbol excluded: every symbol is its own series) and ToBacktestOptions.
// Returns one dict per series in the order of files: path, symbol, error
// (empty unless the file failed; in Python terms), notes, skipped (count)
// and trades, a list of tuples (buy, date YYYYMMDD, entry_time HHMMSS,
// exit_time HHMMSS, signal_bar, entry, stop, target, quantity, distance,
// exit, reason, pnl, r). Throws the keyword errors before anything runs.
pybind11::list BacktestSeries(const cli::PluginSession& session,
                              const std::vector<std::string>& files,
                              const pybind11::dict& arguments, const pybind11::dict& reading,
                              const pybind11::dict& rules, int jobs);

// The runner's report of series dicts as BacktestSeries gives them (of one
// call or gathered from many, in the order of files): a dict of trades and
// summary (each a dict of columns in the runner's order: lists of text,
// int64 or float64 arrays), notes and failed (lists of text). Throws
// pybind11::value_error for a dict not of that form.
pybind11::dict BacktestReport(const pybind11::list& series);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_BACKTEST_ROWS_H_
