// The 26 formula functions and their table rows, both expanded from the
// list in formula_functions.h. Every entry has the formula-function signature (argument count,
// arguments; FormulaValue by value, cdecl) and never reports an error: bad
// input leaves the result cleared.
#include "plugin/formula_functions.h"

#include <assert.h>

#include "engine/engine.h"
#include "plugin/argument_binding.h"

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

}  // namespace

#define ORVIK_ENTRY(Name, variant, mode, numbers)                                      \
  FormulaValue ORVIK_CDECL Name(int32_t argCount, const FormulaValue* args) noexcept { \
    return variant(argCount, args, mode);                                              \
  }
ORVIK_FORMULA_FUNCTIONS(ORVIK_ENTRY)
#undef ORVIK_ENTRY

namespace {

// Seven arrays, no strings, no defaults.
#define ORVIK_ROW(Name, variant, mode, numbers) {#Name, Name, 7, 0, numbers, 0, nullptr},
constexpr FunctionEntry kTable[] = {ORVIK_FORMULA_FUNCTIONS(ORVIK_ROW)};
#undef ORVIK_ROW

static_assert(sizeof(kTable) / sizeof(kTable[0]) == kFunctionCount,
              "the list holds kFunctionCount functions");

}  // namespace

const FunctionEntry* FunctionTable() noexcept { return kTable; }

}  // namespace orvik
