#include <ostream>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/command_prologue.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/chart/chart_legend.h"
#include "tools/orvik/chart/svg_chart.h"
#include "tools/orvik/chart_window.h"

namespace orvik::cli {

void CommandChart(const ChartOptions& options, std::ostream& out, std::ostream& err) {
  if (IsPageOutput(options)) {
    CommandChartPage(options, out, err);
    return;
  }
  // The output's name is settled before any file is opened.
  const std::string output =
      options.output.empty() ? ChartOutputBeside(options.input, ".svg") : options.output;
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
  const ChartWindow w = FindChartWindow(bars, options);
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
  report << ChartWrittenLine(output, bars, w);
}

}  // namespace orvik::cli
