// What the interactive chart page holds, and its encoding as one JSON text
// that the page's script reads: the bars' clock, and each column of bar
// values as the texts the runner prints for them, so that the page shows
// `orvik run`'s text of every float without formatting a number itself.
#ifndef ORVIK_TOOLS_ORVIK_CHART_PAGE_DATA_H_
#define ORVIK_TOOLS_ORVIK_CHART_PAGE_DATA_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/orvik/chart/trade_rows.h"
#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// One trade of `orvik backtest`, placed on the window's bars; the numbers
// are the texts of its row.
struct PageTrade {
  bool buy = true;
  size_t entryBar = 0;  // indexes into the window: 0 is its first bar
  size_t exitBar = 0;
  TradeTexts texts;
};

struct PageData {
  std::string title;  // the name, then the days shown
  const BarFile* bars = nullptr;
  size_t first = 0;  // the window: bars first to first + count - 1
  size_t count = 0;
  // The functions' names and values over the whole file, in the order the
  // legend lists them.
  std::vector<std::string> names;
  const std::vector<std::vector<float>>* values = nullptr;
  std::vector<PageTrade> trades;
  bool levels = false;  // the page opens showing R1-R3 and S1-S3 of every bar
};

// The bar's wall clock as if it were UTC: seconds since 1970-01-01 00:00 of
// the date and time as read, so that a page formatting in UTC shows the
// file's own clock whatever zone the browser is in.
int64_t WallClockSeconds(int32_t yyyymmdd, int32_t hhmmss);

// Appends the JSON of values[first .. first + count - 1] as the texts that
// FormatShortest gives: {"d":[distinct texts in order of first use],"i":[...]}
// where each entry of i is the index in d of the next bar's text, or -k for
// k more bars with the previous text. A column of more than one bar whose
// distinct texts number at least half its bars is written as
// {"p":[one text per bar]} instead, which is shorter then.
// REQUIRES: first + count <= values.size().
void AppendTextColumn(std::string& out, const std::vector<float>& values, size_t first,
                      size_t count);

// The page's whole JSON: {"title", "t0" (the first bar's WallClockSeconds),
// "dt" (each later bar's seconds after the one before, at least 1, so that
// a clock that repeats an hour still moves forward), "columns" (open, high,
// low, close, volume, then d.names, each {"name", and AppendTextColumn's
// fields}), "trades", "levels"}. REQUIRES: d.bars, d.values of d.names.size()
// columns, and a window of at least one bar inside the file.
std::string PageDataJson(const PageData& d);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHART_PAGE_DATA_H_
