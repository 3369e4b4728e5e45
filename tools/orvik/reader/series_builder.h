// Collects the bars of one series in file order and makes them a series in
// time order: files may run oldest or newest first, a bar written twice in
// a row is refused or (leniently) kept in its last copy, and the checks that
// warn without changing a value are counted on the way.
#ifndef ORVIK_TOOLS_ORVIK_READER_SERIES_BUILDER_H_
#define ORVIK_TOOLS_ORVIK_READER_SERIES_BUILDER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

class SeriesBuilder {
 public:
  // lenient: a repeated bar replaces the copy before it instead of being
  // refused. storage, cleared, lends its arrays' capacity to the series.
  SeriesBuilder(std::string symbol, bool lenient, BarFile storage = BarFile());

  void Reserve(size_t bars) { file_.Reserve(bars); }

  // Adds the bar read on `line`; values are open, high, low, close, volume.
  // The direction is set by the first two bars of different times. Returns
  // false with *why for a bar out of that order, or repeated when not
  // lenient.
  bool Add(int32_t date, int32_t time, const float values[5], int64_t line, std::string* why) {
    const int64_t key = static_cast<int64_t>(date) * 1000000 + time;
    if (file_.size() > 0 && (key == lastKey_ || (key > lastKey_ ? 1 : -1) != direction_)) {
      return AddOutOfTurn(date, time, values, line, why);
    }
    Count(time, values, line);
    lastKey_ = key;
    lastLine_ = line;
    file_.Add(date, time, values[0], values[1], values[2], values[3], values[4]);
    return true;
  }

  size_t size() const { return file_.size(); }
  const std::string& symbol() const { return file_.symbol; }

  // The series in increasing time order, with one note (each starting with
  // fileName) per thing worth saying: newest-first order, repeated bars
  // kept, no bar in the opening window (else days that do not begin at it,
  // as SessionClockNote says), bars with high below low, negative prices or
  // volumes. Leaves the builder empty.
  BarFile Finish(const std::string& fileName);

 private:
  // Add for the first bar after the first, a repeat, or a bar against the
  // direction.
  bool AddOutOfTurn(int32_t date, int32_t time, const float values[5], int64_t line,
                    std::string* why);
  void CountFault(bool highBelowLow, bool negative, int64_t line) {
    if (highBelowLow && highBelowLow_++ == 0) firstHighBelowLowLine_ = line;
    if (negative && negative_++ == 0) firstNegativeLine_ = line;
  }
  void Count(int32_t time, const float v[5], int64_t line) {
    // One branch each on the common path: the tests are or-ed as bits.
    const bool negative =
        (v[0] < 0.0f) | (v[1] < 0.0f) | (v[2] < 0.0f) | (v[3] < 0.0f) | (v[4] < 0.0f);
    if ((v[1] < v[2]) | negative) CountFault(v[1] < v[2], negative, line);
    sawOpeningWindow_ |= static_cast<uint32_t>(time - 91500) <= 459u;
  }

  BarFile file_;
  bool lenient_;
  int direction_ = 0;  // 1 oldest first, -1 newest first, 0 not yet known
  int64_t lastKey_ = 0;
  int64_t lastLine_ = 0;
  int64_t repeats_ = 0, firstRepeatLine_ = 0;
  int64_t highBelowLow_ = 0, firstHighBelowLowLine_ = 0;
  int64_t negative_ = 0, firstNegativeLine_ = 0;
  bool sawOpeningWindow_ = false;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_SERIES_BUILDER_H_
