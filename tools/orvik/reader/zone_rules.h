// The rules of the zones of the time-zone database, built into the runner
// from the build machine's zoneinfo files (scripts/make_zone_rules writes
// the tables), so that the Linux and the Windows runner read the same zone
// names the same way whatever the machine they run on holds.
#ifndef ORVIK_TOOLS_ORVIK_READER_ZONE_RULES_H_
#define ORVIK_TOOLS_ORVIK_READER_ZONE_RULES_H_

#include <stddef.h>
#include <stdint.h>

#include <string_view>

namespace orvik::cli {

// From the instant at (seconds since 1970-01-01 UTC) on, the zone's clock
// is offset seconds east of UTC.
struct ZoneChange {
  int64_t at;
  int32_t offset;
};

// One zone: the offset before its first change, and its changes, in time
// order, at kZoneChanges[first] to kZoneChanges[first + count - 1]. After
// the last change its offset holds (the files list daylight saving's
// changes up to 2037).
struct ZoneRules {
  int32_t initialOffset;
  uint32_t first;
  uint32_t count;
};

struct ZoneName {
  const char* name;  // such as "Asia/Kolkata"
  uint32_t rules;    // index into kZoneRules
};

// The generated tables; kZoneNames is sorted by name (byte order).
extern const char kZoneDataVersion[];  // the tzdata release, such as "2025b"
extern const ZoneChange kZoneChanges[];
extern const ZoneRules kZoneRules[];
extern const ZoneName kZoneNames[];
extern const size_t kZoneNameCount;

// The rules of the zone called name, matched exactly (case included), or
// null when there is none. A binary search of the names.
const ZoneRules* FindZoneRules(std::string_view name);

// The offset (seconds east of UTC) of the zone's clock at utcSeconds, and
// the instants [*begin, *end) over which it holds (INT64_MIN and INT64_MAX
// at the open ends). A binary search of the zone's changes.
int32_t ZoneOffsetAt(const ZoneRules& zone, int64_t utcSeconds, int64_t* begin, int64_t* end);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_ZONE_RULES_H_
