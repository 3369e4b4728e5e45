/*
 * Reads one row's date and time from a single stamp column or from a pair of columns, then moves
 * them to the zone's clock if the row holds an instant. The time as written is stored first and
 * replaced by ToClock only when a zone is active, so the outputs count only after true.
 */
#include "tools/orvik/reader/row_stamp.h"

#include "tools/orvik/reader/csv_text.h"

namespace orvik::cli {
namespace {

// Returns false in every case, so callers can return its result directly. The stored column is
// 1-based, one more than the index passed in.
bool Refuse(int32_t column, std::string_view field, const std::string& why, bool unreadable,
            StampFault* fault) {
  fault->column = column + 1;
  fault->message = Quote(field) + " " + why;
  fault->unreadable = unreadable;
  fault->needsZone = false;
  return false;
}

}  // namespace

bool ReadRowStamp(const std::vector<std::string_view>& fields, const ColumnMap& map,
                  const DateReading& reading, const ClockZone& zone, int32_t* yyyymmdd,
                  int32_t* hhmmss, StampFault* fault) {
  const char* why = nullptr;
  const int32_t sc = map.oneStampColumn ? map.columnOf[kDateTime] : map.columnOf[kDate];
  // fields is indexed unchecked, so the row must already be known to reach the mapped columns.
  const std::string_view field = fields[static_cast<size_t>(sc)];
  ClockTime clock;
  int64_t instant = 0;
  bool isInstant = false;
  if (map.oneStampColumn) {
    Stamp s;
    if (!ReadStamp(field, reading, &s, &why)) return Refuse(sc, field, why, true, fault);
    if (s.isEpoch) {
      if (!zone.active()) {
        Refuse(sc, field, "is an epoch time; say which zone's clock the engine is to see with --tz",
               false, fault);
        // Set after Refuse, which clears it.
        fault->needsZone = true;
        return false;
      }
      isInstant = true;
      instant = s.epochSeconds;
    }
    *yyyymmdd = s.yyyymmdd;
    clock = s.clock;
  } else {
    const int32_t tc = map.columnOf[kTime];
    const std::string_view timeField = fields[static_cast<size_t>(tc)];
    if (!ReadDate(field, reading, yyyymmdd, &why)) return Refuse(sc, field, why, true, fault);
    if (!ReadClockTime(timeField, &clock, &why)) return Refuse(tc, timeField, why, true, fault);
  }
  *hhmmss = clock.hhmmss;
  if (!zone.active()) return true;  // the clock time as written
  // A time with neither an offset nor an epoch value is no instant and keeps its written clock
  // time even with a zone.
  if (clock.hasOffset) {
    isInstant = true;
    instant = ClockZone::ToUtc(*yyyymmdd, clock.hhmmss, clock.offsetSeconds);
  }
  if (isInstant && !zone.ToClock(instant, yyyymmdd, hhmmss)) {
    // Not marked unreadable, since the field itself was read without trouble.
    return Refuse(sc, field,
                  "is outside the years 1900 to 2999 on the clock of --tz " + zone.name(), false,
                  fault);
  }
  return true;
}

}  // namespace orvik::cli
