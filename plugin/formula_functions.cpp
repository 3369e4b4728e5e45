// The 26 formula functions, each a thin entry naming its variant and output
// mode, with its table row beside it. Every one has the formula-function
// signature (argument count, arguments; FormulaValue by value, cdecl) and
// never reports an error: bad input leaves the result cleared.
#include "plugin/formula_functions.h"

#include "engine/engine.h"
#include "plugin/argument_binding.h"

namespace orvik {
namespace {

#define ORVIK_CHART(Name, mode)                                         \
  FormulaValue ORVIK_CDECL Name(int32_t argCount,                       \
                                const FormulaValue* args) noexcept {    \
    return RunChartVariant(argCount, args, mode);                       \
  }
#define ORVIK_SCANNER(Name, mode)                                       \
  FormulaValue ORVIK_CDECL Name(int32_t argCount,                       \
                                const FormulaValue* args) noexcept {    \
    return RunScannerVariant(argCount, args, mode);                     \
  }

ORVIK_CHART(RunCoreEngine, kTierCode)
ORVIK_CHART(GetSignalArray, kSignal)
ORVIK_CHART(GetColorArray, kColor)
ORVIK_CHART(GetBuySignal, kBuy)
ORVIK_CHART(GetSellSignal, kSell)
ORVIK_SCANNER(GetScanSignalArray, kScanSignal)
ORVIK_SCANNER(GetScanBuySignal, kScanBuy)
ORVIK_SCANNER(GetScanSellSignal, kScanSell)
ORVIK_SCANNER(RunScannerCoreEngine, kTierCode)
ORVIK_CHART(GetYellowSignal, kYellow)
ORVIK_CHART(GetBlueSignal, kBlue)
ORVIK_CHART(GetOrangeSignal, kOrange)
ORVIK_CHART(GetPTBlueSignal, kPtBlue)
ORVIK_CHART(GetPreviousDayHigh, kPrevDayHigh)
ORVIK_CHART(GetPreviousDayLow, kPrevDayLow)
ORVIK_CHART(GetVolumeDotBase, kZero)
ORVIK_CHART(GetStopLossArray, kStopLoss)
ORVIK_CHART(GetQuantityArray, kQuantity)

FormulaValue ORVIK_CDECL GetQuantityArrayRisk(int32_t argCount,
                                              const FormulaValue* args) noexcept {
  return RunRiskVariant(argCount, args);
}

ORVIK_CHART(GetMidArray, kMid)
ORVIK_CHART(GetR1Array, kR1)
ORVIK_CHART(GetR2Array, kR2)
ORVIK_CHART(GetR3Array, kR3)
ORVIK_CHART(GetS1Array, kS1)
ORVIK_CHART(GetS2Array, kS2)
ORVIK_CHART(GetS3Array, kS3)

#undef ORVIK_CHART
#undef ORVIK_SCANNER

// Seven arrays, no strings, no defaults; only GetQuantityArrayRisk declares
// its one number. The others read their optional numbers without declaring
// them.
#define ORVIK_ROW(Name, numbers) {#Name, Name, 7, 0, numbers, 0, nullptr}

constexpr FunctionEntry kTable[kFunctionCount] = {
    ORVIK_ROW(RunCoreEngine, 0),        ORVIK_ROW(GetSignalArray, 0),
    ORVIK_ROW(GetColorArray, 0),        ORVIK_ROW(GetBuySignal, 0),
    ORVIK_ROW(GetSellSignal, 0),        ORVIK_ROW(GetScanSignalArray, 0),
    ORVIK_ROW(GetScanBuySignal, 0),     ORVIK_ROW(GetScanSellSignal, 0),
    ORVIK_ROW(RunScannerCoreEngine, 0), ORVIK_ROW(GetYellowSignal, 0),
    ORVIK_ROW(GetBlueSignal, 0),        ORVIK_ROW(GetOrangeSignal, 0),
    ORVIK_ROW(GetPTBlueSignal, 0),      ORVIK_ROW(GetPreviousDayHigh, 0),
    ORVIK_ROW(GetPreviousDayLow, 0),    ORVIK_ROW(GetVolumeDotBase, 0),
    ORVIK_ROW(GetStopLossArray, 0),     ORVIK_ROW(GetQuantityArray, 0),
    ORVIK_ROW(GetQuantityArrayRisk, 1), ORVIK_ROW(GetMidArray, 0),
    ORVIK_ROW(GetR1Array, 0),           ORVIK_ROW(GetR2Array, 0),
    ORVIK_ROW(GetR3Array, 0),           ORVIK_ROW(GetS1Array, 0),
    ORVIK_ROW(GetS2Array, 0),           ORVIK_ROW(GetS3Array, 0),
};

#undef ORVIK_ROW

}  // namespace

const FunctionEntry* FunctionTable() noexcept { return kTable; }

}  // namespace orvik
