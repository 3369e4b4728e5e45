#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <thread>
#include <tuple>

#include "tools/orvik/backtest/trade_rules.h"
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

int32_t ParseDateOption(const char* option, const std::string& text) {
  if (text.empty()) return 0;
  int32_t date = 0;
  const char* why = nullptr;
  if (!ParseDate(text, &date, &why)) {
    throw UsageError(std::string(option) + " \"" + text + "\" " + why);
  }
  return date;
}

TradeRules RulesOf(const BacktestOptions& o) {
  TradeRules rules;
  rules.fromDate = ParseDateOption("--from", o.from);
  rules.toDate = ParseDateOption("--to", o.to);
  if (rules.fromDate != 0 && rules.toDate != 0 && rules.fromDate > rules.toDate) {
    throw UsageError("--from " + o.from + " is after --to " + o.to);
  }
  rules.side = o.side == "long"    ? TradeSide::kLong
               : o.side == "short" ? TradeSide::kShort
                                   : TradeSide::kBoth;
  rules.perDay = o.perDay;
  rules.fill = o.fill == "next-open" ? FillPrice::kNextOpen : FillPrice::kClose;
  rules.target = o.target == "none" ? 0 : o.target[0] - '0';
  if (!o.exitTime.empty()) {
    const char* why = nullptr;
    if (!ParseTime(o.exitTime, &rules.exitTime, &why)) {
      throw UsageError("--exit-time \"" + o.exitTime + "\" " + why);
    }
  }
  // Costs are read as doubles, so that 0.05 is the 0.05 of the results'
  // arithmetic rather than the float nearest it.
  for (auto [option, text, field] : {std::tuple{"--slippage", &o.slippage, &rules.slippage},
                                     {"--commission", &o.commission, &rules.commission}}) {
    if (text->empty()) continue;
    double value = 0.0;
    const char* end = text->data() + text->size();
    const std::from_chars_result r = std::from_chars(text->data(), end, value);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value) || value < 0.0) {
      throw UsageError(std::string(option) + " \"" + *text + "\" is not a number of 0 or more");
    }
    *field = value;
  }
  return rules;
}

// The file as the trades and the summary name it: with forward slashes, so
// that the Linux and the Windows runner write the same bytes.
std::string FileName(const std::string& path) {
  return path == "-" ? path : std::filesystem::u8path(path).generic_u8string();
}

std::string Price(double v) { return std::isnan(v) ? std::string() : FormatDouble(v); }

void AddSeriesColumns(RecordOutput* t) {
  t->AddColumn("group", "group", false, TextTable::kLeft, 0);
  t->AddColumn("file", "file", false, TextTable::kLeft);
  t->AddColumn("symbol", "symbol", false, TextTable::kLeft);
  t->AddColumn("side", "side", false, TextTable::kLeft);
  AddSummaryColumns(t);
}

void AddSummaryRow(RecordOutput* t, const char* group, const std::string& file,
                   const std::string& symbol, const char* side, const TradeSummary& s) {
  std::vector<std::string> cells = {group, EscapeForMessage(file), EscapeForMessage(symbol), side};
  for (std::string& c : SummaryCells(s)) cells.push_back(std::move(c));
  t->AddRow(std::move(cells));
}

// Each trade's P&L in exit order (date, exit time, then the order given).
std::vector<double> PnlInExitOrder(std::vector<const Trade*> trades) {
  std::stable_sort(trades.begin(), trades.end(), [](const Trade* a, const Trade* b) {
    return a->date != b->date ? a->date < b->date : a->exitTime < b->exitTime;
  });
  std::vector<double> pnl;
  for (const Trade* t : trades) pnl.push_back(t->pnl);
  return pnl;
}

std::string EquityChart(const std::vector<SeriesResult>& results,
                        const std::vector<const Trade*>& all) {
  std::vector<EquityCurve> curves;
  for (const SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    std::vector<const Trade*> mine;
    for (const Trade& t : r.trades) mine.push_back(&t);
    curves.push_back({FileName(r.path) + " (" + r.symbol + ")", PnlInExitOrder(mine)});
  }
  curves.push_back({"total", PnlInExitOrder(all)});
  return EquityChartSvg(curves);
}

}  // namespace

