// The optional Number arguments of a formula call as Python keywords:
// volumePeriod=20, blueStartTime="09:15", openingOnly=True.
#ifndef ORVIK_PYTHON_SRC_ENGINE_ARGUMENTS_H_
#define ORVIK_PYTHON_SRC_ENGINE_ARGUMENTS_H_

#include <pybind11/pybind11.h>

#include "tools/orvik/function_catalog.h"

namespace orvik::python {

// Reads each keyword into the runner's ArgumentValues. Names are those of
// `orvik functions`, exactly. A number (bool, int, float, numpy scalar) is
// taken as the float32 nearest to it; text is read as the runner reads
// --arg NAME=TEXT (times as HH:MM or HH:MM:SS, flags as yes/no, on/off,
// true/false, numbers to the nearest float32 of the decimal); None leaves
// the argument at its default. Throws pybind11::type_error for an unknown
// name (with the nearest name and the list) or a value of another type,
// pybind11::value_error for text the runner does not read.
cli::ArgumentValues ToArgumentValues(const pybind11::dict& arguments);

}  // namespace orvik::python

#endif  // ORVIK_PYTHON_SRC_ENGINE_ARGUMENTS_H_
