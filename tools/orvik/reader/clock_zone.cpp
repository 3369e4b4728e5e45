/*
 * Turns a zone text into a fixed offset or a pointer to zone rules, then converts between instants
 * and clock times. ToClock asks OffsetAt for the offset in force, adds it to the instant and
 * splits the sum into a date and a time of day. OffsetAt goes to the rules only when the instant
 * lies outside the period it last looked up. ToUtc works the other way without a ClockZone object:
 * it uses just the offset its caller passes.
 */
#include "tools/orvik/reader/clock_zone.h"

#include <date/date.h>

#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/reader/timestamp.h"
#include "tools/orvik/reader/zone_rules.h"

namespace orvik::cli {
namespace {

// Rounds toward minus infinity, where plain division rounds toward zero. Second -1 must fall on
// day -1 (1969-12-31) at second 86399, not on day 0 with a negative time.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

bool ClockZone::Make(const std::string& zoneText, ClockZone* out, std::string* why) {
  *out = ClockZone();
  if (zoneText.empty()) return true;
  out->active_ = true;
  out->name_ = zoneText;
  if (ReadOffset(zoneText, &out->fixedOffset_)) return true;
  // A text with a sign is meant as an offset, so it gets the message about the offset form and is
  // not looked up as a zone name.
  if (zoneText[0] == '+' || zoneText[0] == '-') {
    *why = "--tz \"" + zoneText + "\" is not an offset of the form +HH:MM, +HHMM or +HH";
    return false;
  }
  out->zone_ = FindZoneRules(zoneText);
  if (out->zone_ != nullptr) return true;
  *why = "--tz \"" + zoneText +
         "\" is neither a zone of the time-zone database (such as Asia/Kolkata) nor an "
         "offset such as +05:30";
  return false;
}

int32_t ClockZone::OffsetAt(int64_t utcSeconds) const {
  if (zone_ == nullptr) return fixedOffset_;
  // The bounds start as 1 and 0, which no instant satisfies, so the first call for a zone with
  // rules always looks them up and fills both.
  if (utcSeconds >= cachedBegin_ && utcSeconds < cachedEnd_) return cachedOffset_;
  cachedOffset_ = ZoneOffsetAt(*zone_, utcSeconds, &cachedBegin_, &cachedEnd_);
  return cachedOffset_;
}

bool ClockZone::ToClock(int64_t utcSeconds, int32_t* yyyymmdd, int32_t* hhmmss) const {
  // Far outside the years the runner reads; keeps the arithmetic in range.
  constexpr int64_t kLimit = int64_t{1} << 40;
  if (utcSeconds < -kLimit || utcSeconds > kLimit) return false;
  const int64_t local = utcSeconds + OffsetAt(utcSeconds);
  const int64_t days = FloorDiv(local, 86400);
  const int64_t second = local - days * 86400;
  const date::year_month_day ymd{date::sys_days{date::days{days}}};
  const int32_t y = static_cast<int32_t>(ymd.year());
  // The year is judged after the offset is added, so an instant near the edge of the range passes
  // or fails by its local date. On failure the outputs are left untouched.
  if (y < kFirstYear || y > kLastYear) return false;
  *yyyymmdd = y * 10000 + static_cast<int32_t>(static_cast<unsigned>(ymd.month())) * 100 +
              static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
  // Here second is 0 to 86399, so it fits: 34200 becomes 93000, that is 09:30:00.
  const int32_t s = static_cast<int32_t>(second);
  *hhmmss = s / 3600 * 10000 + s / 60 % 60 * 100 + s % 60;
  return true;
}

int64_t ClockZone::ToUtc(int32_t yyyymmdd, int32_t hhmmss, int32_t offsetSeconds) {
  const date::year_month_day ymd{date::year{yyyymmdd / 10000},
                                 date::month{static_cast<unsigned>(yyyymmdd / 100 % 100)},
                                 date::day{static_cast<unsigned>(yyyymmdd % 100)}};
  const int64_t days = date::sys_days{ymd}.time_since_epoch().count();
  const int64_t seconds = hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100;
  // The offset counts east of UTC, so it is subtracted: 09:30 at +05:30 is 34200 - 19800 = 14400,
  // or 04:00 UTC.
  return days * 86400 + seconds - offsetSeconds;
}

}  // namespace orvik::cli
