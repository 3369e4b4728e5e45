// The zone whose clock the engine sees, as --tz names it: a fixed UTC
// offset, or a zone of the time-zone database with its daylight-saving
// rules. Instants (epoch times, and times written with a UTC offset) become
// that zone's local date and time.
#ifndef ORVIK_TOOLS_ORVIK_READER_CLOCK_ZONE_H_
#define ORVIK_TOOLS_ORVIK_READER_CLOCK_ZONE_H_

#include <stdint.h>

#include <string>

namespace orvik::cli {

struct ZoneRules;

class ClockZone {
 public:
  // No zone: active() is false and ToClock must not be called.
  ClockZone() = default;

  // Reads a --tz value: Z, UTC, +HH:MM, +HHMM or +HH (or '-'), or a zone
  // name of the time-zone database such as Asia/Kolkata (the rules built
  // into the runner, the same in every build). An empty text gives no
  // zone. Returns false with the reason in *why.
  static bool Make(const std::string& zoneText, ClockZone* out, std::string* why);

  bool active() const { return active_; }
  const std::string& name() const { return name_; }

  // The zone's local date (YYYYMMDD) and time (HHMMSS) at utcSeconds since
  // 1970-01-01 UTC. Returns false when that date lies outside the years
  // 1900 to 2999. Each ClockZone keeps the last offset period it looked up,
  // so copies serve one thread each.
  bool ToClock(int64_t utcSeconds, int32_t* yyyymmdd, int32_t* hhmmss) const;

  // Seconds since 1970-01-01 UTC of a clock date and time written with a
  // UTC offset (east of UTC).
  static int64_t ToUtc(int32_t yyyymmdd, int32_t hhmmss, int32_t offsetSeconds);

 private:
  int32_t OffsetAt(int64_t utcSeconds) const;

  bool active_ = false;
  std::string name_;
  int32_t fixedOffset_ = 0;
  const ZoneRules* zone_ = nullptr;  // null: fixedOffset_
  mutable int64_t cachedBegin_ = 1;  // [begin, end) of cachedOffset_; empty at first
  mutable int64_t cachedEnd_ = 0;
  mutable int32_t cachedOffset_ = 0;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_CLOCK_ZONE_H_
