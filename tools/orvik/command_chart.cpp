#include <algorithm>
#include <filesystem>
#include <ostream>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/gzip_stream.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/command_prologue.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/chart/chart_legend.h"
#include "tools/orvik/chart/svg_chart.h"

namespace orvik::cli {
namespace {

int32_t DateOption(const char* name, const std::string& text) {
  int32_t date = 0;
  const char* why = "";
  if (!ParseDate(text, &date, &why))
    throw UsageError(std::string(name) + " \"" + text + "\" " + why);
  return date;
}

// The bars first to end - 1 that the chart shows.
struct Window {
  size_t first = 0, end = 0;
};

Window FindWindow(const BarFile& bars, const ChartOptions& options) {
  const int32_t to = options.to.empty() ? bars.date.back() : DateOption("--to", options.to);
  Window w;
  w.end = bars.size();
  while (w.end > 0 && bars.date[w.end - 1] > to) --w.end;
  if (options.bars > 0) {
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
      if (bars.date[w.first - 1] != bars.date[w.first] && ++days > options.days) break;
      --w.first;
    }
  }
  if (w.first == w.end) {
    throw CommandError("no bar of " + EscapeForMessage(options.input) +
                       " lies in the days asked for (its bars run from " +
                       FormatDate(bars.date.front()) + " to " + FormatDate(bars.date.back()) + ")");
  }
  return w;
}

// The file's name without its folder, .gz and last extension.
std::string Stem(const std::string& path) {
  std::filesystem::path name = std::filesystem::u8path(path).filename();
  if (HasGzSuffix(name.u8string())) name.replace_extension();
  return name.stem().u8string();
}

// The chart's name when -o is not given: the input's with .svg for its
// last extension (and .gz), in the input's folder.
std::string OutputBeside(const std::string& input) {
  if (input == "-") {
    throw UsageError(
        "a chart of standard input needs -o FILE (or -o - for the SVG on "
        "standard output)");
  }
  const std::filesystem::path path = std::filesystem::u8path(input);
  return (path.parent_path() / std::filesystem::u8path(Stem(input) + ".svg")).u8string();
}

}  // namespace

void CommandChart(const ChartOptions& options, std::ostream& out, std::ostream& err) {
  // The output's name is settled before any file is opened.
  const std::string output = options.output.empty() ? OutputBeside(options.input) : options.output;
  BarsRequest request{options.library,
                      options.input,
                      options.arguments,
                      options.read,
                      {"GetColorArray", "GetSignalArray", "GetScanSignalArray",
                       "GetPreviousDayHigh", "GetPreviousDayLow"}};
  const std::vector<std::string> levelNames = {"GetR1Array", "GetR2Array", "GetR3Array",
                                               "GetS1Array", "GetS2Array", "GetS3Array"};
  if (options.levels) {
    request.functions.insert(request.functions.end(), levelNames.begin(), levelNames.end());
  }
  // The functions run over the whole file, so that the previous days and
  // the volume baseline behind the window are what they are.
  const PreparedBars prepared = PrepareBars(request, err);
  const BarFile& bars = prepared.series.front().bars;
  const Evaluation& e = prepared.series.front().values;

  ChartData d;
  d.bars = &bars;
  const Window w = FindWindow(bars, options);
  const size_t first = w.first;
  d.first = w.first;
  d.count = w.end - w.first;
  d.singleBars = options.bars > 0;
  d.color = e.Of("GetColorArray");
  d.signal = e.Of("GetSignalArray");
  d.scanSignal = e.Of("GetScanSignalArray");
  d.prevDayHigh = e.Of("GetPreviousDayHigh");
  d.prevDayLow = e.Of("GetPreviousDayLow");
  d.round = options.round;
  if (options.levels) {
    for (const std::string& name : levelNames) d.levels.push_back(e.Of(name));
  }
  const int32_t firstDate = bars.date[first], lastDate = bars.date[w.end - 1];
  d.title = ChartTitle(bars.symbol, options.input, firstDate, lastDate, d.count);
  if (output == "-") {  // the SVG itself on standard output
    out << RenderSvgChart(d);
    return;
  }
  WriteFileAtomically(output, RenderSvgChart(d));
  // A name the runner chose is told on err, leaving out empty; one given with -o on out.
  std::ostream& report = options.output.empty() ? err : out;
  report << "wrote " << EscapeForMessage(output) << " (" << d.count << " bars from "
         << FormatDate(firstDate) << " " << FormatTime(bars.time[first]) << " to "
         << FormatDate(lastDate) << " " << FormatTime(bars.time[w.end - 1]) << ")\n";
}

}  // namespace orvik::cli
