/*
 * Explains one bar of a file by working out its tiers and signals beside the loaded library and
 * comparing the two. PrepareBars supplies the bars and what the library returned for them; the
 * chosen bar's facts and engine values then pass through ApplyRules twice, with the chart
 * parameters and with the scanner parameters. Each verdict is turned into numeric codes and paired
 * with the library's values in LibraryCheck lists, which feed both the report and the exit status.
 * The report goes out before the status is decided, so a mismatch still leaves the whole
 * explanation to read.
 */
#include <ostream>

#include "tools/orvik/command_prologue.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/explain_at.h"
#include "tools/orvik/explain_parameters.h"
#include "tools/orvik/explain/explain_report.h"
#include "tools/orvik/explain/explain_rules.h"
#include "tools/orvik/explain/explain_values.h"

namespace orvik::cli {
namespace {

// The order of the tests is the precedence: a verdict that holds both yellow and blue gives 3, not
// 2, and one that holds none of the three gives 0. The codes are compared with what the two core
// engine functions returned, so they must stay on the same scale.
float TierCode(const BarVerdict& v) {
  return v.Holds("yellow") ? 3.0f : v.Holds("blue") ? 2.0f : v.Holds("orange") ? 1.0f : 0.0f;
}

float Flag(bool b) { return b ? 1.0f : 0.0f; }

}  // namespace

int CommandExplain(const ExplainOptions& options, std::ostream& out, std::ostream& err) {
  // --at is checked before anything is loaded; which bar it names, once the
  // bars are read.
  const AtStamp stamp = ParseAt(options.at, options.read.dateFormat);
  // The library runs over the whole file, as the engine's stages below do:
  // the bar's mean, peak and previous day reach back before it.
  const BarsRequest request{
      options.library,
      options.input,
      options.arguments,
      options.read,
      {"RunCoreEngine", "GetSignalArray", "GetPTBlueSignal", "GetPreviousDayHigh",
       "GetPreviousDayLow", "RunScannerCoreEngine", "GetScanSignalArray"}};
  // The request leaves everySymbol false, so there is one series and front() is the whole result.
  // The references taken below point into prepared, which therefore has to live until the end of
  // the function.
  const PreparedBars prepared = PrepareBars(request, err);
  const BarFile& bars = prepared.series.front().bars;
  const Evaluation& e = prepared.series.front().values;
  const ArgumentValues& arguments = prepared.arguments;
  const size_t at = FindAtBar(stamp, bars, options.input);
  // Reads a function's value for the explained bar only. A name passed here must also be in the
  // request's function list above, since only those functions were run.
  const auto returned = [&](const char* name) { return e.Of(name)[at]; };

  BarFacts facts;
  const host::Bars& b = bars.bars;
  facts.open = b.open[at];
  facts.close = b.close[at];
  facts.volume = b.volume[at];
  // The first bar has nothing before it: lookBack is false there and the bar's own volume stands
  // in for the previous one, which keeps the index at - 1 from wrapping round.
  facts.lookBack = at > 0;
  facts.previousVolume = at > 0 ? b.volume[at - 1] : b.volume[at];
  facts.timeOfDay = b.timeOfDay[at];

  const EngineParameters chart = ExplainParameters(arguments, false);
  const EngineParameters scanner = ExplainParameters(arguments, true);
  // The whole series goes in with the index, not just the bar, because the values for one bar
  // depend on earlier ones.
  const EngineValues chartValues = ComputeEngineValues(bars, chart, at);
  const EngineValues scannerValues = ComputeEngineValues(bars, scanner, at);
  const BarVerdict chartVerdict = ApplyRules(chart, facts, chartValues);
  const BarVerdict scannerVerdict = ApplyRules(scanner, facts, scannerValues);

  // Buy is tested first, so it wins if both rules hold; neither gives 0.
  const float signal = chartVerdict.Holds("buy") ? 1.0f : chartVerdict.Holds("sell") ? -1.0f : 0.0f;
  const std::vector<LibraryCheck> chartChecks = {
      {"RunCoreEngine", returned("RunCoreEngine"), TierCode(chartVerdict)},
      {"GetSignalArray", returned("GetSignalArray"), signal},
      {"GetPTBlueSignal", returned("GetPTBlueSignal"), Flag(chartVerdict.Holds("ptBlue"))},
      {"GetPreviousDayHigh", returned("GetPreviousDayHigh"), chartValues.prevDayHigh},
      {"GetPreviousDayLow", returned("GetPreviousDayLow"), chartValues.prevDayLow}};
  // scanBuy wins where both hold (a previous low above the previous high).
  const float scanSignal = scannerVerdict.Holds("scanBuy")    ? 1.0f
                           : scannerVerdict.Holds("scanSell") ? -1.0f
                                                              : 0.0f;
  const std::vector<LibraryCheck> scannerChecks = {
      {"RunScannerCoreEngine", returned("RunScannerCoreEngine"), TierCode(scannerVerdict)},
      {"GetScanSignalArray", returned("GetScanSignalArray"), scanSignal}};

  // The index counts from 0 and the text from 1: at = 0 in a file of 375 bars reads "bar 1 of
  // 375".
  std::string report = options.input + ", bar " + BarStamp(bars, at) + " (bar " +
                       std::to_string(at + 1) + " of " + std::to_string(bars.size()) + ")\n";
  report += DescribeBar(bars, at, chart, chartValues, returned("GetPreviousDayHigh"),
                        returned("GetPreviousDayLow"));
  report += DescribeVariant("chart variant (RunCoreEngine, GetSignalArray, GetPTBlueSignal)", bars,
                            at, chart, chartValues, chartVerdict,
                            {"yellow", "blue", "orange", "aboveDayHigh", "belowDayLow", "ptBlue",
                             "signalsAllowed", "buy", "sell"},
                            chartChecks);
  report += DescribeVariant("scanner variant (RunScannerCoreEngine, GetScanSignalArray)", bars, at,
                            scanner, scannerValues, scannerVerdict,
                            {"yellow", "blue", "orange", "aboveDayHigh", "belowDayLow", "ptBlue",
                             "signalsAllowed", "scanBuy", "scanSell"},
                            scannerChecks);
  out << report;
  out.flush();
  bool same = true;
  for (const auto* checks : {&chartChecks, &scannerChecks}) {
    for (const LibraryCheck& c : *checks) same = same && Agrees(c);
  }
  // The second comparison sets each verdict against the flags computed with the engine values, so
  // a rule can be caught out even where the library's returned numbers agree.
  same = same && DisagreementsWithEngine(chartVerdict, chartValues.flags).empty() &&
         DisagreementsWithEngine(scannerVerdict, scannerValues.flags).empty();
  if (!same) {
    err << "orvik: the tiers and signals explained above are not the ones the loaded library "
           "returned or the engine's own classification gives (see the MISMATCH lines)\n";
    return 1;
  }
  return 0;
}

}  // namespace orvik::cli
