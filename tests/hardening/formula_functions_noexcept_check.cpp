// Compiled, never linked: the 26 formula functions' own definitions,
// checked at compile time to be noexcept, together with everything between
// them and the engine. Each table row is matched to the function checked
// for it, so a row whose function is not in this list breaks the build too.
#include "plugin/formula_functions.cpp"

namespace orvik {
namespace {

#define ORVIK_FORMULA_FUNCTIONS(X)                                              \
  X(RunCoreEngine) X(GetSignalArray) X(GetColorArray) X(GetBuySignal)           \
  X(GetSellSignal) X(GetScanSignalArray) X(GetScanBuySignal)                    \
  X(GetScanSellSignal) X(RunScannerCoreEngine) X(GetYellowSignal)               \
  X(GetBlueSignal) X(GetOrangeSignal) X(GetPTBlueSignal) X(GetPreviousDayHigh)  \
  X(GetPreviousDayLow) X(GetVolumeDotBase) X(GetStopLossArray)                  \
  X(GetQuantityArray) X(GetQuantityArrayRisk) X(GetMidArray) X(GetR1Array)      \
  X(GetR2Array) X(GetR3Array) X(GetS1Array) X(GetS2Array) X(GetS3Array)

#define ORVIK_CHECK_NOEXCEPT(Name) \
  static_assert(noexcept(Name(0, nullptr)), #Name " is noexcept");
ORVIK_FORMULA_FUNCTIONS(ORVIK_CHECK_NOEXCEPT)
#undef ORVIK_CHECK_NOEXCEPT

#define ORVIK_ADDRESS(Name) &Name,
constexpr FormulaFunction kChecked[] = {ORVIK_FORMULA_FUNCTIONS(ORVIK_ADDRESS)};
#undef ORVIK_ADDRESS

static_assert(sizeof(kTable) / sizeof(kTable[0]) == sizeof(kChecked) / sizeof(kChecked[0]),
              "every table row is checked");

constexpr bool EveryRowChecked() {
  for (int32_t k = 0; k < kFunctionCount; ++k)
    if (kTable[k].function != kChecked[k]) return false;
  return true;
}
static_assert(EveryRowChecked(), "each table row holds the function checked for it");

// Between the entries and the engine.
const FormulaValue* const kNoArgs = nullptr;
static_assert(noexcept(PrepareResult()), "PrepareResult is noexcept");
static_assert(noexcept(BindBarSeries(0, kNoArgs)), "BindBarSeries is noexcept");
static_assert(noexcept(DecodeChartParameters(0, kNoArgs)), "DecodeChartParameters is noexcept");
static_assert(noexcept(DecodeRiskParameters(0, kNoArgs)), "DecodeRiskParameters is noexcept");
static_assert(noexcept(RunChartVariant(0, kNoArgs, 0)), "RunChartVariant is noexcept");
static_assert(noexcept(RunScannerVariant(0, kNoArgs, 0)), "RunScannerVariant is noexcept");
static_assert(noexcept(RunRiskVariant(0, kNoArgs)), "RunRiskVariant is noexcept");
static_assert(noexcept(RunEngine(BarSeries(), EngineParameters(), 0, nullptr)),
              "RunEngine is noexcept");

#undef ORVIK_FORMULA_FUNCTIONS

}  // namespace
}  // namespace orvik
