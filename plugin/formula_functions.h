// The 26 formula functions and the table that registers them with the host.
#ifndef ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_
#define ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_

#include <stdint.h>

#include "plugin/host_records.h"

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

constexpr int32_t kFunctionCount = 26;

// The 26 formula functions, reached by the host through the table only.
// Each reads argCount values at args and returns the result record: the
// host's array, or the all-zero record when the call cannot be served.
// Bad input: returns the cleared result or the all-zero record; never
// throws, never reports an error.
#define ORVIK_DECLARE_ENTRY(Name, variant, mode, numbers) \
  FormulaValue ORVIK_CDECL Name(int32_t argCount, const FormulaValue* args) noexcept;
ORVIK_FORMULA_FUNCTIONS(ORVIK_DECLARE_ENTRY)
#undef ORVIK_DECLARE_ENTRY

// The table's first row; kFunctionCount rows follow one another, with no
// end marker. Constant data, valid while the library is loaded.
const FunctionEntry* FunctionTable() noexcept;

}  // namespace orvik

#endif  // ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_
