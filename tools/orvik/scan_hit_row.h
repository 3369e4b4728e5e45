// The columns of a scan hit, one statement for the scan's table, CSV and
// JSON Lines, the watch's lines and the hook's environment.
#ifndef ORVIK_TOOLS_ORVIK_SCAN_HIT_ROW_H_
#define ORVIK_TOOLS_ORVIK_SCAN_HIT_ROW_H_

#include <string>
#include <vector>

#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/scan.h"

namespace orvik::cli {

// The keys of the columns (symbol, date, time, close, signal, stop_loss,
// quantity, prev_day_high, prev_day_low; with actOn also stop, target1-3,
// risk, exposure and file), in order.
std::vector<std::string> HitKeys(bool actOn);

// Adds those columns to t, with the table's headings.
void AddHitColumns(RecordOutput* t, bool actOn);

// The cells of hit h of series o, prices on tick; with actOn the stop
// (close -/+ stop-loss distance), the targets (R1-R3 for a buy, S1-S3 for a
// sell, which the hit holds when scanned with ScanDays::levels), the risk
// (quantity x distance), the exposure (quantity x close) and the file with
// forward slashes. The stop, risk and exposure are worked out from the
// numbers as shown. Names are escaped for a terminal.
std::vector<std::string> HitCells(const ScanOutcome& o, const ScanHit& h, PriceTick tick,
                                  bool actOn);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_SCAN_HIT_ROW_H_
