// Times each function through the loaded library on a synthetic series, so
// that any build (the Windows one under wine too) can be measured the same
// way. One call per function warms up first; the median of the timed calls
// is shown.
#include <algorithm>
#include <chrono>
#include <ostream>
#include <vector>

#include "tools/orvik/commands.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/synthetic_bars.h"
#include "tools/orvik/output/text_table.h"

namespace orvik::cli {

void CommandBench(const BenchOptions& options, std::ostream& out, std::ostream& err) {
  PluginSession session(options.library);
  const BarFile bars = SyntheticBars(static_cast<size_t>(options.bars), 1);
  const double n = static_cast<double>(bars.size());
  err << "Median of " << options.repetitions << " calls per function over " << bars.size()
      << " synthetic bars, through " << session.path() << "\n";

  RecordOutput t(options.format);
  t.AddColumn("function", "function", false, TextTable::kLeft, 0);
  t.AddColumn("variant", "variant", false, TextTable::kLeft);
  t.AddColumn("ms per call", "ms_per_call", true, TextTable::kRight);
  t.AddColumn("ns per bar", "ns_per_bar", true, TextTable::kRight);
  t.AddColumn("M bars/s", "mbars_per_s", true, TextTable::kRight);
  double total = 0.0;
  const ArgumentValues defaults;
  // The result array is the host's: it keeps it across calls, as a charting
  // host keeps its own arrays, so that the figures are the plug-in's part
  // of a call and not the host's allocation of fresh pages for every one.
  std::vector<float> result;
  for (const FunctionEntry& row : session.table()) {
    const std::string name = row.name != nullptr ? row.name : "(unnamed)";
    const std::vector<float> numbers = NumbersFor(name, defaults);
    session.CallInto(row, bars.bars, numbers, &result);  // warm-up, not timed
    std::vector<double> seconds;
    for (int64_t r = 0; r < options.repetitions; ++r) {
      const auto start = std::chrono::steady_clock::now();
      session.CallInto(row, bars.bars, numbers, &result);
      const auto stop = std::chrono::steady_clock::now();
      seconds.push_back(std::chrono::duration<double>(stop - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    total += median;
    t.AddRow({name, VariantName(VariantOf(name)), FormatFixed(median * 1e3, 3),
              FormatFixed(median * 1e9 / n, 2), FormatFixed(n / median / 1e6, 2)});
  }
  t.AddRow({"all functions", "", FormatFixed(total * 1e3, 3), FormatFixed(total * 1e9 / n, 2),
            FormatFixed(n / total / 1e6, 2)});
  out << t.Render();
  err << "Each call includes the plug-in's clearing, binding, decoding, working storage and "
         "run; the host's result array is kept across calls, as a host keeps its own.\n";
}

}  // namespace orvik::cli
