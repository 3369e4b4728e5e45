/*
 * Gathers the bars of one symbol and turns them into a finished BarFile with notes on what was odd
 * about them. Bars may run oldest or newest first, but must keep the direction set by the first
 * two that differ in time. Finish puts a newest-first series into time order and writes the notes
 * from the counters kept along the way. It moves the bars out, so it belongs after the last one.
 */
#include "tools/orvik/reader/series_builder.h"

#include <algorithm>

#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/reader/zone_guess.h"

namespace orvik::cli {
namespace {

std::string Bars(int64_t n) { return std::to_string(n) + (n == 1 ? " bar" : " bars"); }
const char* Have(int64_t n) { return n == 1 ? " has" : " have"; }

}  // namespace

SeriesBuilder::SeriesBuilder(std::string symbol, bool lenient, BarFile storage)
    : file_(std::move(storage)), lenient_(lenient) {
  file_.Clear();
  // Set after Clear, so that clearing the storage cannot touch the new symbol.
  file_.symbol = std::move(symbol);
}

bool SeriesBuilder::AddOutOfTurn(int32_t date, int32_t time, const float v[5], int64_t line,
                                 std::string* why) {
  // Date and time become one number that sorts by time: 20261214 and 91500 give 20261214091500,
  // which needs 64 bits.
  const int64_t key = static_cast<int64_t>(date) * 1000000 + time;
  const size_t n = file_.size();
  if (n > 0) {
    // Only the bar just before is compared, so a repeat is recognised only when it directly
    // follows its first copy.
    if (key == lastKey_) {
      if (!lenient_) {
        *why = "the bar at " + FormatDate(date) + " " + FormatTime(time) +
               " repeats the bar of line " + std::to_string(lastLine_) +
               " (--lenient keeps the last copy)";
        return false;
      }
      if (repeats_++ == 0) firstRepeatLine_ = line;
      host::Bars& b = file_.bars;
      // v holds open, high, low, close and volume in that order. The last bar is overwritten in
      // place, so the series does not grow and lastKey_ still holds.
      b.open[n - 1] = v[0];
      b.high[n - 1] = v[1];
      b.low[n - 1] = v[2];
      b.close[n - 1] = v[3];
      b.volume[n - 1] = v[4];
      lastLine_ = line;
      return true;
    }
    const int direction = key > lastKey_ ? 1 : -1;
    if (direction_ == 0) direction_ = direction;
    // After bars at 09:15 and 09:16 the direction is 1, and one at 09:14 gives -1 and is refused.
    if (direction != direction_) {
      *why = "the bar at " + FormatDate(date) + " " + FormatTime(time) +
             (direction_ > 0 ? " comes before" : " comes after") + " the bar of line " +
             std::to_string(lastLine_) + "; bars must be in time order (" +
             (direction_ > 0 ? "oldest" : "newest") + " first, as the file starts)";
      return false;
    }
  }
  // Reached only once the order is accepted, so a refused bar is not counted here.
  Count(time, v, line);
  lastKey_ = key;
  lastLine_ = line;
  file_.Add(date, time, v[0], v[1], v[2], v[3], v[4]);
  return true;
}

BarFile SeriesBuilder::Finish(const std::string& fileName) {
  BarFile out = std::move(file_);
  file_ = BarFile();
  std::string where = fileName;
  if (!out.symbol.empty()) where += " (" + out.symbol + ")";
  // direction_ is still 0 when no two bars differed in time, and then there is nothing to turn
  // round.
  if (direction_ < 0) {
    std::reverse(out.date.begin(), out.date.end());
    std::reverse(out.time.begin(), out.time.end());
    host::Bars& b = out.bars;
    // Date, time and these seven columns must be reversed together, because one index stands for
    // one bar across them all.
    for (auto* v : {&b.open, &b.high, &b.low, &b.close, &b.volume, &b.timeOfDay, &b.dayKey}) {
      std::reverse(v->begin(), v->end());
    }
    out.notes.push_back(where + ": the bars run newest first; they are read in time order");
  }
  if (repeats_ > 0) {
    out.notes.push_back(where + ": " + std::to_string(repeats_) +
                        (repeats_ == 1 ? " bar is" : " bars are") +
                        " written twice; the last copy is kept (the first on line " +
                        std::to_string(firstRepeatLine_) + ")");
  }
  // An empty series gets neither this note nor the session note.
  if (!sawOpeningWindow_ && out.size() > 0) {
    out.notes.push_back(where +
                        ": no bar falls in the opening window 09:15:00 to 09:19:59, so the "
                        "scanner functions give no signal (bars of another zone? see --tz)");
  } else if (out.size() > 0) {
    // Runs after the reversal, so the dates and times it gets are in time order.
    const std::string sessions = SessionClockNote(out.date, out.time);
    if (!sessions.empty()) out.notes.push_back(where + ": " + sessions);
  }
  // Bars counted here and below stay in the result; the notes only report them.
  if (highBelowLow_ > 0) {
    out.notes.push_back(where + ": " + Bars(highBelowLow_) + Have(highBelowLow_) +
                        " a high below the low (the first on line " +
                        std::to_string(firstHighBelowLowLine_) + ")");
  }
  if (negative_ > 0) {
    out.notes.push_back(where + ": " + Bars(negative_) + Have(negative_) +
                        " a negative price or volume (the first on line " +
                        std::to_string(firstNegativeLine_) + ")");
  }
  return out;
}

}  // namespace orvik::cli
