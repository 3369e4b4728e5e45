/*
 * Resolves header names to column numbers in steps whose order matters: --columns pairs first,
 * aliases for the columns left over, then the choice between one stamp column and two, and last
 * the check for missing fields. MapColumns compares names exactly, so its names must already have
 * passed through NormalizeColumnName; the header side of a pair is normalized as it is read.
 * CheckColumnPairs uses the same pair parser but needs no header, so it can judge the form of the
 * pairs on its own.
 */
#include "tools/orvik/reader/column_map.h"

#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/reader/csv_text.h"

namespace orvik::cli {
namespace {

// Indexed by Field, so the order must follow the enum. A field added there needs its name here, or
// its entry is a null pointer that FieldOfName would compare with.
const char* const kFieldNames[kFieldCount] = {"date", "time",  "datetime", "open",  "high",
                                              "low",  "close", "volume",   "symbol"};

struct Alias {
  const char* name;
  Field field;
};

// Matched against normalized names, so entries must be lower case and without surrounding blanks
// or brackets. No name may stand for two fields, since one column would then be mapped to both.
const Alias kAliases[] = {
    {"date", kDate},
    {"day", kDate},
    {"dtyyyymmdd", kDate},
    {"time", kTime},
    {"tmhhmmss", kTime},
    {"datetime", kDateTime},
    {"timestamp", kDateTime},
    {"date/time", kDateTime},
    {"date_time", kDateTime},
    {"dt", kDateTime},
    {"open", kOpen},
    {"high", kHigh},
    {"low", kLow},
    {"close", kClose},
    {"volume", kVolume},
    {"vol", kVolume},
    {"symbol", kSymbol},
    {"ticker", kSymbol},
};

// Knows the nine field names but not the aliases: a pair must say volume=..., as vol=... is
// refused.
bool FieldOfName(std::string_view name, Field* f) {
  for (int k = 0; k < kFieldCount; ++k) {
    if (name == kFieldNames[k]) {
      *f = static_cast<Field>(k);
      return true;
    }
  }
  return false;
}

// The field and the normalized header of a --columns pair; false with the
// reason in *why when it is not FIELD=HEADER.
bool ReadColumnPair(const std::string& pair, Field* f, std::string* header, std::string* why) {
  // The first '=' splits the pair, so the header name may itself contain one. "Volume = <VOL>"
  // gives kVolume and "vol".
  const size_t eq = pair.find('=');
  if (eq == std::string::npos || !FieldOfName(NormalizeColumnName(pair.substr(0, eq)), f)) {
    *why = "--columns \"" + pair +
           "\" is not FIELD=HEADER with FIELD one of date, time, datetime, open, high, low, "
           "close, volume, symbol";
    return false;
  }
  *header = NormalizeColumnName(pair.substr(eq + 1));
  return true;
}

}  // namespace

const char* FieldName(Field f) { return kFieldNames[f]; }

std::string NormalizeColumnName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  // Blanks go before the brackets do, so those inside the brackets stay: "< close >" becomes "
  // close " and matches no alias.
  if (name.size() >= 2 && name.front() == '<' && name.back() == '>') {
    name = name.substr(1, name.size() - 2);
  }
  std::string s;
  for (char c : name) s += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

bool CheckColumnPairs(const std::vector<std::string>& columns, std::string* why) {
  Field f = kDate;
  std::string header;
  for (const std::string& pair : columns) {
    if (!ReadColumnPair(pair, &f, &header, why)) return false;
  }
  return true;
}

bool MapColumns(const std::vector<std::string>& names, const std::vector<std::string>& columns,
                ColumnMap* map, int32_t* column, std::string* why) {
  *column = 0;
  for (int32_t& c : map->columnOf) c = -1;
  std::vector<bool> taken(names.size(), false);
  for (const std::string& pair : columns) {
    Field f = kDate;
    std::string header;
    if (!ReadColumnPair(pair, &f, &header, why)) return false;
    size_t k = 0;
    while (k < names.size() && names[k] != header) ++k;
    if (k == names.size()) {
      *why = "--columns \"" + pair + "\": the header has no column " + Quote(header);
      return false;
    }
    map->columnOf[f] = static_cast<int32_t>(k);
    // Keeps the alias pass off this column: after volume=ticker, the column "ticker" is not also
    // read as the symbol.
    taken[k] = true;
  }
  for (size_t k = 0; k < names.size(); ++k) {
    if (taken[k]) continue;
    for (const Alias& a : kAliases) {
      if (names[k] != a.name) continue;
      int32_t& c = map->columnOf[a.field];
      // A field found by alias twice is ambiguous, while one set by a pair simply keeps its
      // column. In "date,close,close" the third column finds close already at index 1 and is
      // refused as column 3; with close=close the pair takes index 1 and the third column is
      // ignored.
      if (c >= 0 && !taken[static_cast<size_t>(c)]) {
        *column = static_cast<int32_t>(k + 1);
        *why = "the columns " + Quote(names[static_cast<size_t>(c)]) + " (column " +
               std::to_string(c + 1) + ") and " + Quote(names[k]) + " both give the " +
               FieldName(a.field) + "; name the one to read with --columns " + FieldName(a.field) +
               "=HEADER";
        return false;
      }
      if (c < 0) c = static_cast<int32_t>(k);
    }
  }
  int32_t* of = map->columnOf;
  // A date column with no time column holds the date and the time.
  map->oneStampColumn = of[kTime] < 0 && (of[kDateTime] >= 0 || of[kDate] >= 0);
  // From here a lone date column is known as kDateTime, so code that reads stamps has one place to
  // look. If both a datetime and a date column exist without a time column, datetime is used.
  if (map->oneStampColumn && of[kDateTime] < 0) {
    of[kDateTime] = of[kDate];
    of[kDate] = -1;
  }
  std::string missing;
  // A time column rules out the single stamp, so a header with timestamp and time but no date is
  // refused for the missing date.
  if (!map->oneStampColumn) {
    if (of[kDate] < 0 && of[kTime] < 0) {
      missing = "date and time (or one datetime column)";
    } else if (of[kDate] < 0) {
      missing = "date";
    }
  }
  // Relies on kOpen to kVolume being consecutive in the enum. kSymbol lies beyond them and may be
  // absent.
  for (int f = kOpen; f <= kVolume; ++f) {
    if (of[f] >= 0) continue;
    if (!missing.empty()) missing += ", ";
    missing += kFieldNames[f];
  }
  if (!missing.empty()) {
    // The header is quoted up to about kMessageQuoteChars: a file whose
    // line ends are not found has its whole text in its "header".
    std::string have;
    size_t shown = 0;
    // The first name is shown whatever its length. The length is tested before a name is added, so
    // the list overruns the limit by one name at most, and Quote cuts each name short.
    while (shown < names.size() && (shown == 0 || have.size() < kMessageQuoteChars)) {
      have += (shown == 0 ? "" : ", ") + Quote(names[shown]);
      ++shown;
    }
    if (shown < names.size()) {
      have += " and " + std::to_string(names.size() - shown) + " more field" +
              (names.size() - shown == 1 ? "" : "s");
    }
    *why = "missing column " + missing + " (the header has " + have +
           "; --columns FIELD=HEADER names others)";
    return false;
  }
  return true;
}

}  // namespace orvik::cli
