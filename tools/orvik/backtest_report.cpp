/*
 * Turns option texts into TradeRules before a backtest and its per-series results into trade rows,
 * summary rows and notes afterwards. A series with a non-empty error is left out of the trades and
 * the summary, while SeriesNotes still passes on the notes it carries. SummaryRows takes the
 * output of TradesInEntryOrder for its side and total rows, but goes back to the results for the
 * series rows.
 */
#include "tools/orvik/backtest_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "tools/orvik/command_line_rules.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// The choices text has to read on after "is not". Since this never returns, a refused choice
// cannot slip through with the field at its default.
[[noreturn]] void RefuseChoice(const char* option, const std::string& text, const char* choices) {
  throw UsageError(std::string(option) + " \"" + text + "\" is not " + choices);
}

}  // namespace

// Starts from the defaults of TradeRules and overwrites only what an option changes: "both",
// "close" and "none" pass the checks without an assignment. The first refused option throws, so
// one call reports one fault.
TradeRules ParseTradeRules(const BacktestOptions& o) {
  // The command line checks the choices too; a caller without one (the
  // Python module) relies on these.
  if (o.signals != "scan" && o.signals != "chart")
    RefuseChoice("--signals", o.signals, "scan or chart");
  TradeRules rules;
  rules.fromDate = DateOption("--from", o.from);
  rules.toDate = DateOption("--to", o.to);
  // A date of 0 is an open bound; without the tests for it, a --from with an open --to would
  // compare as later and be refused.
  if (rules.fromDate != 0 && rules.toDate != 0 && rules.fromDate > rules.toDate) {
    throw UsageError("--from " + o.from + " is after --to " + o.to);
  }
  if (o.side == "long") {
    rules.side = TradeSide::kLong;
  } else if (o.side == "short") {
    rules.side = TradeSide::kShort;
  } else if (o.side != "both") {
    RefuseChoice("--side", o.side, "long, short or both");
  }
  if (o.perDay < 1) {
    throw UsageError("--per-day \"" + std::to_string(o.perDay) +
                     "\" is not a whole number of 1 or more");
  }
  rules.perDay = o.perDay;
  if (o.fill == "next-open") {
    rules.fill = FillPrice::kNextOpen;
  } else if (o.fill != "close") {
    RefuseChoice("--fill", o.fill, "close or next-open");
  }
  if (o.target == "1" || o.target == "2" || o.target == "3") {
    rules.target = o.target[0] - '0';
  } else if (o.target != "none") {
    RefuseChoice("--target", o.target, "none, 1, 2 or 3");
  }
  // An empty text keeps the default of 240000, which no time of day exceeds, so the day then runs
  // to its last bar.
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
    // from_chars stops at the first character it cannot use, so "0.05x" is caught by r.ptr != end.
    // It also reads "inf" and "nan" as numbers, which isfinite turns away.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value) || value < 0.0) {
      throw UsageError(std::string(option) + " \"" + *text + "\" is not a number of 0 or more");
    }
    *field = value;
  }
  return rules;
}

std::string TradeFileName(const std::string& path) {
  // A backslash becomes a slash only on Windows, where it separates directories; on Linux it is an
  // ordinary character of a file name and stays.
  return path == "-" ? path : std::filesystem::u8path(path).generic_u8string();
}

std::vector<TradeRow> TradesInEntryOrder(const std::vector<SeriesResult>& results) {
  std::vector<TradeRow> trades;
  for (const SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    for (const Trade& t : r.trades) trades.push_back({&r, &t});
  }
  std::stable_sort(trades.begin(), trades.end(), [](const TradeRow& a, const TradeRow& b) {
    if (a.trade->date != b.trade->date) return a.trade->date < b.trade->date;
    if (a.trade->entryTime != b.trade->entryTime) return a.trade->entryTime < b.trade->entryTime;
    if (a.series->path != b.series->path) return a.series->path < b.series->path;
    return a.series->symbol < b.series->symbol;
  });
  return trades;
}

std::vector<SummaryRow> SummaryRows(const std::vector<SeriesResult>& results,
                                    const std::vector<TradeRow>& trades) {
  std::vector<SummaryRow> rows;
  for (const SeriesResult& r : results) {
    if (!r.error.empty()) continue;
    // Taken from the result itself rather than from the trade rows, so a series without trades
    // still gets its row, with a count of 0.
    std::vector<const Trade*> mine;
    for (const Trade& x : r.trades) mine.push_back(&x);
    rows.push_back({"series", TradeFileName(r.path), r.symbol, "both", Summarize(mine)});
  }
  // These keep the entry order of the rows, which decides between trades of equal exit date and
  // time when Summarize sorts them, and so can affect the drawdown and the losing run.
  std::vector<const Trade*> all, buys, sells;
  for (const TradeRow& row : trades) {
    all.push_back(row.trade);
    (row.trade->buy ? buys : sells).push_back(row.trade);
  }
  rows.push_back({"side", "", "", "BUY", Summarize(buys)});
  rows.push_back({"side", "", "", "SELL", Summarize(sells)});
  rows.push_back({"total", "", "", "both", Summarize(all)});
  return rows;
}

std::vector<std::string> SeriesNotes(const std::vector<SeriesResult>& results) {
  std::vector<std::string> notes;
  for (const SeriesResult& r : results) {
    const std::string where = r.path + " (" + r.symbol + ")";
    for (const std::string& n : r.notes) notes.push_back(where + ": " + n);
    if (r.error.empty() && r.skipped.count > 0) {
      notes.push_back(where + ": " + std::to_string(r.skipped.count) +
                      " signal(s) skipped: a quantity or stop-loss distance not above 0, or a "
                      "NaN entry, distance or quantity");
    }
  }
  return notes;
}

}  // namespace orvik::cli
