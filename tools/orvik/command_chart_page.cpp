/*
 * Renders one bar file with the library's values as an HTML page, and decides whether that page or
 * the SVG chart is meant. CommandChart asks IsPageOutput first, which also refuses contradictory
 * options, and then hands over to CommandChartPage. That evaluates the functions over the whole
 * file, picks the window, places the trades on its bars and gives the renderer pointers to bars
 * and values.
 */
#include <algorithm>
#include <ostream>

#include "tools/orvik/chart/chart_legend.h"
#include "tools/orvik/chart/html_page.h"
#include "tools/orvik/chart/page_data.h"
#include "tools/orvik/chart/trade_rows.h"
#include "tools/orvik/chart_window.h"
#include "tools/orvik/command_prologue.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// The text of the --trades file (a .gz one decompressed).
std::string TradesText(const std::string& path) {
  std::string text, why;
  if (!ReadWholeText(path, &text, &why)) throw CommandError(EscapeForMessage(path) + ": " + why);
  return text;
}

// The index of the bar stamped date and time, or bars.size() if none.
size_t BarAt(const BarFile& bars, int32_t date, int32_t time) {
  // A lower-bound search, which needs the bars in ascending order of date and time. Among 5 bars
  // with the match at 3, lo goes from 0 to 3, then hi from 5 to 4 to 3. Of equal stamps the first
  // bar is found.
  size_t lo = 0, hi = bars.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (bars.date[mid] < date || (bars.date[mid] == date && bars.time[mid] < time)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < bars.size() && bars.date[lo] == date && bars.time[lo] == time ? lo : bars.size();
}

// The trades of the file's rows whose entry lies in the window.
std::vector<PageTrade> PlaceTrades(const std::string& path, const std::vector<BacktestRow>& rows,
                                   const BarFile& bars, const ChartWindow& w) {
  std::vector<PageTrade> trades;
  for (const BacktestRow& row : rows) {
    const size_t entry = BarAt(bars, row.date, row.entryTime);
    const size_t exit = BarAt(bars, row.date, row.exitTime);
    for (const auto& [bar, time] :
         {std::pair{entry, row.entryTime}, std::pair{exit, row.exitTime}}) {
      // Checked before the window test, so a row that matches no bar stops the command even when
      // its trade lies outside the window.
      if (bar == bars.size()) {
        throw CommandError(EscapeForMessage(path) + ", line " + std::to_string(row.line) +
                           ": no bar of the chart's file is stamped " + FormatDate(row.date) + " " +
                           FormatTime(time));
      }
    }
    if (exit < entry) {
      throw CommandError(EscapeForMessage(path) + ", line " + std::to_string(row.line) +
                         ": the exit is before the entry");
    }
    if (entry < w.first || entry >= w.end) continue;
    PageTrade t;
    t.buy = row.buy;
    t.entryBar = entry - w.first;
    // An exit past the window is put on its last bar: in a window from 100 up to but not including
    // 200, a trade from 190 to 210 gets bars 90 and 99.
    t.exitBar = std::min(exit, w.end - 1) - w.first;
    t.texts = row.texts;
    trades.push_back(std::move(t));
  }
  return trades;
}

}  // namespace

bool IsPageOutput(const ChartOptions& options) {
  const bool htmlName =
      NameEndsWith(options.output, ".html") || NameEndsWith(options.output, ".htm");
  if (options.format == "svg" && htmlName) {
    throw UsageError("--format svg, but -o " + EscapeForMessage(options.output) +
                     " names an HTML page");
  }
  // An explicit format wins, so --format html makes a page whatever the output is called; the name
  // decides only when no format is given.
  const bool page = options.format == "html" || (options.format.empty() && htmlName);
  if (!page && !options.trades.empty()) {
    throw UsageError("--trades is drawn on the HTML page only (-o NAME.html or --format html)");
  }
  return page;
}

void CommandChartPage(const ChartOptions& options, std::ostream& out, std::ostream& err) {
  const std::string output =
      options.output.empty() ? ChartOutputBeside(options.input, ".html") : options.output;
  // Every function, in the library's table order, as `orvik run` lists them.
  const BarsRequest request{options.library, options.input, options.arguments, options.read, {}};
  const PreparedBars prepared = PrepareBars(request, err);
  const BarFile& bars = prepared.series.front().bars;
  const Evaluation& e = prepared.series.front().values;

  // Without a window option the page holds the whole file: zooming out
  // takes the place of choosing days.
  const ChartWindow w =
      options.windowGiven ? FindChartWindow(bars, options) : ChartWindow{0, bars.size()};
  PageData d;
  // d points into prepared, which must stay alive until the page is rendered.
  d.bars = &bars;
  d.first = w.first;
  d.count = w.end - w.first;
  d.names = e.names;
  d.values = &e.values;
  d.levels = options.levels;
  const std::string name = ChartName(bars, options.input);
  if (!options.trades.empty()) {
    d.trades = PlaceTrades(
        options.trades, ReadTradeRows(options.trades, TradesText(options.trades), name), bars, w);
  }
  // Needs at least one bar in the window, since w.end - 1 is used as an index.
  const int32_t firstDate = bars.date[w.first], lastDate = bars.date[w.end - 1];
  d.title = ChartTitle(bars.symbol, options.input, firstDate, lastDate, d.count);
  // Rendered in full before the output is touched, so an error while rendering leaves an existing
  // file as it was.
  const std::string page = RenderHtmlPage(d);
  if (output == "-") {
    out << page;
    return;
  }
  WriteFileAtomically(output, page);
  // A name the runner chose is told on err, leaving out empty; one given with -o on out.
  std::ostream& report = options.output.empty() ? err : out;
  // -1 says that no trades file was given, 0 that one was but no trade in it starts inside the
  // window.
  report << ChartWrittenLine(output, bars, w,
                             options.trades.empty() ? -1 : static_cast<long long>(d.trades.size()));
}

}  // namespace orvik::cli
