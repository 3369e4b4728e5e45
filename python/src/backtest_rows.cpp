/*
 * Turns a backtest between Python values and the runner's C++ types, in both directions.
 * ToBacktestOptions checks a dict of rules and has the runner's own parser judge it.
 * BacktestSeries then runs the files with the interpreter lock released and returns one dict per
 * series. BacktestReport takes such a list back, rebuilds the C++ results from it and lays out
 * trade and summary columns, so it needs neither a session nor the bars. The dict keys and the
 * order of the trade tuple are therefore a contract between BacktestSeries and SeriesOf. Bad input
 * leaves as a Python exception, with the runner's usage errors turned into ValueError.
 */
#include "python/src/backtest_rows.h"

#include <stdint.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include <pybind11/numpy.h>

#include "python/src/engine_arguments.h"
#include "python/src/owned_array.h"
#include "python/src/read_bars.h"
#include "tools/orvik/backtest_report.h"
#include "tools/orvik/backtest_series.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/date_time.h"

namespace py = pybind11;

namespace orvik::python {
namespace {

// The runner's message with each option spelt as its keyword: "--per-day"
// as "per_day", "--from" as "from_".
std::string InKeywordTerms(const std::string& message) {
  std::string out;
  for (size_t k = 0; k < message.size();) {
    // With one character left, compare sees a shorter substring, which is unequal, so a final
    // single hyphen is copied as it is.
    if (message.compare(k, 2, "--") != 0) {
      out += message[k++];
      continue;
    }
    std::string word;
    for (k += 2;
         k < message.size() && ((message[k] >= 'a' && message[k] <= 'z') || message[k] == '-');
         ++k) {
      word += message[k] == '-' ? '_' : message[k];
    }
    // Only the whole word "from" gets the underscore, because from is reserved in Python and
    // cannot be a keyword argument.
    out += word == "from" ? "from_" : word;
  }
  return out;
}

// Numbers are Python's and numpy's scalars alike; a bool is none.
bool IsNumber(const py::handle& v) {
  return !py::isinstance<py::bool_>(v) && !py::isinstance<py::str>(v) && PyNumber_Check(v.ptr());
}

// Goes by __index__, so a numpy integer passes while 2.0 does not, although IsNumber accepts it.
bool IsWholeNumber(const py::handle& v) {
  return !py::isinstance<py::bool_>(v) && PyIndex_Check(v.ptr());
}

// PyNumber_Index returns a new reference, which steal takes over without raising the count again.
// On failure the Python error is already set and is passed on. The result has Python's unlimited
// range, so narrowing is left to the caller.
py::int_ WholeNumber(const py::handle& v) {
  PyObject* index = PyNumber_Index(v.ptr());
  if (index == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::int_>(index);
}

// A missing key and None both give the default. Other values are not converted: a number here is a
// TypeError.
std::string Text(const py::dict& rules, const char* name, const std::string& otherwise) {
  if (!rules.contains(name)) return otherwise;
  const py::handle v = rules[name];
  if (v.is_none()) return otherwise;
  if (!py::isinstance<py::str>(v)) throw py::type_error(std::string(name) + " takes text");
  return v.cast<std::string>();
}

// A number as the text that reads back to the same double, so that the
// runner's reading of costs serves both.
std::string Cost(const py::dict& rules, const char* name) {
  if (!rules.contains(name)) return "";
  const py::handle v = rules[name];
  if (v.is_none()) return "";
  // Going through a Python float first gives a plain repr for numpy scalars too: the integer 2
  // becomes "2.0". Text goes on unchanged, and absent or None becomes empty text.
  if (IsNumber(v))
    return py::repr(py::float_(py::reinterpret_borrow<py::object>(v))).cast<std::string>();
  if (py::isinstance<py::str>(v)) return v.cast<std::string>();
  throw py::type_error(std::string(name) + " takes a number");
}

// The inverse of ExitReasonName, found by comparing its names. A reason missing from this list
// could be written by BacktestSeries but not read back.
cli::ExitReason ReasonOf(const std::string& name) {
  for (const cli::ExitReason r :
       {cli::ExitReason::kStop, cli::ExitReason::kTarget, cli::ExitReason::kClose}) {
    if (name == cli::ExitReasonName(r)) return r;
  }
  throw py::value_error("a trade's reason is stop, target or close, not \"" + name + "\"");
}

// Reads back one dict made by BacktestSeries. A value of the wrong type throws cast_error, which
// BacktestReport turns into ValueError.
cli::SeriesResult SeriesOf(const py::handle& item) {
  const py::dict d = py::reinterpret_borrow<py::dict>(item);
  cli::SeriesResult r;
  r.path = d["path"].cast<std::string>();
  r.symbol = d["symbol"].cast<std::string>();
  r.error = d["error"].cast<std::string>();
  r.notes = d["notes"].cast<std::vector<std::string>>();
  r.skipped.count = d["skipped"].cast<size_t>();
  for (const py::handle& t : d["trades"]) {
    const py::tuple f = py::reinterpret_borrow<py::tuple>(t);
    // The indexes below follow the make_tuple call in BacktestSeries. A field added or moved there
    // must change here too, together with this count.
    if (f.size() != 14) throw py::value_error("a trade is a tuple of 14 fields");
    cli::Trade x;
    x.buy = f[0].cast<bool>();
    x.date = f[1].cast<int32_t>();
    x.entryTime = f[2].cast<int32_t>();
    x.exitTime = f[3].cast<int32_t>();
    x.signalBar = f[4].cast<size_t>();
    x.entry = f[5].cast<double>();
    x.stop = f[6].cast<double>();
    x.target = f[7].cast<double>();
    x.quantity = f[8].cast<double>();
    x.distance = f[9].cast<double>();
    x.exit = f[10].cast<double>();
    x.reason = ReasonOf(f[11].cast<std::string>());
    x.pnl = f[12].cast<double>();
    x.r = f[13].cast<double>();
    r.trades.push_back(x);
  }
  return r;
}

// Columns filled row by row, then handed to Python in one go.
struct NumberColumn {
  const char* name;
  std::vector<double> values;
};

}  // namespace

cli::BacktestOptions ToBacktestOptions(const py::dict& rules) {
  // A new rule must be added here as well as read below, or it is refused before anything looks at
  // it. This check is what makes a misspelt keyword an error instead of a silent default.
  static const char* const kNames[] = {"from_", "to",     "signals",   "side",     "per_day",
                                       "fill",  "target", "exit_time", "slippage", "commission"};
  for (const auto& item : rules) {
    const std::string name = py::str(item.first);
    if (std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
      throw py::type_error("backtest takes no rule \"" + name + "\"");
    }
  }
  cli::BacktestOptions o;
  o.from = Text(rules, "from_", "");
  o.to = Text(rules, "to", "");
  o.signals = Text(rules, "signals", "scan");
  o.side = Text(rules, "side", "both");
  o.fill = Text(rules, "fill", "close");
  o.exitTime = Text(rules, "exit_time", "");
  if (rules.contains("per_day") && !rules["per_day"].is_none()) {
    const py::handle v = rules["per_day"];
    if (!IsWholeNumber(v)) throw py::type_error("per_day takes a whole number");
    const py::int_ n = WholeNumber(v);
    // The cast fails only when the number does not fit 64 bits, such as 2**63. Zero and negative
    // numbers get past it and go on to ParseTradeRules.
    try {
      o.perDay = n.cast<int64_t>();
    } catch (const py::cast_error&) {
      throw py::value_error("per_day \"" + py::repr(n).cast<std::string>() +
                            "\" is not a whole number of 1 or more");
    }
  }
  // The number 2 becomes the text "2", as the runner takes it, and 2.0 is a TypeError. None, text
  // and a missing key go through Text, where None means "none".
  if (rules.contains("target") && IsNumber(rules["target"])) {
    const py::handle v = rules["target"];
    if (!IsWholeNumber(v)) throw py::type_error("target takes None, 1, 2 or 3");
    o.target = py::str(WholeNumber(v));
  } else {
    o.target = Text(rules, "target", "none");
  }
  o.slippage = Cost(rules, "slippage");
  o.commission = Cost(rules, "commission");
  try {
    // Run for its checks alone; the parsed rules are dropped and the options returned.
    cli::ParseTradeRules(o);
  } catch (const cli::UsageError& e) {
    throw py::value_error(InKeywordTerms(e.what()));
  }
  return o;
}

// Makes the same choice as BacktestSeries, so the names are those of the functions a run would
// use. Anything but "chart" selects the other set.
std::vector<std::string> BacktestFunctionNames(const cli::PluginSession& session,
                                               const std::string& signals) {
  std::vector<std::string> names;
  try {
    for (const FunctionEntry* row : cli::BacktestFunctions(session, signals == "chart")) {
      names.push_back(row->name);
    }
  } catch (const cli::UsageError& e) {
    throw py::value_error(e.what());
  }
  return names;
}

py::list BacktestSeries(const cli::PluginSession& session, const std::vector<std::string>& files,
                        const py::dict& arguments, const py::dict& reading, const py::dict& rules,
                        int jobs) {
  const cli::ArgumentValues values = ToArgumentValues(arguments);
  // The key alone is refused, even when its value is None.
  if (reading.contains("symbol")) {
    throw py::type_error(
        "the backtest reads every symbol of a file as its own series; it takes no symbol");
  }
  const cli::ReadOptions read = ToReadOptions(reading);
  const cli::BacktestOptions options = ToBacktestOptions(rules);
  // ToBacktestOptions has already parsed these options once, so a bad rule has left as ValueError
  // before this line.
  const cli::TradeRules tradeRules = cli::ParseTradeRules(options);
  std::vector<const FunctionEntry*> rows;
  try {
    rows = cli::BacktestFunctions(session, options.signals == "chart");
  } catch (const cli::UsageError& e) {
    throw py::value_error(e.what());
  }
  std::vector<cli::SeriesResult> results;
  {
    // Nothing in this block may touch a Python object. All inputs are C++ values by now, and the
    // lock is taken again at the closing brace, or on an exception, before the lists are built. A
    // jobs value below 1 counts as 1.
    py::gil_scoped_release release;
    results =
        cli::BacktestFiles(session, rows, files, values, read, tradeRules, jobs < 1 ? 1 : jobs);
  }
  py::list out;
  for (const cli::SeriesResult& r : results) {
    py::list trades;
    for (const cli::Trade& t : r.trades) {
      trades.append(py::make_tuple(t.buy, t.date, t.entryTime, t.exitTime, t.signalBar, t.entry,
                                   t.stop, t.target, t.quantity, t.distance, t.exit,
                                   cli::ExitReasonName(t.reason), t.pnl, t.r));
    }
    py::dict d;
    d["path"] = r.path;
    d["symbol"] = r.symbol;
    // A failed series stays in the list with its message here; empty text means it succeeded.
    d["error"] = InPythonTerms(r.error);
    d["notes"] = r.notes;
    d["skipped"] = r.skipped.count;
    d["trades"] = trades;
    out.append(d);
  }
  return out;
}

py::dict BacktestReport(const py::list& series) {
  std::vector<cli::SeriesResult> results;
  try {
    for (const py::handle& item : series) results.push_back(SeriesOf(item));
  } catch (const py::cast_error& e) {
    throw py::value_error(std::string("not a backtest's series: ") + e.what());
  }
  // The rows reach their trade and series through pointers, so results must stay in place and
  // unchanged while they are used.
  const std::vector<cli::TradeRow> trades = cli::TradesInEntryOrder(results);
  const std::vector<cli::SummaryRow> summary = cli::SummaryRows(results, trades);

  py::list file, symbol, side, date, entryTime, exitTime, reason;
  NumberColumn entry{"entry", {}}, stop{"stop", {}}, target{"target", {}}, quantity{"quantity", {}},
      exit{"exit", {}}, pnl{"pnl", {}}, r{"r", {}};
  // Each list and vector gains one entry per trade, which keeps the columns equally long. The
  // signal bar and the distance get no column.
  for (const cli::TradeRow& row : trades) {
    const cli::Trade& x = *row.trade;
    file.append(cli::TradeFileName(row.series->path));
    symbol.append(row.series->symbol);
    side.append(x.buy ? "BUY" : "SELL");
    date.append(cli::FormatDate(x.date));
    entryTime.append(cli::FormatTime(x.entryTime));
    exitTime.append(cli::FormatTime(x.exitTime));
    reason.append(cli::ExitReasonName(x.reason));
    entry.values.push_back(x.entry);
    stop.values.push_back(x.stop);
    target.values.push_back(x.target);
    quantity.values.push_back(x.quantity);
    exit.values.push_back(x.exit);
    pnl.values.push_back(x.pnl);
    r.values.push_back(x.r);
  }
  py::dict tradeColumns;
  tradeColumns["file"] = file;
  tradeColumns["symbol"] = symbol;
  tradeColumns["side"] = side;
  tradeColumns["date"] = date;
  tradeColumns["entry_time"] = entryTime;
  // A dict keeps insertion order, so these four go in between entry_time and exit_time. Each
  // vector is moved from and must not be read afterwards.
  for (NumberColumn* c : {&entry, &stop, &target, &quantity}) {
    tradeColumns[c->name] = OwnedArray(std::move(c->values));
  }
  tradeColumns["exit_time"] = exitTime;
  tradeColumns["exit"] = OwnedArray(std::move(exit.values));
  tradeColumns["reason"] = reason;
  tradeColumns["pnl"] = OwnedArray(std::move(pnl.values));
  tradeColumns["r"] = OwnedArray(std::move(r.values));

  py::list group, sFile, sSymbol, sSide;
  std::vector<int64_t> counts[3];  // trades, wins, loss_run
  std::vector<double> figures[10];
  for (const cli::SummaryRow& row : summary) {
    const cli::TradeSummary& s = row.summary;
    group.append(row.group);
    sFile.append(row.file);
    sSymbol.append(row.symbol);
    sSide.append(row.side);
    counts[0].push_back(static_cast<int64_t>(s.trades));
    counts[1].push_back(static_cast<int64_t>(s.wins));
    counts[2].push_back(static_cast<int64_t>(s.longestLosingRun));
    // The position here decides the column: the first eight match figureNames, so f[7], the
    // largest loss, becomes "largest_loss". f[8] and f[9] are named by hand below.
    const double f[10] = {s.winRate,        s.totalPnl,    s.averageR,  s.expectancy,
                          s.profitFactor,   s.maxDrawdown, s.bestTrade, s.largestLoss,
                          s.averageMinutes, s.sqn};
    for (size_t k = 0; k < 10; ++k) figures[k].push_back(f[k]);
  }
  py::dict summaryColumns;
  summaryColumns["group"] = group;
  summaryColumns["file"] = sFile;
  summaryColumns["symbol"] = sSymbol;
  summaryColumns["side"] = sSide;
  summaryColumns["trades"] = OwnedArray(std::move(counts[0]));
  summaryColumns["wins"] = OwnedArray(std::move(counts[1]));
  const char* const figureNames[] = {"win_rate",      "total_pnl",    "avg_r",      "expectancy",
                                     "profit_factor", "max_drawdown", "best_trade", "largest_loss"};
  // Stops at eight so that longest_losing_run, an integer column, can stand before the last two
  // figures.
  for (size_t k = 0; k < 8; ++k) summaryColumns[figureNames[k]] = OwnedArray(std::move(figures[k]));
  summaryColumns["longest_losing_run"] = OwnedArray(std::move(counts[2]));
  summaryColumns["avg_minutes"] = OwnedArray(std::move(figures[8]));
  summaryColumns["sqn"] = OwnedArray(std::move(figures[9]));

  py::list failed;
  for (const cli::SeriesResult& x : results) {
    // Holds only the messages, in series order.
    if (!x.error.empty()) failed.append(x.error);
  }
  py::dict out;
  out["trades"] = tradeColumns;
  out["summary"] = summaryColumns;
  out["notes"] = cli::SeriesNotes(results);
  out["failed"] = failed;
  return out;
}

}  // namespace orvik::python
