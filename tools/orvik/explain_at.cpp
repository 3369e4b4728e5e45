/*
 * Finds the bar that an --at text means. ParseAt turns the text into a time and zero, one or two
 * candidate dates, and FindAtBar then lets the bars settle what the text left open. Text that
 * cannot be read, or that matches two bars, ends in UsageError through Refuse; a readable time
 * without a bar ends in CommandError naming its neighbours.
 */
#include "tools/orvik/explain_at.h"

#include "tools/orvik/explain/explain_report.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/reader/date_format.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/reader/timestamp.h"
#include "tools/orvik/suggest.h"

namespace orvik::cli {
namespace {

[[noreturn]] void Refuse(const std::string& text, const std::string& why) {
  throw UsageError("--at \"" + text + "\" " + why);
}

// The first index whose bar is not before date and time.
size_t LowerBound(const BarFile& bars, int32_t date, int32_t time) {
  // Relies on bars in ascending order of date and time, and returns bars.size() when all of them
  // are earlier. HasBar must check the result, since the bar found may be a later one.
  size_t i = 0;
  while (i < bars.size() &&
         (bars.date[i] < date || (bars.date[i] == date && bars.time[i] < time))) {
    ++i;
  }
  return i;
}

bool HasBar(const BarFile& bars, size_t i, int32_t date, int32_t time) {
  return i < bars.size() && bars.date[i] == date && bars.time[i] == time;
}

}  // namespace

AtStamp ParseAt(const std::string& text, const std::string& dateFormat) {
  AtStamp at;
  at.text = text;
  int32_t date = 0;
  const char* why = "";
  // Text that ParseDateTime accepts is settled here, before dateFormat is consulted.
  if (ParseDateTime(text, &date, &at.hhmmss, &why)) {
    at.dates.push_back(date);
    return at;
  }
  const std::string_view trimmed = Trimmed(text);
  const size_t gap = trimmed.find_last_of(" \t");
  if (gap == std::string_view::npos) {
    const char* timeWhy = "";
    // A time alone leaves dates empty, which FindAtBar takes as the date of the last bar.
    if (ParseTime(trimmed, &at.hhmmss, &timeWhy)) return at;
    Refuse(text, trimmed.find(':') != std::string_view::npos
                     ? timeWhy
                     : "is not a time HH:MM[:SS] nor a date and a time separated by a space");
  }
  if (!ParseTime(trimmed.substr(gap + 1), &at.hhmmss, &why)) Refuse(text, why);
  const std::string_view datePart = Trimmed(trimmed.substr(0, gap));

  std::string formatWhy;
  if (!dateFormat.empty() && CheckDateFormat(dateFormat, &formatWhy)) {
    if (!ReadDateByFormat(datePart, dateFormat, &date, &why)) {
      Refuse(text, std::string(why) + " (--date-format " + dateFormat + ")");
    }
    at.dates.push_back(date);
    return at;
  }
  // Without a pattern, a slash date that reads both ways is taken both
  // ways; the bars decide.
  DateReading reading;
  std::vector<SlashOrder> orders = {SlashOrder::kUndecided};
  if (IsSlashYearLast(datePart)) {
    orders = {SlashOrderOf(datePart)};
    if (orders[0] == SlashOrder::kUndecided) {
      // 03/04/2026 yields 3 April and 4 March, day first.
      orders = {SlashOrder::kDayFirst, SlashOrder::kMonthFirst};
    }
  }
  for (SlashOrder order : orders) {
    reading.slashOrder = order;
    // 05/05/2026 reads the same both ways and is kept once; otherwise FindAtBar would find one bar
    // twice and call it ambiguous.
    if (ReadDate(datePart, reading, &date, &why) &&
        (at.dates.empty() || at.dates.front() != date)) {
      at.dates.push_back(date);
    }
  }
  if (at.dates.empty()) Refuse(text, why);
  return at;
}

size_t FindAtBar(const AtStamp& at, const BarFile& bars, const std::string& file) {
  std::vector<int32_t> dates = at.dates;
  // Needs at least one bar when the stamp has no date.
  if (dates.empty()) dates.push_back(bars.date.back());
  std::vector<size_t> found;
  for (int32_t date : dates) {
    const size_t i = LowerBound(bars, date, at.hhmmss);
    if (HasBar(bars, i, date, at.hhmmss)) found.push_back(i);
  }
  // Two readings are no problem as long as only one of them has a bar.
  if (found.size() == 1) return found.front();
  if (found.size() > 1) {
    Refuse(at.text, "can be read as D/M/YYYY and as M/D/YYYY, and " + file +
                        " has a bar at both (" + BarStamp(bars, found[0]) + ", " +
                        BarStamp(bars, found[1]) +
                        "); write the date as YYYY-MM-DD, or say which with --date-format "
                        "%d/%m/%Y or --date-format %m/%d/%Y");
  }
  std::string message = file + " has no bar at ";
  for (size_t k = 0; k < dates.size(); ++k) {
    message += (k > 0 ? " or at " : "") + FormatDate(dates[k]) + " " + FormatTime(at.hhmmss);
  }
  // The bars on either side of the first reading.
  const size_t i = LowerBound(bars, dates.front(), at.hhmmss);
  if (i > 0) message += "; the bar before is at " + BarStamp(bars, i - 1);
  if (i < bars.size())
    message += (i > 0 ? ", the bar after at " : "; the first bar is at ") + BarStamp(bars, i);
  throw CommandError(message);
}

}  // namespace orvik::cli
