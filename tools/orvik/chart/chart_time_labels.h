// The time labels under a chart's volume pane: which candles get one, and
// the time each shows, so that no two labels overlap and each day's opening
// time (09:15, no full hour) wins over any other time near it.
#ifndef ORVIK_TOOLS_ORVIK_CHART_CHART_TIME_LABELS_H_
#define ORVIK_TOOLS_ORVIK_CHART_CHART_TIME_LABELS_H_

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "tools/orvik/chart/chart_data.h"
#include "tools/orvik/chart/chart_slots.h"

namespace orvik::cli {

struct TimeLabel {
  size_t slot = 0;   // the candle it stands under
  int32_t time = 0;  // HHMMSS
  double x = 0;      // the centre of its text, px
};

// The minutes from one label to the next: 60 (full hours), or for a window
// of single bars the first of 5, 15 and 30 that puts labels 48 px apart at
// step px per candle, measured by the shortest step between two bars of a
// day (at least a minute).
int LabelMinutes(const ChartData& data, double step);

// The labels, left to right. Candidates are each day's opening (a candle
// whose first bar is its day's first in the file) with its time, the
// window's first candle with its time when the window starts within a day,
// and unless minutes is 0 each candle holding a bar on a multiple of
// `minutes` minutes (a whole minute), at centres[k] (moved right to 16 px
// at least, so that the text stays on the canvas). A label counts 32 px
// wide with 8 px to the next. The openings are kept first, each clear of
// the one before; then the others, left to right, each clear of the kept
// labels on both sides. REQUIRES: centres.size() == slots.size(), centres
// ascending, minutes >= 0.
std::vector<TimeLabel> ChooseTimeLabels(const BarFile& bars, const std::vector<ChartSlot>& slots,
                                        const std::vector<double>& centres, int minutes);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_CHART_TIME_LABELS_H_
