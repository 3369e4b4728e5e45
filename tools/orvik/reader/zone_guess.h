// What the times of a file say about the clock they are on, against the
// engine's sessions: their opening window is 09:15:00 to 09:19:59, where
// the first bar of each day should fall.
#ifndef ORVIK_TOOLS_ORVIK_READER_ZONE_GUESS_H_
#define ORVIK_TOOLS_ORVIK_READER_ZONE_GUESS_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace orvik::cli {

// The UTC offset (seconds east: whole hours from -12:00 to +14:00, or one
// of the half and three-quarter hours zones use) on whose clock the most
// days' first bars fall in the opening window, from instants in seconds
// since 1970-01-01 UTC in any order; false when no offset puts any. Sorts
// *instants. Costs about 40 passes over them.
bool GuessOpeningOffset(std::vector<int64_t>* instants, int32_t* offsetSeconds);

// The advice of the message that refuses an epoch time without --tz: the
// zone that puts the first bars of the days at 09:15 when the instants
// tell one (Asia/Kolkata for +05:30), else Asia/Kolkata as the zone of
// 09:15 sessions; either said to be a guess. Sorts *instants.
std::string EpochZoneAdvice(std::vector<int64_t>* instants);

// When the days of a series (dates YYYYMMDD and times HHMMSS in time order)
// do not begin between 09:00:00 and the end of the opening window on their
// clock, one line such as "sessions run 03:45-09:59 on this clock, not from
// the opening window 09:15:00-09:19:59; is --tz right?"; else empty. The
// session is the median first and last time of the days.
std::string SessionClockNote(const std::vector<int32_t>& dates, const std::vector<int32_t>& times);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_ZONE_GUESS_H_
