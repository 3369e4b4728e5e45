/*
 * Picks the half-open range of bars a chart covers, and builds the names and the report line that
 * go with it. The search walks back from the newest bar and compares dates on the way, so it
 * relies on the bars being in ascending order of date.
 */
#include "tools/orvik/chart_window.h"

#include <algorithm>
#include <filesystem>

#include "tools/orvik/command_line_rules.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/gzip_stream.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {

ChartWindow FindChartWindow(const BarFile& bars, const ChartOptions& options) {
  const int32_t to = options.to.empty() ? bars.date.back() : DateOption("--to", options.to);
  ChartWindow w;
  w.end = bars.size();
  while (w.end > 0 && bars.date[w.end - 1] > to) --w.end;
  if (options.bars > 0) {
    // The min keeps the unsigned subtraction from wrapping: with 50 bars up to the end and 80
    // asked for, first becomes 0.
    w.first = w.end - std::min(w.end, static_cast<size_t>(options.bars));
  } else if (!options.from.empty()) {
    const int32_t from = DateOption("--from", options.from);
    if (!options.to.empty() && from > to)
      throw UsageError("--from " + options.from + " is after --to " + FormatDate(to));
    w.first = w.end;
    while (w.first > 0 && bars.date[w.first - 1] >= from) --w.first;
  } else if (w.end > 0) {
    w.first = w.end - 1;
    int64_t days = 1;
    while (w.first > 0) {
      // Counts a day at each change of date. With days 2 and bars of the 3rd, 4th and 5th,
      // stepping into the 4th makes 2 and goes on; stepping into the 3rd makes 3 and stops,
      // leaving first at the 4th's first bar.
      if (bars.date[w.first - 1] != bars.date[w.first] && ++days > options.days) break;
      --w.first;
    }
  }
  // Also covers an end of 0, when every bar is later than --to. Past this point the window holds a
  // bar, which ChartWrittenLine needs for reading end - 1.
  if (w.first == w.end) {
    throw CommandError("no bar of " + EscapeForMessage(options.input) +
                       " lies in the days asked for (its bars run from " +
                       FormatDate(bars.date.front()) + " to " + FormatDate(bars.date.back()) + ")");
  }
  return w;
}

std::string ChartStem(const std::string& path) {
  std::filesystem::path name = std::filesystem::u8path(path).filename();
  // Two suffixes can go: bars.csv.gz loses .gz here and .csv in stem(), giving bars.
  if (HasGzSuffix(name.u8string())) name.replace_extension();
  return name.stem().u8string();
}

std::string ChartName(const BarFile& bars, const std::string& input) {
  if (!bars.symbol.empty()) return bars.symbol;
  return input == "-" ? std::string("standard input") : ChartStem(input);
}

std::string ChartOutputBeside(const std::string& input, const std::string& extension) {
  if (input == "-") {
    throw UsageError("a chart of standard input needs -o FILE (or -o - for the " +
                     std::string(extension == ".html" ? "page" : "SVG") + " on standard output)");
  }
  const std::filesystem::path path = std::filesystem::u8path(input);
  return (path.parent_path() / std::filesystem::u8path(ChartStem(input) + extension)).u8string();
}

std::string ChartWrittenLine(const std::string& output, const BarFile& bars, ChartWindow w,
                             long long trades) {
  const size_t count = w.end - w.first;
  std::string line = "wrote " + EscapeForMessage(output) + " (" + std::to_string(count) +
                     (count == 1 ? " bar from " : " bars from ") + FormatDate(bars.date[w.first]) +
                     " " + FormatTime(bars.time[w.first]) + " to " +
                     FormatDate(bars.date[w.end - 1]) + " " + FormatTime(bars.time[w.end - 1]);
  if (trades >= 0) line += ", " + std::to_string(trades) + (trades == 1 ? " trade" : " trades");
  return line + ")\n";
}

}  // namespace orvik::cli
