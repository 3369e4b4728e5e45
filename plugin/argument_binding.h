// Everything between a formula call and the engine: the result array, the
// bar series, the decoding of the optional numeric arguments, and the three
// variants that the 26 formula functions name.
#ifndef ORVIK_PLUGIN_ARGUMENT_BINDING_H_
#define ORVIK_PLUGIN_ARGUMENT_BINDING_H_

#include <stdint.h>

#include "engine/engine.h"
#include "plugin/host_records.h"

namespace orvik {

// Argument positions: 0 to 6 the bar arrays, 7 to 15 the tuning numbers.
constexpr int32_t kBarArgCount = 7;
constexpr int32_t kLastTuningPosition = 15;

// The result of the formula call in progress. With an empty
// AllocateArrayResult slot: the all-zero record, and nothing is called.
// Otherwise the host's record; when it is an Array with an array and
// QueryBarCount gives n > 0, elements 0 to n - 1 are set to +0.0. A record
// of another kind, or without an array, is handed back untouched.
FormulaValue PrepareResult() noexcept;

// The seven bar arrays of positions 0 to 6 and barCount from QueryBarCount
// (0 when its slot is empty). Fewer than 7 arguments, a null args, or a
// position that is not an Array with an array: the empty series (all null,
// barCount 0), and QueryBarCount is not called.
BarSeries BindBarSeries(int32_t argCount, const FormulaValue* args) noexcept;

// The chart variant's parameters from positions 7 to 15; a position counts
// only when argCount exceeds it and it holds a Number, else it takes its
// default. volumePeriod and peakWindow are cut toward zero, as they are
// (RunEngine raises them to 1). anchorBaseline is off.
EngineParameters DecodeChartParameters(int32_t argCount, const FormulaValue* args) noexcept;

// The risk variant's parameters: the defaults, with riskAmount from
// position 7 under the same rule. Positions 8 and up are never read.
EngineParameters DecodeRiskParameters(int32_t argCount, const FormulaValue* args) noexcept;

// The three variants. Each decodes its parameters, prepares the result,
// binds the series and runs the engine once, then returns the record that
// PrepareResult gave. Nothing is reported: any failure returns that record
// as it stands (cleared, or all-zero).
FormulaValue RunChartVariant(int32_t argCount, const FormulaValue* args, OutputMode mode) noexcept;
// The chart decoding, then openingOnly and anchorBaseline on.
FormulaValue RunScannerVariant(int32_t argCount, const FormulaValue* args,
                               OutputMode mode) noexcept;
// Fixed tuning but riskAmount; always kQuantity.
FormulaValue RunRiskVariant(int32_t argCount, const FormulaValue* args) noexcept;

}  // namespace orvik

#endif  // ORVIK_PLUGIN_ARGUMENT_BINDING_H_
