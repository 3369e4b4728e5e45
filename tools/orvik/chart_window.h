// What the SVG chart and the HTML page of `orvik chart` share: the window
// of bars the options choose, the series' name, and the output name beside
// the input.
#ifndef ORVIK_TOOLS_ORVIK_CHART_WINDOW_H_
#define ORVIK_TOOLS_ORVIK_CHART_WINDOW_H_

#include <stddef.h>

#include <string>

#include "tools/orvik/commands.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// The bars first to end - 1 that the chart shows.
struct ChartWindow {
  size_t first = 0, end = 0;
};

// The window of options.bars, options.from, options.days and options.to
// over bars (which hold at least one bar). A bad date gives UsageError, a
// --from after --to UsageError, and a window without a bar CommandError.
ChartWindow FindChartWindow(const BarFile& bars, const ChartOptions& options);

// The file's name without its folder, .gz and last extension.
std::string ChartStem(const std::string& path);

// The series' name as the symbol column of `orvik backtest` gives it, which
// --trades matches: the symbol of the bars, else the input's stem
// ("standard input" for -).
std::string ChartName(const BarFile& bars, const std::string& input);

// The chart's name when -o is not given: the input's stem with extension
// (".svg", ".html"), in the input's folder. Standard input: UsageError.
std::string ChartOutputBeside(const std::string& input, const std::string& extension);

// The line that tells where a chart went: "wrote NAME (N bars from DATE
// TIME to DATE TIME)", with ", K trades" before the bracket when trades >= 0.
std::string ChartWrittenLine(const std::string& output, const BarFile& bars, ChartWindow w,
                             long long trades = -1);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_WINDOW_H_
