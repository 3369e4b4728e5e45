/*
 * Backtests the library's signal functions over bar files and reports the resulting trades. The
 * options are parsed and checked first, then the library is opened and the files collected. With a
 * sweep, control passes to RunSweep; otherwise BacktestFiles yields the series results and the
 * rest is reporting. The trade rows, the summary and the equity chart all derive from that one
 * results vector, which must outlive the pointers taken into it.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <ostream>
#include <thread>

#include "tools/orvik/backtest/trade_rules.h"
#include "tools/orvik/backtest_report.h"
#include "tools/orvik/backtest_series.h"
#include "tools/orvik/backtest_sweep.h"
#include "tools/orvik/backtest/trade_summary.h"
#include "tools/orvik/chart/equity_chart.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/scan.h"

namespace orvik::cli {
namespace {

// NaN stands for no price and becomes an empty cell.
std::string Price(double v) { return std::isnan(v) ? std::string() : FormatDouble(v); }

void AddSeriesColumns(RecordOutput* t) {
  t->AddColumn("group", "group", false, TextTable::kLeft, 0);
  t->AddColumn("file", "file", false, TextTable::kLeft);
  t->AddColumn("symbol", "symbol", false, TextTable::kLeft);
  t->AddColumn("side", "side", false, TextTable::kLeft);
  AddSummaryColumns(t);
}

// The four cells here must follow the order of AddSeriesColumns, and SummaryCells that of
// AddSummaryColumns, since cells meet their columns by position only.
void AddSummaryRow(RecordOutput* t, const SummaryRow& row) {
  std::vector<std::string> cells = {row.group, EscapeForMessage(row.file),
                                    EscapeForMessage(row.symbol), row.side};
  for (std::string& c : SummaryCells(row.summary)) cells.push_back(std::move(c));
  t->AddRow(std::move(cells));
}

// Each trade's P&L in exit order (date, exit time, then the order given).
std::vector<double> PnlInExitOrder(std::vector<const Trade*> trades) {
  // Sorting the by-value copy leaves the caller's list in its own order.
  std::stable_sort(trades.begin(), trades.end(), [](const Trade* a, const Trade* b) {
    return a->date != b->date ? a->date < b->date : a->exitTime < b->exitTime;
  });
  std::vector<double> pnl;
  for (const Trade* t : trades) pnl.push_back(t->pnl);
  return pnl;
}

// One curve per series without an error, then one for the total. The total is sorted over all
// trades together, so trades of different series interleave by exit time instead of following one
// another series by series.
std::string EquityChart(const std::vector<SeriesResult>& results,
                        const std::vector<const Trade*>& all) {
  std::vector<EquityCurve> curves;
  for (const SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    std::vector<const Trade*> mine;
    for (const Trade& t : r.trades) mine.push_back(&t);
    curves.push_back({TradeFileName(r.path) + " (" + r.symbol + ")", PnlInExitOrder(mine)});
  }
  curves.push_back({"total", PnlInExitOrder(all)});
  return EquityChartSvg(curves);
}

}  // namespace

int CommandBacktest(const BacktestOptions& options, std::ostream& out, std::ostream& err) {
  const TradeRules rules = ParseTradeRules(options);
  const ArgumentValues arguments = ParseArguments(options.arguments);
  if (options.sweeps.size() > 2) throw UsageError("--sweep is given at most twice");
  std::vector<SweepAxis> axes;
  for (const std::string& text : options.sweeps) axes.push_back(ParseSweep(text));
  if (!axes.empty() && (!options.chart.empty() || !options.summary.empty())) {
    throw UsageError(
        "--sweep writes one summary row per combination; --chart and --summary "
        "are for a single backtest");
  }
  // RunSweep would write the second axis's value over the first's if both named one argument, so
  // the first axis would have no effect.
  if (axes.size() == 2 && axes[0].argument == axes[1].argument) {
    throw UsageError("--sweep names the same argument twice");
  }
  PluginSession session(options.library);
  const std::vector<const FunctionEntry*> rows =
      BacktestFunctions(session, options.signals == "chart");
  std::vector<std::string> names;
  for (const FunctionEntry* row : rows) names.push_back(row->name);
  PrintNotes(ArgumentNotes(arguments, names), err);

  // Skipped files are only mentioned; problems count as failures and lead to a nonzero status.
  std::vector<std::string> problems, skipped;
  const std::vector<std::string> files =
      CollectScanFiles(options.paths, options.recursive, &problems, &skipped);
  for (const std::string& s : skipped) {
    err << "orvik: backtest: skipped " << EscapeForMessage(s) << "\n";
  }
  // The exception carries a single message, so the collected problems are printed before it is
  // thrown.
  if (files.empty()) {
    for (const std::string& p : problems) {
      err << "orvik: backtest: " << EscapeForMessage(p) << "\n";
    }
    throw CommandError("no bar file to backtest (files ending in .csv or .csv.gz" +
                       std::string(options.recursive ? "" : "; --recursive reads sub-folders") +
                       ")");
  }
  // The cap is applied in 64 bits before the narrowing cast, so 5000000000 becomes 1024 and does
  // not wrap. Zero or less means one job per hardware thread, with a floor of 1 because
  // hardware_concurrency() may return 0.
  int jobs = static_cast<int>(std::min<int64_t>(options.jobs, 1024));
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!axes.empty()) {
    return RunSweep(session, rows, files, problems.size(), axes, arguments, options.read, rules,
                    jobs, options.format, out, err);
  }
  std::vector<SeriesResult> results =
      BacktestFiles(session, rows, files, arguments, options.read, rules, jobs);

  // Taken before the loop adds the series errors to problems: 2 problems and 3 failed series give
  // 5, while a count taken after it would include those 3 already.
  size_t failed = problems.size();
  for (const SeriesResult& r : results) {
    if (r.error.empty()) continue;
    ++failed;
    problems.push_back(r.error);
  }
  const std::vector<std::string> notes = SeriesNotes(results);
  const std::vector<TradeRow> trades = TradesInEntryOrder(results);

  RecordOutput t(options.format);
  t.AddColumn("file", "file", false, TextTable::kLeft, 0);
  t.AddColumn("symbol", "symbol", false, TextTable::kLeft);
  t.AddColumn("side", "side", false, TextTable::kLeft);
  t.AddColumn("date", "date", false, TextTable::kLeft);
  t.AddColumn("entry_time", "entry_time", false, TextTable::kLeft);
  for (const char* key : {"entry", "stop", "target", "quantity"}) {
    t.AddColumn(key, key, true, TextTable::kRight);
  }
  t.AddColumn("exit_time", "exit_time", false, TextTable::kLeft);
  t.AddColumn("exit", "exit", true, TextTable::kRight);
  t.AddColumn("reason", "reason", false, TextTable::kLeft);
  t.AddColumn("pnl", "pnl", true, TextTable::kRight);
  t.AddColumn("r", "r", true, TextTable::kRight);
  // The cells of a row must stay in the order of the AddColumn calls above.
  for (const TradeRow& row : trades) {
    const Trade& x = *row.trade;
    t.AddRow({EscapeForMessage(TradeFileName(row.series->path)),
              EscapeForMessage(row.series->symbol), x.buy ? "BUY" : "SELL", FormatDate(x.date),
              FormatTime(x.entryTime), FormatDouble(x.entry), FormatDouble(x.stop), Price(x.target),
              FormatDouble(x.quantity), FormatTime(x.exitTime), FormatDouble(x.exit),
              ExitReasonName(x.reason), FormatDouble(x.pnl), FormatDouble(x.r)});
  }

  // The summary: each series, each side, and the total.
  RecordOutput summary(options.format == OutputFormat::kTable ? OutputFormat::kTable
                                                              : options.format);
  AddSeriesColumns(&summary);
  const std::vector<SummaryRow> summaryRows = SummaryRows(results, trades);
  for (const SummaryRow& row : summaryRows) AddSummaryRow(&summary, row);
  // Relies on SummaryRows putting the total last.
  const TradeSummary& total = summaryRows.back().summary;
  std::vector<const Trade*> all;
  for (const TradeRow& row : trades) all.push_back(row.trade);

  // A table run shows both tables but leaves out an empty trade table. The other formats put the
  // trades alone on out, so that a reader meets one record layout; their summary is written only
  // with --summary.
  if (options.format == OutputFormat::kTable) {
    if (t.rows() > 0) out << t.Render() << "\n";
    out << summary.Render();
  } else {
    out << t.Render();
  }
  // Flushed before the closing messages go to err, so that the two streams keep their order on a
  // shared terminal.
  out.flush();
  if (!options.summary.empty()) WriteFileAtomically(options.summary, summary.Render());
  if (!options.chart.empty()) WriteFileAtomically(options.chart, EquityChart(results, all));
  for (const std::string& n : notes) err << "orvik: note: " << EscapeForMessage(n) << "\n";
  for (const std::string& p : problems) err << "orvik: backtest: " << EscapeForMessage(p) << "\n";
  size_t series = 0;
  for (const SeriesResult& r : results) series += r.error.empty() ? 1 : 0;
  err << "backtest of " << files.size() << " file(s), " << series << " series: " << total.trades
      << " trades, " << total.wins << " wins, total P&L " << FormatDouble(total.totalPnl)
      << ", profit factor " << FormatDouble(total.profitFactor) << ", max drawdown "
      << FormatDouble(total.maxDrawdown) << "; " << failed << " failed\n";
  // One failure is enough for the nonzero status, although the results of the other files have
  // been printed.
  return failed > 0 ? kExitData : 0;
}

}  // namespace orvik::cli
