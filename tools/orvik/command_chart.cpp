#include <ostream>

#include "tools/orvik/commands.h"
#include "tools/orvik/date_time.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/file_io.h"
#include "tools/orvik/svg_chart.h"

namespace orvik::cli {

void CommandChart(const ChartOptions& options, std::ostream& out, std::ostream& err) {
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  std::vector<std::string> names = {"GetColorArray", "GetSignalArray", "GetScanSignalArray",
                                    "GetPreviousDayHigh", "GetPreviousDayLow"};
  const std::vector<std::string> levelNames = {"GetR1Array", "GetR2Array", "GetR3Array",
                                               "GetS1Array", "GetS2Array", "GetS3Array"};
  if (options.levels) names.insert(names.end(), levelNames.begin(), levelNames.end());
  for (const std::string& name : names) session.Find(name);
  const BarFile bars = LoadBars(options.input, options.read);
  PrintNotes(BarNotes(bars, arguments, options.input), err);
  // The functions run over the whole file, so that the previous days and
  // the volume baseline behind the window are what they are.
  const Evaluation e = Evaluate(session, bars, names, arguments);

  ChartData d;
  d.bars = &bars;
  size_t first = bars.size() - 1;
  int64_t days = 1;
  while (first > 0) {
    if (bars.date[first - 1] != bars.date[first] && ++days > options.days) break;
    --first;
  }
  d.first = first;
  d.count = bars.size() - first;
  d.color = e.Of("GetColorArray");
  d.signal = e.Of("GetSignalArray");
  d.scanSignal = e.Of("GetScanSignalArray");
  d.prevDayHigh = e.Of("GetPreviousDayHigh");
  d.prevDayLow = e.Of("GetPreviousDayLow");
  if (options.levels) {
    for (const std::string& name : levelNames) d.levels.push_back(e.Of(name));
  }
  const int32_t firstDate = bars.date[first], lastDate = bars.date.back();
  d.title = options.input + ": " + FormatDate(firstDate) +
            (firstDate != lastDate ? " to " + FormatDate(lastDate) : std::string()) + ", " +
            std::to_string(d.count) + " bars";
  WriteFileAtomically(options.output, RenderSvgChart(d));
  out << "wrote " << options.output << " (" << d.count << " bars from "
      << FormatDate(firstDate) << " " << FormatTime(bars.time[first]) << " to "
      << FormatDate(lastDate) << " " << FormatTime(bars.time.back()) << ")\n";
}

}  // namespace orvik::cli
