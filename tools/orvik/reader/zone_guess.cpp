/*
 * Finds by trial the UTC offset that best fits a file's epoch times, and words what it finds for
 * the user. GuessOpeningOffset scores each candidate offset by the days whose first bar it puts in
 * the opening window, and EpochZoneAdvice turns the winner into --tz advice. SessionClockNote
 * stands apart: it takes dates and times already on a clock and compares their median session
 * start with the expected one.
 */
#include "tools/orvik/reader/zone_guess.h"

#include <algorithm>

namespace orvik::cli {
namespace {

constexpr int64_t kDay = 86400;
constexpr int32_t kWindowFirst = 9 * 3600 + 15 * 60;  // 09:15:00, seconds of the day
constexpr int32_t kWindowLast = kWindowFirst + 299;   // 09:19:59

// Rounds down where '/' rounds toward zero, so an instant before 1970 falls in the right day: -1
// over 86400 is -1, leaving second 86399 of that day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// -12600 seconds is 210 minutes, written "-03:30".
std::string Offset(int32_t seconds) {
  const char sign = seconds < 0 ? '-' : '+';
  const int32_t m = (seconds < 0 ? -seconds : seconds) / 60;
  std::string s(1, sign);
  s += static_cast<char>('0' + m / 600);
  s += static_cast<char>('0' + m / 60 % 10);
  s += ':';
  s += static_cast<char>('0' + m % 60 / 10);
  s += static_cast<char>('0' + m % 10);
  return s;
}

std::string HourMinute(int32_t hhmmss) {
  std::string s;
  for (int32_t v : {hhmmss / 10000, hhmmss / 100 % 100}) {
    if (!s.empty()) s += ':';
    s += static_cast<char>('0' + v / 10);
    s += static_cast<char>('0' + v % 10);
  }
  return s;
}

// Reorders *v, which must not be empty. An even count gives the upper of the two middle values.
int32_t Median(std::vector<int32_t>* v) {
  std::nth_element(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(v->size() / 2), v->end());
  return (*v)[v->size() / 2];
}

}  // namespace

bool GuessOpeningOffset(std::vector<int64_t>* instants, int32_t* offsetSeconds) {
  std::sort(instants->begin(), instants->end());
  int64_t best = 0;
  // The offsets zones use: whole hours, and the few of half and three
  // quarter hours, in minutes.
  std::vector<int32_t> offsets = {-570, -210, 210, 270, 330, 345, 390, 525, 570, 630, 765};
  for (int32_t hours = -12; hours <= 14; ++hours) offsets.push_back(hours * 60);
  std::sort(offsets.begin(), offsets.end());
  for (int32_t minutes : offsets) {
    const int32_t offset = minutes * 60;
    int64_t days = 0;
    int64_t lastDay = INT64_MIN;
    for (int64_t t : *instants) {
      // A bar at 03:45 UTC is second 13500 of its day; with +05:30 it becomes 13500 + 19800 =
      // 33300, which is kWindowFirst.
      const int64_t local = t + offset;
      const int64_t day = FloorDiv(local, kDay);
      // The instants are sorted, so the first one seen of a local day is its first bar and the
      // rest are passed over. Where days begin moves with the offset, hence the full pass for each
      // candidate.
      if (day == lastDay) continue;
      lastDay = day;
      const int64_t second = local - day * kDay;
      days += second >= kWindowFirst && second <= kWindowLast;
    }
    // Strictly more days are needed to win, so a tie stays with the westernmost offset, the list
    // being in ascending order.
    if (days > best) {
      best = days;
      *offsetSeconds = offset;
    }
  }
  return best > 0;
}

std::string EpochZoneAdvice(std::vector<int64_t>* instants) {
  int32_t offset = 0;
  if (GuessOpeningOffset(instants, &offset)) {
    const std::string zone = offset == 19800 ? "Asia/Kolkata" : Offset(offset);
    return "--tz " + zone + " puts the first bars of the days at 09:15, a guess from the data" +
           (offset == 19800 ? "; or --tz +05:30, --tz UTC" : "; or --tz UTC");
  }
  return "such as --tz Asia/Kolkata, a guess: the zone of 09:15 sessions; or --tz +05:30, "
         "--tz UTC";
}

std::string SessionClockNote(const std::vector<int32_t>& dates, const std::vector<int32_t>& times) {
  std::vector<int32_t> firsts, lasts;
  for (size_t i = 0; i < dates.size(); ++i) {
    // A day is a run of equal dates. A day of one bar gives its time to both lists.
    if (i == 0 || dates[i] != dates[i - 1]) firsts.push_back(times[i]);
    if (i + 1 == dates.size() || dates[i + 1] != dates[i]) lasts.push_back(times[i]);
  }
  if (firsts.empty()) return "";
  const int32_t first = Median(&firsts);
  const int32_t last = Median(&lasts);
  if (first >= 90000 && first <= 91959) return "";
  return "sessions run " + HourMinute(first) + "-" + HourMinute(last) +
         " on this clock, not from the opening window 09:15:00-09:19:59; is --tz right?";
}

}  // namespace orvik::cli
