/*
 * Finds a zone's rules by name and its UTC offset at an instant, each by binary search in the
 * generated tables. A caller passes what FindZoneRules returns, once checked for null, to
 * ZoneOffsetAt, which searches only that zone's slice of kZoneChanges.
 */
#include "tools/orvik/reader/zone_rules.h"

#include <algorithm>
#include <limits>

namespace orvik::cli {

const ZoneRules* FindZoneRules(std::string_view name) {
  const ZoneName* end = kZoneNames + kZoneNameCount;
  const ZoneName* it = std::lower_bound(
      kZoneNames, end, name, [](const ZoneName& z, std::string_view n) { return z.name < n; });
  // The search gives the first name not below the one asked for, so equality must still be tested.
  if (it == end || it->name != name) return nullptr;
  return &kZoneRules[it->rules];
}

int32_t ZoneOffsetAt(const ZoneRules& zone, int64_t utcSeconds, int64_t* begin, int64_t* end) {
  const ZoneChange* first = kZoneChanges + zone.first;
  const ZoneChange* last = first + zone.count;
  // The first change after utcSeconds; the one before it is in force.
  const ZoneChange* next = std::upper_bound(
      first, last, utcSeconds, [](int64_t t, const ZoneChange& c) { return t < c.at; });
  *end = next == last ? std::numeric_limits<int64_t>::max() : next->at;
  // Reached before the first change, and for a zone with none, whose offset then holds without
  // limit on either side. An instant equal to a change already has the new offset.
  if (next == first) {
    *begin = std::numeric_limits<int64_t>::min();
    return zone.initialOffset;
  }
  *begin = next[-1].at;
  return next[-1].offset;
}

}  // namespace orvik::cli
