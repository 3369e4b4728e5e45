// The 26 formula functions and their table rows, both expanded from one
// list. Every entry has the formula-function signature (argument count,
// arguments; FormulaValue by value, cdecl) and never reports an error: bad
// input leaves the result cleared.
#include "plugin/formula_functions.h"

#include <assert.h>

#include "engine/engine.h"
#include "plugin/argument_binding.h"

// The formula functions in table order: name, variant, output mode, and the
// numeric arguments its table row declares. Only GetQuantityArrayRisk
// declares its one number; the others read their optional numbers without
// declaring them. A new function is one line here.
#define ORVIK_FORMULA_FUNCTIONS(X)               \
  X(RunCoreEngine, Chart, kTierCode, 0)          \
  X(GetSignalArray, Chart, kSignal, 0)           \
  X(GetColorArray, Chart, kColor, 0)             \
  X(GetBuySignal, Chart, kBuy, 0)                \
  X(GetSellSignal, Chart, kSell, 0)              \
  X(GetScanSignalArray, Scanner, kScanSignal, 0) \
  X(GetScanBuySignal, Scanner, kScanBuy, 0)      \
  X(GetScanSellSignal, Scanner, kScanSell, 0)    \
  X(RunScannerCoreEngine, Scanner, kTierCode, 0) \
  X(GetYellowSignal, Chart, kYellow, 0)          \
  X(GetBlueSignal, Chart, kBlue, 0)              \
  X(GetOrangeSignal, Chart, kOrange, 0)          \
  X(GetPTBlueSignal, Chart, kPtBlue, 0)          \
  X(GetPreviousDayHigh, Chart, kPrevDayHigh, 0)  \
  X(GetPreviousDayLow, Chart, kPrevDayLow, 0)    \
  X(GetVolumeDotBase, Chart, kZero, 0)           \
  X(GetStopLossArray, Chart, kStopLoss, 0)       \
  X(GetQuantityArray, Chart, kQuantity, 0)       \
  X(GetQuantityArrayRisk, Risk, kQuantity, 1)    \
  X(GetMidArray, Chart, kMid, 0)                 \
  X(GetR1Array, Chart, kR1, 0)                   \
  X(GetR2Array, Chart, kR2, 0)                   \
  X(GetR3Array, Chart, kR3, 0)                   \
  X(GetS1Array, Chart, kS1, 0)                   \
  X(GetS2Array, Chart, kS2, 0)                   \
  X(GetS3Array, Chart, kS3, 0)

namespace orvik {
namespace {

// What an entry of each variant runs, so that every line of the list reads
// alike. The risk variant always runs the quantity mode; its line names it
// for the reader.
FormulaValue Chart(int32_t argCount, const FormulaValue* args, OutputMode mode) noexcept {
  return RunChartVariant(argCount, args, mode);
}
FormulaValue Scanner(int32_t argCount, const FormulaValue* args, OutputMode mode) noexcept {
  return RunScannerVariant(argCount, args, mode);
}
FormulaValue Risk(int32_t argCount, const FormulaValue* args, OutputMode mode) noexcept {
  assert(mode == kQuantity);
  (void)mode;
  return RunRiskVariant(argCount, args);
}

#define ORVIK_ENTRY(Name, variant, mode, numbers)                                      \
  FormulaValue ORVIK_CDECL Name(int32_t argCount, const FormulaValue* args) noexcept { \
    return variant(argCount, args, mode);                                              \
  }
ORVIK_FORMULA_FUNCTIONS(ORVIK_ENTRY)
#undef ORVIK_ENTRY

// Seven arrays, no strings, no defaults.
#define ORVIK_ROW(Name, variant, mode, numbers) {#Name, Name, 7, 0, numbers, 0, nullptr},
constexpr FunctionEntry kTable[] = {ORVIK_FORMULA_FUNCTIONS(ORVIK_ROW)};
#undef ORVIK_ROW

static_assert(sizeof(kTable) / sizeof(kTable[0]) == kFunctionCount,
              "the list holds kFunctionCount functions");

}  // namespace

const FunctionEntry* FunctionTable() noexcept { return kTable; }

}  // namespace orvik
