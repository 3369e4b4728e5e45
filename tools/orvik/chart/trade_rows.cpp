/*
 * Turns the CSV text of a backtest's trades into rows for one symbol, in a single pass over the
 * lines. The header line settles where each wanted column lies, and later lines are read through
 * that map, so neither column order nor extra columns matter. The first bad line ends the read
 * with an exception, so the caller gets a wholly checked list or none at all.
 */
#include "tools/orvik/chart/trade_rows.h"

#include <stddef.h>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/reader/csv_text.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// The values index both kNames and the column map in ReadTradeRows, so a new field needs its name
// at the same position in kNames, ahead of kFieldCount.
enum Field {
  kSymbol,
  kSide,
  kDate,
  kEntryTime,
  kEntry,
  kStop,
  kTarget,
  kQuantity,
  kExitTime,
  kExit,
  kReason,
  kPnl,
  kR,
  kFieldCount
};
const char* const kNames[kFieldCount] = {"symbol", "side",   "date",     "entry_time", "entry",
                                         "stop",   "target", "quantity", "exit_time",  "exit",
                                         "reason", "pnl",    "r"};

// A line of 0 means the fault belongs to the file as a whole, and the message then names only the
// path.
[[noreturn]] void Fail(const std::string& path, int64_t line, const std::string& why) {
  std::string where = EscapeForMessage(path);
  if (line > 0) where += ", line " + std::to_string(line);
  throw CommandError(where + ": " + why);
}

// Removes the outer quotes only when both are there, so a bare field comes back as it stands. For
// example "a""b" gives a"b: the second quote of the pair is skipped by the extra step of k.
std::string Unquote(std::string_view field) {
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    std::string s;
    for (size_t k = 1; k + 1 < field.size(); ++k) {
      s += field[k];
      if (field[k] == '"' && field[k + 1] == '"') ++k;  // a doubled quote is one
    }
    return s;
  }
  return std::string(field);
}

}  // namespace

std::vector<BacktestRow> ReadTradeRows(const std::string& path, std::string_view text,
                                       const std::string& symbol) {
  std::vector<BacktestRow> rows;
  // Holds nothing until the header branch has filled it; the header flag sees to it that no row is
  // read before that.
  size_t column[kFieldCount];
  size_t fieldCount = 0;
  int64_t line = 0;
  bool header = true;
  size_t at = 0;
  std::vector<std::string_view> fields;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(at, end - at);
    // For a last line without a newline this lands one past the size, which also ends the loop.
    at = end + 1;
    // Counted before blank lines are skipped, so that messages give the line an editor would show.
    ++line;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty()) continue;
    const char* why = "";
    int32_t bad = 0;
    if (!SplitFields(l, ',', &fields, &why, &bad)) {
      Fail(path, line, "field " + std::to_string(bad) + ": " + why);
    }
    if (header) {
      for (size_t f = 0; f < kFieldCount; ++f) {
        // The field count serves as the mark for "not found", since no real index reaches it.
        column[f] = fields.size();
        for (size_t k = 0; k < fields.size(); ++k) {
          if (fields[k] == kNames[f]) column[f] = k;
        }
        if (column[f] == fields.size()) {
          Fail(path, line,
               std::string("the header has no column ") + kNames[f] +
                   " (the file should be what orvik backtest --format csv prints)");
        }
      }
      fieldCount = fields.size();
      header = false;
      continue;
    }
    // Every index in column is below the header's count, so this check is what keeps the lookups
    // in field() within the row.
    if (fields.size() != fieldCount) {
      Fail(path, line,
           std::to_string(fields.size()) + " fields where the header has " +
               std::to_string(fieldCount));
    }
    auto field = [&](Field f) { return Unquote(fields[column[f]]); };
    BacktestRow row;
    row.line = line;
    const std::string side = field(kSide);
    if (side != "BUY" && side != "SELL")
      Fail(path, line, "side " + Quote(side) + " is not BUY or SELL");
    row.buy = side == "BUY";
    if (!ParseDate(field(kDate), &row.date, &why)) {
      Fail(path, line, "date " + Quote(field(kDate)) + " " + why);
    }
    for (const auto& [f, time] :
         {std::pair{kEntryTime, &row.entryTime}, std::pair{kExitTime, &row.exitTime}}) {
      if (!ParseTime(field(f), time, &why)) {
        Fail(path, line, std::string(kNames[f]) + " " + Quote(field(f)) + " " + why);
      }
    }
    const std::pair<Field, std::string*> kNumbers[] = {{kEntry, &row.texts.entry},
                                                       {kStop, &row.texts.stop},
                                                       {kTarget, &row.texts.target},
                                                       {kQuantity, &row.texts.quantity},
                                                       {kExit, &row.texts.exit},
                                                       {kPnl, &row.texts.pnl},
                                                       {kR, &row.texts.r}};
    for (const auto& [f, number] : kNumbers) {
      *number = field(f);
      // The parsed value is dropped: parsing only proves the text is a number, and the row keeps
      // the text.
      float v = 0;
      if (f == kTarget && number->empty()) continue;  // a trade without a target
      if (!ParseFloat(*number, &v)) {
        Fail(path, line, std::string(kNames[f]) + " " + Quote(*number) + " is not a number");
      }
    }
    row.texts.reason = field(kReason);
    if (field(kSymbol) == symbol) rows.push_back(std::move(row));
  }
  if (header)
    Fail(path, 0, "the file is empty (it should be what orvik backtest --format csv prints)");
  if (rows.empty()) Fail(path, 0, "no trade row is of the symbol " + Quote(symbol));
  return rows;
}

}  // namespace orvik::cli