int CommandBacktest(const BacktestOptions& options, std::ostream& out, std::ostream& err) {
  const TradeRules rules = RulesOf(options);
  const ArgumentValues arguments = ParseArguments(options.arguments);
  if (options.sweeps.size() > 2) throw UsageError("--sweep is given at most twice");
  std::vector<SweepAxis> axes;
  for (const std::string& text : options.sweeps) axes.push_back(ParseSweep(text));
  if (!axes.empty() && (!options.chart.empty() || !options.summary.empty())) {
    throw UsageError(
        "--sweep writes one summary row per combination; --chart and --summary "
        "are for a single backtest");
  }
  if (axes.size() == 2 && axes[0].argument == axes[1].argument) {
    throw UsageError("--sweep names the same argument twice");
  }
  PluginSession session(options.library);
  const std::vector<const FunctionEntry*> rows =
      BacktestFunctions(session, options.signals == "chart");
  std::vector<std::string> names;
  for (const FunctionEntry* row : rows) names.push_back(row->name);
  PrintNotes(ArgumentNotes(arguments, names), err);

  std::vector<std::string> problems, skipped;
  const std::vector<std::string> files =
      CollectScanFiles(options.paths, options.recursive, &problems, &skipped);
  for (const std::string& s : skipped) {
    err << "orvik: backtest: skipped " << EscapeForMessage(s) << "\n";
  }
  if (files.empty()) {
    for (const std::string& p : problems) {
      err << "orvik: backtest: " << EscapeForMessage(p) << "\n";
    }
    throw CommandError("no bar file to backtest (files ending in .csv or .csv.gz" +
                       std::string(options.recursive ? "" : "; --recursive reads sub-folders") +
                       ")");
  }
  int jobs = static_cast<int>(std::min<int64_t>(options.jobs, 1024));
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (!axes.empty()) {
    return RunSweep(session, rows, files, problems.size(), axes, arguments, options.read, rules,
                    jobs, options.format, out, err);
  }
  std::vector<SeriesResult> results =
      BacktestFiles(session, rows, files, arguments, options.read, rules, jobs);

  // The trades in entry order: date, entry time, then file and symbol.
  struct Row {
    const SeriesResult* series;
    const Trade* trade;
  };
  std::vector<Row> trades;
  size_t failed = problems.size();
  std::vector<std::string> notes;
  for (const SeriesResult& r : results) {
    const std::string where = EscapeForMessage(r.path) + " (" + EscapeForMessage(r.symbol) + ")";
    for (const std::string& n : r.notes) notes.push_back(where + ": " + EscapeForMessage(n));
    if (!r.error.empty()) {
      ++failed;
      problems.push_back(r.error);
      continue;
    }
    if (r.skipped.count > 0) {
      notes.push_back(where + ": " + std::to_string(r.skipped.count) +
                      " signal(s) skipped: a quantity or stop-loss distance not above 0, or a "
                      "NaN entry, distance or quantity");
    }
    for (const Trade& t : r.trades) trades.push_back({&r, &t});
  }
  std::stable_sort(trades.begin(), trades.end(), [](const Row& a, const Row& b) {
    if (a.trade->date != b.trade->date) return a.trade->date < b.trade->date;
    if (a.trade->entryTime != b.trade->entryTime) return a.trade->entryTime < b.trade->entryTime;
    if (a.series->path != b.series->path) return a.series->path < b.series->path;
    return a.series->symbol < b.series->symbol;
  });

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
  for (const Row& row : trades) {
    const Trade& x = *row.trade;
    t.AddRow({EscapeForMessage(FileName(row.series->path)), EscapeForMessage(row.series->symbol),
              x.buy ? "BUY" : "SELL", FormatDate(x.date), FormatTime(x.entryTime),
              FormatDouble(x.entry), FormatDouble(x.stop), Price(x.target),
              FormatDouble(x.quantity), FormatTime(x.exitTime), FormatDouble(x.exit),
              ExitReasonName(x.reason), FormatDouble(x.pnl), FormatDouble(x.r)});
  }

  // The summary: each series, each side, and the total.
  RecordOutput summary(options.format == OutputFormat::kTable ? OutputFormat::kTable
                                                              : options.format);
  AddSeriesColumns(&summary);
  std::vector<const Trade*> all, buys, sells;
  for (const Row& row : trades) {
    all.push_back(row.trade);
    (row.trade->buy ? buys : sells).push_back(row.trade);
  }
  for (const SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    std::vector<const Trade*> mine;
    for (const Trade& x : r.trades) mine.push_back(&x);
    AddSummaryRow(&summary, "series", FileName(r.path), r.symbol, "both", Summarize(mine));
  }
  AddSummaryRow(&summary, "side", "", "", "BUY", Summarize(buys));
  AddSummaryRow(&summary, "side", "", "", "SELL", Summarize(sells));
  const TradeSummary total = Summarize(all);
  AddSummaryRow(&summary, "total", "", "", "both", total);

  if (options.format == OutputFormat::kTable) {
    if (t.rows() > 0) out << t.Render() << "\n";
    out << summary.Render();
  } else {
    out << t.Render();
  }
  out.flush();
  if (!options.summary.empty()) WriteFileAtomically(options.summary, summary.Render());
  if (!options.chart.empty()) WriteFileAtomically(options.chart, EquityChart(results, all));
  for (const std::string& n : notes) err << "orvik: note: " << n << "\n";
  for (const std::string& p : problems) err << "orvik: backtest: " << EscapeForMessage(p) << "\n";
  size_t series = 0;
  for (const SeriesResult& r : results) series += r.error.empty() ? 1 : 0;
  err << "backtest of " << files.size() << " file(s), " << series << " series: " << total.trades
      << " trades, " << total.wins << " wins, total P&L " << FormatDouble(total.totalPnl)
      << ", profit factor " << FormatDouble(total.profitFactor) << ", max drawdown "
      << FormatDouble(total.maxDrawdown) << "; " << failed << " failed\n";
  return failed > 0 ? kExitData : 0;
}

}  // namespace orvik::cli
