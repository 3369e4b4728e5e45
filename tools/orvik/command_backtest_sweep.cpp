/*
 * Runs the backtest for each combination of swept argument values and ranks the combinations by
 * total P&L. ParseSweep expands one NAME=FROM:TO:STEP text into an axis of values. RunSweep reads
 * the files once, evaluates the combinations over the readable series in parallel, and summarizes
 * when the tasks are done. A combination is known by its number, which argumentsOf turns back into
 * argument values.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <system_error>

#include "tools/orvik/backtest/trade_summary.h"
#include "tools/orvik/backtest_series.h"
#include "tools/orvik/backtest_sweep.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"

namespace orvik::cli {
namespace {

constexpr size_t kMostSweepValues = 10000;

// The whole text must be a finite number: "1.5x" fails because parsing stops before the x, and
// "inf" parses but is refused by isfinite. *v may have changed even when the result is false.
bool ReadNumber(const std::string& text, double* v) {
  const char* end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, *v);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(*v);
}

}  // namespace

SweepAxis ParseSweep(const std::string& text) {
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  std::vector<std::string> parts;
  if (eq != std::string::npos) {
    for (size_t at = eq + 1;;) {
      const size_t colon = text.find(':', at);
      parts.push_back(text.substr(at, colon - at));
      if (colon == std::string::npos) break;
      at = colon + 1;
    }
  }
  double from = 0, to = 0, step = 0;
  if (parts.size() != 3 || !ReadNumber(parts[0], &from) || !ReadNumber(parts[1], &to) ||
      !ReadNumber(parts[2], &step)) {
    throw UsageError("--sweep takes NAME=FROM:TO:STEP with numbers, not \"" + text + "\"");
  }
  if (!(step > 0.0) || from > to) {
    throw UsageError("--sweep " + text + ": STEP must be above 0 and FROM at most TO");
  }
  // The tolerance keeps TO when rounding falls just short: for 0:0.3:0.1 the quotient is
  // 2.9999999999999996, which would floor to 2, but it is lifted past 3 and gives 4 values.
  const double count = std::floor((to - from) / step * (1.0 + 1e-12) + 1e-9) + 1.0;
  // Compared as a double before the cast, because a tiny STEP can make the count infinite.
  if (count > static_cast<double>(kMostSweepValues)) {
    throw UsageError("--sweep " + text + " has more than " + std::to_string(kMostSweepValues) +
                     " values");
  }
  SweepAxis axis;
  for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
    // Each value is read as --arg reads it, so that a count or a flag is
    // what the library takes.
    ArgumentValues one;
    // Multiplying k by the step avoids the rounding error that repeated adding would build up.
    ParseArgumentAssignment(name + "=" + FormatDouble(from + static_cast<double>(k) * step), &one);
    for (size_t a = 0; a < kOptionalArgumentCount; ++a) {
      if (one.given[a]) {
        axis.argument = a;
        axis.values.push_back(*one.given[a]);
      }
    }
  }
  return axis;
}

int RunSweep(const PluginSession& session, const std::vector<const FunctionEntry*>& rows,
             const std::vector<std::string>& files, size_t failedBefore,
             const std::vector<SweepAxis>& axes, const ArgumentValues& arguments,
             const ReadOptions& read, const TradeRules& rules, int jobs, OutputFormat format,
             std::ostream& out, std::ostream& err) {
  std::vector<SeriesResult> all = ReadSeriesFiles(files, read, jobs);
  std::vector<const SeriesResult*> series;
  size_t failed = failedBefore;
  for (const SeriesResult& s : all) {
    if (!s.error.empty()) {
      ++failed;
      err << "orvik: backtest: " << EscapeForMessage(s.error) << "\n";
    } else {
      series.push_back(&s);
    }
  }
  const size_t second = axes.size() > 1 ? axes[1].values.size() : 1;
  const size_t combinations = axes[0].values.size() * second;
  // The second axis runs fastest: with 3 values by 2, c = 3 gives index 1 on both axes. With one
  // axis, second is 1 and c is the index itself. A swept value replaces one given in arguments.
  auto argumentsOf = [&](size_t c) {
    ArgumentValues a = arguments;
    a.given[axes[0].argument] = axes[0].values[c / second];
    if (axes.size() > 1) a.given[axes[1].argument] = axes[1].values[c % second];
    return a;
  };
  // One task per combination and series; each writes only its own slot.
  std::vector<std::vector<Trade>> trades(combinations * series.size());
  std::mutex faultMutex;
  std::string fault;
  RunInParallel(trades.size(), jobs, [&](size_t k) {
    // Undoes the slot number c * series.size() + s used below: with 3 series, k = 7 is combination
    // 2, series 1. Without any series there are no slots, so nothing is divided by zero.
    const size_t c = k / series.size(), s = k % series.size();
    SkippedCandidates skipped;
    try {
      trades[k] = TradesOfSeries(session, rows, series[s]->bars, argumentsOf(c), rules, &skipped);
    } catch (const std::exception& e) {
      // Several tasks may fail at once, so the mutex guards fault and the first to arrive is kept.
      // It ends the whole sweep, unlike an unreadable file, which is only counted.
      std::lock_guard<std::mutex> lock(faultMutex);
      if (fault.empty()) fault = series[s]->path + ": " + e.what();
    }
  });
  if (!fault.empty()) throw CommandError(fault);

  std::vector<TradeSummary> summaries(combinations);
  for (size_t c = 0; c < combinations; ++c) {
    std::vector<const Trade*> mine;
    for (size_t s = 0; s < series.size(); ++s) {
      for (const Trade& t : trades[c * series.size() + s]) mine.push_back(&t);
    }
    summaries[c] = Summarize(mine);
  }
  std::vector<size_t> order(combinations);
  for (size_t c = 0; c < combinations; ++c) order[c] = c;
  // Indices are sorted and not the summaries, so that argumentsOf still applies to them. Equal
  // totals keep their combination order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return summaries[a].totalPnl > summaries[b].totalPnl;
  });

  RecordOutput t(format);
  for (const SweepAxis& axis : axes) {
    const char* name = kOptionalArguments[axis.argument].name;
    t.AddColumn(name, name, true, TextTable::kRight, axis.argument == axes[0].argument ? 0 : 2);
  }
  AddSummaryColumns(&t);
  for (size_t c : order) {
    const ArgumentValues a = argumentsOf(c);
    std::vector<std::string> cells;
    for (const SweepAxis& axis : axes) cells.push_back(FormatShortest(*a.given[axis.argument]));
    for (std::string& cell : SummaryCells(summaries[c])) cells.push_back(std::move(cell));
    t.AddRow(std::move(cells));
  }
  out << t.Render();
  out.flush();
  err << "sweep of " << combinations << " combination(s) over " << series.size()
      << " series; best total P&L " << FormatDouble(summaries[order[0]].totalPnl) << " at";
  for (const SweepAxis& axis : axes) {
    err << " " << kOptionalArguments[axis.argument].name << "="
        << FormatShortest(*argumentsOf(order[0]).given[axis.argument]);
  }
  err << "; " << failed << " failed\n";
  return failed > 0 ? kExitData : 0;
}

}  // namespace orvik::cli
