// Compiled, never linked: the 26 formula functions as formula_functions.h
// declares them, checked at compile time to be noexcept, together with
// everything between them and the engine. Each definition must repeat its
// declaration's noexcept, so a definition without it breaks the library's
// build and a declaration without it breaks this one.
#include "engine/engine.h"
#include "plugin/argument_binding.h"
#include "plugin/formula_functions.h"

namespace orvik {
namespace {

#define ORVIK_CHECK_NOEXCEPT(Name, variant, mode, numbers) \
  static_assert(noexcept(Name(0, nullptr)), #Name " is noexcept");
ORVIK_FORMULA_FUNCTIONS(ORVIK_CHECK_NOEXCEPT)
#undef ORVIK_CHECK_NOEXCEPT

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

}  // namespace
}  // namespace orvik
