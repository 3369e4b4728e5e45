// Seeded formula calls that sit on the boundaries where a value changes:
// volumes on exact multiples of a flat baseline, times on the window bounds
// and their halves, fractional, negative and NaN day keys, NaN and infinite
// prices and volumes, high below low, and optional arguments of every kind
// with values on the decoding bounds. The same seed and index give the same
// bits on every build: the generator is SplitMix64, draws are integer
// arithmetic, and floats come only from constants, exact conversions and
// single IEEE operations, never from a library distribution.
#ifndef ORVIK_TESTS_SUPPORT_EDGE_SERIES_H_
#define ORVIK_TESTS_SUPPORT_EDGE_SERIES_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "plugin/host_records.h"
#include "tests/support/bars.h"
#include "tests/support/split_mix64.h"

namespace orvik::test {

// One generated optional argument: a Number (bits: the float's bits), an
// Array (refers to the call's volume array), or a record of another kind
// (bits: its payload).
struct EdgeArgument {
  int32_t kind;
  uint32_t bits;
};

// One generated formula call: a bar series, the optional records of
// positions 7 to 19, and the argument count, mostly 7 to 20, sometimes
// below 7.
struct EdgeCall {
  Bars bars;
  std::vector<EdgeArgument> optional;  // positions 7 to 19
  int32_t argCount = 7;

  // The 20 argument records: the seven bar arrays, then `optional`. They
  // point into `bars`, so they are valid while this call lives unmoved.
  std::vector<FormulaValue> Args() const;
};

constexpr uint64_t kEdgeSeed = 0x0B1D5EEDu;

// The index-th call of the series generated from seed.
EdgeCall GenerateEdgeCall(uint64_t seed, uint32_t index);

// FNV-1a over bytes, for comparing outputs and inputs across builds.
constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
uint64_t HashBytes(const void* data, size_t size, uint64_t hash = kFnvOffset);
// The bits of every input of the call: the seven arrays, the optional
// records (an Array by its kind alone) and the argument count.
uint64_t HashEdgeCall(const EdgeCall& call);

}  // namespace orvik::test

#endif  // ORVIK_TESTS_SUPPORT_EDGE_SERIES_H_
