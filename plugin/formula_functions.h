// The 26 formula functions and the table that registers them with the host.
#ifndef ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_
#define ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_

#include <stdint.h>

#include "plugin/host_records.h"

namespace orvik {

constexpr int32_t kFunctionCount = 26;

// The table's first row; kFunctionCount rows follow one another, with no
// end marker. Constant data, valid while the library is loaded.
const FunctionEntry* FunctionTable() noexcept;

}  // namespace orvik

#endif  // ORVIK_PLUGIN_FORMULA_FUNCTIONS_H_
