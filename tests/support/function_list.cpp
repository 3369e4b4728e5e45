/*
 * Holds the expected table of formula functions and finds an entry by its exact, case-sensitive
 * name.
 */
#include "tests/support/function_list.h"

namespace orvik::test {

// The mode does not identify a function: 0 and 16 each occur twice, told apart by variant. The
// number of rows must match kFunctionCount, since a missing row would leave a null name for
// FindFunctionSpec to compare.
const FunctionSpec kFunctions[kFunctionCount] = {
    {"RunCoreEngine", Variant::kChart, 0, 0},
    {"GetSignalArray", Variant::kChart, 1, 0},
    {"GetColorArray", Variant::kChart, 3, 0},
    {"GetBuySignal", Variant::kChart, 4, 0},
    {"GetSellSignal", Variant::kChart, 5, 0},
    {"GetScanSignalArray", Variant::kScanner, 2, 0},
    {"GetScanBuySignal", Variant::kScanner, 6, 0},
    {"GetScanSellSignal", Variant::kScanner, 7, 0},
    {"RunScannerCoreEngine", Variant::kScanner, 0, 0},
    {"GetYellowSignal", Variant::kChart, 8, 0},
    {"GetBlueSignal", Variant::kChart, 9, 0},
    {"GetOrangeSignal", Variant::kChart, 10, 0},
    {"GetPTBlueSignal", Variant::kChart, 11, 0},
    {"GetPreviousDayHigh", Variant::kChart, 12, 0},
    {"GetPreviousDayLow", Variant::kChart, 13, 0},
    {"GetVolumeDotBase", Variant::kChart, 14, 0},
    {"GetStopLossArray", Variant::kChart, 15, 0},
    {"GetQuantityArray", Variant::kChart, 16, 0},
    {"GetQuantityArrayRisk", Variant::kRisk, 16, 1},
    {"GetMidArray", Variant::kChart, 17, 0},
    {"GetR1Array", Variant::kChart, 18, 0},
    {"GetR2Array", Variant::kChart, 19, 0},
    {"GetR3Array", Variant::kChart, 20, 0},
    {"GetS1Array", Variant::kChart, 21, 0},
    {"GetS2Array", Variant::kChart, 22, 0},
    {"GetS3Array", Variant::kChart, 23, 0},
};

// Scans the table in order; the pointer refers to the static table, so the caller never frees it.
const FunctionSpec* FindFunctionSpec(const std::string& name) {
  for (const FunctionSpec& f : kFunctions) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

}  // namespace orvik::test
