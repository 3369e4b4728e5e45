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
#include "tools/orvik/backtest/trade_summary.h"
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

// The functions of one series, in this order: the signal, the stop-loss
// distance, the quantity for riskAmount, R1-R3, S1-S3.
constexpr size_t kBacktestFunctionCount = 9;
const char* const kLevelFunctions[6] = {"GetR1Array", "GetR2Array", "GetR3Array",
                                        "GetS1Array", "GetS2Array", "GetS3Array"};

struct SeriesResult {
  std::string path, symbol;
  std::vector<Trade> trades;
  SkippedCandidates skipped;
  std::vector<std::string> notes;
  std::string error;  // the file failed when not empty
};

std::string StemOf(const std::string& path) {
  std::string stem = std::filesystem::u8path(path).stem().u8string();
  if (stem.size() > 4) {
    std::string tail = stem.substr(stem.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".csv") stem.resize(stem.size() - 4);  // name.csv.gz
  }
  return stem;
}

// Reads one file, runs the functions over each of its series and builds
// the trades. Never throws: a fault is kept in the one result returned.
std::vector<SeriesResult> BacktestFile(const PluginSession& session,
                                       const std::vector<const FunctionEntry*>& rows,
                                       const std::string& path, const ArgumentValues& arguments,
                                       const ReadOptions& read, const TradeRules& rules) {
  SeriesResult failed;
  failed.path = path;
  failed.symbol = path == "-" ? "-" : StemOf(path);
  try {
    std::vector<BarFile> series;
    CsvError error;
    ReadOptions options = read;
    options.allSymbols = true;
    options.symbol.clear();
    if (!ReadBarCsv(path, options, &series, &error)) {
      failed.error = error.ToString();
      return {failed};
    }
    std::vector<SeriesResult> results;
    for (const BarFile& bars : series) {
      SeriesResult r;
      r.path = path;
      r.symbol = bars.symbol.empty() ? failed.symbol : bars.symbol;
      r.notes = bars.notes;
      if (bars.size() > 0) {
        auto call = [&](size_t k) {
          return session.Call(*rows[k], bars.bars, NumbersFor(rows[k]->name, arguments));
        };
        SeriesValues v;
        v.signal = call(0);
        v.stopLoss = call(1);
        v.quantity = call(2);
        for (size_t k = 0; k < 6; ++k) v.levels[k] = call(3 + k);
        r.trades = SimulateTrades(bars, v, rules, &r.skipped);
      }
      results.push_back(std::move(r));
    }
    return results;
  } catch (const std::exception& e) {
    failed.error = path + ": " + e.what();
    return {failed};
  }
}

std::vector<SeriesResult> BacktestFiles(const PluginSession& session,
                                        const std::vector<const FunctionEntry*>& rows,
                                        const std::vector<std::string>& files,
                                        const ArgumentValues& arguments, const ReadOptions& read,
                                        const TradeRules& rules, int jobs) {
  std::vector<std::vector<SeriesResult>> perFile(files.size());
  std::atomic<size_t> next{0};
  auto work = [&]() {
    for (size_t k = next++; k < files.size(); k = next++) {
      perFile[k] = BacktestFile(session, rows, files[k], arguments, read, rules);
    }
  };
  const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), files.size());
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
  for (std::thread& t : pool) t.join();
  std::vector<SeriesResult> results;
  for (std::vector<SeriesResult>& v : perFile) {
    for (SeriesResult& r : v) results.push_back(std::move(r));
  }
  return results;
}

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

void AddSummaryColumns(RecordOutput* t) {
  t->AddColumn("group", "group", false, TextTable::kLeft, 0);
  t->AddColumn("file", "file", false, TextTable::kLeft);
  t->AddColumn("symbol", "symbol", false, TextTable::kLeft);
  t->AddColumn("side", "side", false, TextTable::kLeft);
  const char* const numeric[][2] = {{"trades", "trades"},
                                    {"wins", "wins"},
                                    {"win_rate", "win_rate"},
                                    {"total_pnl", "total_pnl"},
                                    {"avg_r", "avg_r"},
                                    {"expectancy", "expectancy"},
                                    {"profit_factor", "profit_factor"},
                                    {"max_drawdown", "max_drawdown"},
                                    {"best", "best_trade"},
                                    {"worst", "largest_loss"},
                                    {"loss_run", "longest_losing_run"},
                                    {"avg_minutes", "avg_minutes"},
                                    {"sqn", "sqn"}};
  for (const auto& c : numeric) t->AddColumn(c[0], c[1], true, TextTable::kRight);
}

void AddSummaryRow(RecordOutput* t, const char* group, const std::string& file,
                   const std::string& symbol, const char* side, const TradeSummary& s) {
  t->AddRow({group, EscapeForMessage(file), EscapeForMessage(symbol), side,
             std::to_string(s.trades), std::to_string(s.wins), FormatDouble(s.winRate),
             FormatDouble(s.totalPnl), FormatDouble(s.averageR), FormatDouble(s.expectancy),
             FormatDouble(s.profitFactor), FormatDouble(s.maxDrawdown), FormatDouble(s.bestTrade),
             FormatDouble(s.largestLoss), std::to_string(s.longestLosingRun),
             FormatDouble(s.averageMinutes), FormatDouble(s.sqn)});
}

}  // namespace

int CommandBacktest(const BacktestOptions& options, std::ostream& out, std::ostream& err) {
  const TradeRules rules = RulesOf(options);
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  std::vector<const FunctionEntry*> rows = {
      &session.Find(options.signals == "chart" ? "GetSignalArray" : "GetScanSignalArray"),
      &session.Find("GetStopLossArray"), &session.Find("GetQuantityArrayRisk")};
  for (const char* name : kLevelFunctions) rows.push_back(&session.Find(name));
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
                      " signal(s) skipped: quantity not above 0, or a NaN entry, stop-loss "
                      "distance or quantity");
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
  AddSummaryColumns(&summary);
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
