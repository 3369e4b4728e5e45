#include "plugin/argument_binding.h"

#include "engine/bar_math.h"
#include "plugin/site_services.h"

namespace orvik {
namespace {

// The Number at position k, when the call has it.
bool NumberAt(int32_t argCount, const FormulaValue* args, int32_t k, float* v) {
  if (args == nullptr || argCount <= k || args[k].kind != kValueNumber) return false;
  *v = args[k].number;
  return true;
}

// riskAmount: v when v > 0, otherwise +0.0 (NaN and -0.0 included).
float PositiveOrZero(float v) { return v > 0.0f ? v : 0.0f; }

bool HasAllArrays(const BarSeries& s) {
  return s.open != nullptr && s.high != nullptr && s.low != nullptr && s.close != nullptr &&
         s.volume != nullptr && s.timeOfDay != nullptr && s.dayKey != nullptr;
}

// The call's result, cleared, and the run over its bars with the decoded
// parameters. Decoding reads only the arguments, so it may come first.
FormulaValue RunWith(int32_t argCount, const FormulaValue* args, OutputMode mode,
                     const EngineParameters& parameters) {
  const FormulaValue result = PrepareResult();
  const BarSeries series = BindBarSeries(argCount, args);
  if (!HasAllArrays(series) || series.barCount <= 0) return result;
  float* output = result.kind == kValueArray ? result.array : nullptr;
  RunEngine(series, parameters, mode, output);
  return result;
}

}  // namespace

FormulaValue PrepareResult() noexcept {
  FormulaValue result;
  result.kind = kValueNone;
  result.array = nullptr;
  const HostServices& site = SiteServices();
  if (site.AllocateArrayResult == nullptr) return result;
  result = site.AllocateArrayResult();
  // Only an Array with an array is written through; any other answer goes
  // back to the host as it came.
  if (result.kind != kValueArray || result.array == nullptr) return result;
  if (site.QueryBarCount == nullptr) return result;
  const int32_t n = site.QueryBarCount();
  ClearValues(result.array, n);
  return result;
}

BarSeries BindBarSeries(int32_t argCount, const FormulaValue* args) noexcept {
  BarSeries series;
  if (args == nullptr || argCount < kBarArgCount) return series;
  for (int32_t k = 0; k < kBarArgCount; ++k) {
    if (args[k].kind != kValueArray || args[k].array == nullptr) return series;
  }
  series.open = args[0].array;
  series.high = args[1].array;
  series.low = args[2].array;
  series.close = args[3].array;
  series.volume = args[4].array;
  series.timeOfDay = args[5].array;
  series.dayKey = args[6].array;
  const HostServices& site = SiteServices();
  series.barCount = site.QueryBarCount != nullptr ? site.QueryBarCount() : 0;
  return series;
}

EngineParameters DecodeChartParameters(int32_t argCount, const FormulaValue* args) noexcept {
  EngineParameters p;  // the defaults
  float v = 0.0f;
  // The windows are cut toward zero (NaN and values outside int32_t to
  // INT32_MIN); the engine raises them to 1.
  if (NumberAt(argCount, args, 7, &v)) p.volumePeriod = TruncateToInt32(v);
  if (NumberAt(argCount, args, 8, &v)) p.yellowFactor = v;
  if (NumberAt(argCount, args, 9, &v)) p.blueFactor = v;
  if (NumberAt(argCount, args, 10, &v)) p.blueStartTime = TruncateToInt32(v);
  if (NumberAt(argCount, args, 11, &v)) p.blueEndTime = TruncateToInt32(v);
  if (NumberAt(argCount, args, 12, &v)) p.peakWindow = TruncateToInt32(v);
  if (NumberAt(argCount, args, 13, &v)) p.orangeFactor = v;
  if (NumberAt(argCount, args, 14, &v)) p.riskAmount = PositiveOrZero(v);
  if (NumberAt(argCount, args, 15, &v)) p.openingOnly = v != 0.0f ? 1 : 0;  // NaN != 0
  p.anchorBaseline = 0;
  return p;
}

EngineParameters DecodeRiskParameters(int32_t argCount, const FormulaValue* args) noexcept {
  EngineParameters p;
  float v = 0.0f;
  if (NumberAt(argCount, args, 7, &v)) p.riskAmount = PositiveOrZero(v);
  return p;
}

FormulaValue RunChartVariant(int32_t argCount, const FormulaValue* args, OutputMode mode) noexcept {
  return RunWith(argCount, args, mode, DecodeChartParameters(argCount, args));
}

FormulaValue RunScannerVariant(int32_t argCount, const FormulaValue* args,
                               OutputMode mode) noexcept {
  EngineParameters parameters = DecodeChartParameters(argCount, args);
  parameters.openingOnly = 1;
  parameters.anchorBaseline = 1;
  return RunWith(argCount, args, mode, parameters);
}

FormulaValue RunRiskVariant(int32_t argCount, const FormulaValue* args) noexcept {
  return RunWith(argCount, args, kQuantity, DecodeRiskParameters(argCount, args));
}

}  // namespace orvik
