/*
 * Turns the lines of a bar file into one or more series of bars in a single pass. Pass hands the
 * first line to Header, which settles the delimiter and the columns, and later ones to Row, which
 * checks the fields, reads the stamp and five numbers and adds a bar to the series of its symbol.
 * Finish then chooses among the series and hands them out. A fault goes through Fail, which fills
 * the shared error and returns false to stop the reading. When a row shows that the file must be
 * read differently, *again is set instead, and the caller starts over with a new reader that knows
 * more.
 */
#include "tools/orvik/reader/bar_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/reader/csv_text.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/reader/row_stamp.h"
#include "tools/orvik/reader/short_decimal.h"
#include "tools/orvik/reader/zone_guess.h"

namespace orvik::cli {
namespace {

// A 32-bit runner holds about two gigabytes (four when large-address aware);
// the bars take 36 bytes each and the functions' results more, so files
// beyond this are refused up front.
constexpr int64_t kMost32BitBars = 20000000;

// The instants an epoch refusal's zone guess looks at: a year of minute bars.
constexpr size_t kMostGuessInstants = 200000;

// Whether text is a number whose thousands are set off by commas (77,490 or
// 1,234,567.25): groups of three digits after the first group of one to
// three.
bool HasThousandsCommas(std::string_view text) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  // Anything but digits after the point, a comma or a second point included, rules the number out.
  if (point != std::string_view::npos &&
      text.substr(point + 1).find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  size_t group = 0;
  bool comma = false;
  for (size_t k = 0; k < whole.size(); ++k) {
    if (whole[k] == ',') {
      // The first group may have one to three digits and later ones exactly three: 1,234,567
      // passes, while 1234,567 fails at its comma with a group of four.
      if (group == 0 || group > 3 || (comma && group != 3)) return false;
      comma = true;
      group = 0;
    } else if (whole[k] >= '0' && whole[k] <= '9') {
      ++group;
    } else {
      return false;
    }
  }
  // The last group has no comma after it to check it, so it is checked here; 77,49 ends with a
  // group of two and fails.
  return comma && group == 3;
}

// The same letters, whatever their case (ASCII).
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

// The date part of a stamp field.
std::string_view FirstWord(std::string_view f) {
  const size_t gap = f.find_first_of(" T");
  return gap == std::string_view::npos ? f : f.substr(0, gap);
}

// The decimal digits of a field.
size_t DigitsOf(std::string_view f) {
  return static_cast<size_t>(
      std::count_if(f.begin(), f.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

}  // namespace

BarReader::BarReader(const ReadOptions& options, const ReadSetup& setup,
                     const std::string& fileName, CsvError* error)
    : options_(options), setup_(setup), zone_(setup.zone), error_(error) {
  error_->file = fileName;
  // A null format means that no --date-format was given; Row tests for it before it tries its
  // short way or looks for slash dates.
  reading_.format = setup.format.pattern.empty() ? nullptr : &setup_.format;
  // With no thousands mark and '.' as the decimal mark a field can be parsed where it stands,
  // without the copy that Number makes.
  plainNumbers_ = setup.thousands == 0 && setup.decimal == '.';
}

// Column names, counts and series pile up in the reader and are not reset here, so another pass
// takes a new reader. False with *again set is no refusal: the error is then left unfilled.
bool BarReader::Pass(const LineSource& source, int64_t lineCount, bool* again) {
  *again = false;
  std::string why;
  const bool read = source.ForEach(
      [&](std::string_view line, int64_t number, bool unterminated) {
        if (!headerDone_) return Header(line, number, unterminated, lineCount, again);
        return Row(line, number, unterminated, again);
      },
      &why);
  if (!read) return Fail(0, 0, why);
  // Rows read while collecting report no fault, so the refusal is made here, with the line and
  // column of the first stamp that lacked a zone and advice drawn from all the instants gathered.
  if (collecting_) {
    return Fail(epochLine_, stampFault_.column,
                stampFault_.message + " (" + EpochZoneAdvice(&instants_) + ")");
  }
  if (failed_ || *again) return false;
  if (!headerDone_) return Fail(0, 0, "the file is empty");
  return true;
}

// Call this only after Pass has returned true. The choice of series comes before *out is touched,
// so a refusal leaves *out as it was.
bool BarReader::Finish(std::vector<BarFile>* out) {
  if (!options_.symbol.empty() && series_.empty()) {
    return Fail(0, 0,
                "no bar of the symbol " + Quote(options_.symbol) + " (the file holds " +
                    SymbolList() + ")");
  }
  if (!options_.symbol.empty() && series_.size() > 1) {
    // Every series is the symbol's in some case; the exact one wins, else
    // one that differs in case only must be the one.
    auto exact = std::find_if(series_.begin(), series_.end(), [this](const SeriesBuilder& s) {
      return s.symbol() == options_.symbol;
    });
    if (exact == series_.end()) {
      std::string list;
      for (const SeriesBuilder& s : series_) list += (list.empty() ? "" : ", ") + s.symbol();
      return Fail(0, 0,
                  "--symbol " + Quote(options_.symbol) + " matches " +
                      std::to_string(series_.size()) + " symbols when case is ignored (" + list +
                      "); give one of them exactly");
    }
    // Row let in any spelling of the symbol that differs in case only. With "abc" and "ABC" in the
    // file, --symbol ABC keeps the second alone, and the bars of the two are not merged.
    std::vector<SeriesBuilder> kept;
    kept.push_back(std::move(*exact));
    series_ = std::move(kept);
  }
  // Bars are counted over all series, so a file whose only row was left out as cut is refused like
  // one with no rows.
  size_t bars = 0;
  for (const SeriesBuilder& s : series_) bars += s.size();
  if (bars == 0) return Fail(0, 0, "the file has a header but no bars");
  if (series_.size() > 1 && !options_.allSymbols) {
    return Fail(0, 0,
                "the file holds bars of " + std::to_string(series_.size()) + " symbols (" +
                    SymbolList() + "); choose one with --symbol NAME");
  }
  out->clear();
  for (SeriesBuilder& s : series_) {
    out->push_back(s.Finish(EscapeForMessage(error_->file)));
    // These notes concern the file and not one symbol, so each series gets its own copy.
    for (std::string& note : notes_) out->back().notes.push_back(note);
  }
  return true;
}

// Returning false lets callers write "return Fail(...)". The column is 1-based, hence the step
// back by one into names_; 0 or a column past the header leaves the name empty.
bool BarReader::Fail(int64_t line, int32_t column, std::string message) {
  failed_ = true;
  error_->line = line;
  error_->column = column;
  error_->columnName = column > 0 && static_cast<size_t>(column) <= names_.size()
                           ? names_[static_cast<size_t>(column - 1)]
                           : std::string();
  error_->message = std::move(message);
  return false;
}

std::string BarReader::SymbolList() const {
  std::string s;
  // At most ten symbols are spelled out, to keep the message short: with 12 of them the list ends
  // in "and 2 more".
  const size_t shown = std::min<size_t>(allSymbols_.size(), 10);
  for (size_t k = 0; k < shown; ++k) s += (k ? ", " : "") + allSymbols_[k];
  if (allSymbols_.size() > shown) {
    s += " and " + std::to_string(allSymbols_.size() - shown) + " more";
  }
  return s.empty() ? "no symbols" : s;
}

bool BarReader::Header(std::string_view line, int64_t number, bool unterminated, int64_t lineCount,
                       bool* again) {
  // Set before any check, so that later lines go to Row; still false after the pass, it tells Pass
  // that the file had no line.
  headerDone_ = true;
  delimiter_ = PickDelimiter(line, setup_.decimal);
  if (delimiter_ == 0) {
    return Fail(number, 0,
                options_.header.empty()
                    ? "the header row has no comma, semicolon or tab between column names"
                    : "the first row has no comma, semicolon or tab between fields");
  }
  const char* splitWhy = nullptr;
  int32_t column = 0;
  if (options_.header.empty()) {
    if (!SplitFields(line, delimiter_, &fields_, &splitWhy, &column)) {
      return Fail(number, column, splitWhy);
    }
    for (std::string_view f : fields_) names_.push_back(NormalizeColumnName(f));
  } else {
    for (const std::string& n : options_.header) names_.push_back(NormalizeColumnName(n));
  }
  std::string why;
  if (!MapColumns(names_, options_.columns, &map_, &column, &why)) {
    return Fail(options_.header.empty() ? number : 0, column, why);
  }
  stampColumn_ = map_.oneStampColumn ? map_.columnOf[kDateTime] : map_.columnOf[kDate];
  if (!options_.symbol.empty() && map_.columnOf[kSymbol] < 0) {
    return Fail(0, 0,
                "--symbol " + Quote(options_.symbol) + ": the file has no symbol or ticker column");
  }
  // lineCount is one more than the lines; the header row holds no bar.
  const int64_t mostBars = lineCount - (options_.header.empty() ? 2 : 1);
  if (sizeof(void*) == 4 && mostBars > kMost32BitBars) {
    return Fail(0, 0,
                "the file has " + std::to_string(mostBars) +
                    " rows of bars, more than the 32-bit Windows runner can hold (" +
                    std::to_string(kMost32BitBars) +
                    "); read it with the Linux runner or split it");
  }
  // Room is set aside only when one series is expected to take the rows. With several symbols the
  // share of each is unknown, and 0 leaves the series to grow as they fill.
  reserve_ =
      map_.columnOf[kSymbol] < 0 || !options_.symbol.empty() ? static_cast<size_t>(lineCount) : 0;
  // With --header the line just used to find the delimiter is itself the first bar, so it goes on
  // to Row.
  return options_.header.empty() ? true : Row(line, number, unterminated, again);
}

// Rows of one symbol often follow each other, so the last series is tried before the map. The
// pointer leads into series_ and may dangle once another series is added, so it is good for the
// current row only.
SeriesBuilder* BarReader::SeriesOf(std::string_view symbol) {
  if (!series_.empty() && (map_.columnOf[kSymbol] < 0 || symbol == series_[lastSeries_].symbol())) {
    return &series_[lastSeries_];
  }
  auto it = index_.find(std::string(symbol));
  if (it == index_.end()) {
    it = index_.emplace(std::string(symbol), series_.size()).first;
    // The lent storage goes to the first series made; spare_ is then set to an empty BarFile, so
    // that later series do not start from a moved-from one.
    series_.emplace_back(std::string(symbol), options_.lenient, std::move(spare_));
    spare_ = BarFile();
    if (reserve_ > 0) series_.back().Reserve(reserve_);
    // Only the first series gets the reserve. Under --symbol a second one can only be another
    // spelling, and reserving the whole file again would double the memory.
    reserve_ = 0;
  }
  lastSeries_ = it->second;
  return &series_[lastSeries_];
}

// Rewrites the field into the form ParseFloat takes. With '.' for thousands and ',' as decimal
// mark, "1.234,5" becomes "1234.5". More than 64 characters after dropping thousands marks is
// refused as no number.
bool BarReader::Number(std::string_view f, float* x) {
  char buffer[64];
  if (!plainNumbers_) {
    size_t n = 0;
    for (char c : f) {
      if (c == setup_.thousands) continue;
      if (n == sizeof(buffer)) return false;
      // Where '.' is not the decimal mark it becomes ',', so that it cannot be taken for one: with
      // a decimal comma "1.5" turns into "1,5" and not into one and a half.
      buffer[n++] = c == setup_.decimal ? '.' : c == '.' ? ',' : c;
    }
    f = std::string_view(buffer, n);
  }
  if (ParseFloat(f, x)) return true;  // NaN in any case included
  // An empty field is a missing value and becomes NaN; other text that does not parse is a fault.
  if (!f.empty()) return false;
  *x = std::numeric_limits<float>::quiet_NaN();
  return true;
}

// Callers pass unterminated as true only when a cut could explain the fault. Under --lenient that
// row is then noted and skipped, and true is returned so that the pass can still succeed.
bool BarReader::RowFault(int64_t number, int32_t column, std::string message, bool unterminated) {
  if (!unterminated) return Fail(number, column, std::move(message));
  if (options_.lenient) {
    notes_.push_back(EscapeForMessage(error_->file) + ": line " + std::to_string(number) +
                     ", the last, is cut short and left out");
    return true;
  }
  return Fail(number, column,
              message +
                  "; the file ends in the middle of this row (--lenient leaves a cut "
                  "last row out)");
}

// Rows that do not split, or whose stamp is no epoch time, are passed over in silence: the file is
// already refused, and the instants serve only the advice. The reason goes into a local, which
// keeps the first fault in stampFault_ for Pass.
void BarReader::CollectInstant(std::string_view line) {
  const char* why = nullptr;
  int32_t column = 0;
  if (instants_.size() >= kMostGuessInstants ||
      !SplitFields(line, delimiter_, &fields_, &why, &column) ||
      fields_.size() <= static_cast<size_t>(stampColumn_)) {
    return;
  }
  Stamp stamp;
  if (ReadStamp(fields_[static_cast<size_t>(stampColumn_)], reading_, &stamp, &why) &&
      stamp.isEpoch) {
    instants_.push_back(stamp.epochSeconds);
  }
}

bool BarReader::Row(std::string_view line, int64_t number, bool unterminated, bool* again) {
  if (collecting_) {
    CollectInstant(line);
    return true;
  }
  const char* why = nullptr;
  int32_t column = 0;
  if (!SplitFields(line, delimiter_, &fields_, &why, &column)) {
    return RowFault(number, column, why, unterminated);
  }
  // With three names, "a,b,c," splits into four fields, the last one empty.
  const bool endsInDelimiter = fields_.size() == names_.size() + 1 && fields_.back().empty();
  if (trailing_ == Trailing::kUndecided) {
    // The first data row settles the habit for the whole pass.
    trailing_ = endsInDelimiter ? Trailing::kEveryRow : Trailing::kNone;
  }
  if (trailing_ == Trailing::kEveryRow) {
    if (endsInDelimiter) {
      // The empty extra field is dropped, so that the count below compares like with like.
      fields_.pop_back();
    } else if (unterminated && fields_.size() <= names_.size()) {
      // A last row without a line end may simply have lost its final delimiter, so this is treated
      // as a cut and does not start another pass.
      return RowFault(number, 0,
                      std::to_string(fields_.size()) + " fields where the rows before it have " +
                          std::to_string(names_.size()) + " and a delimiter after the last",
                      true);
    } else {
      // Only some rows end in a delimiter: read anew, as rows that all
      // stand as they are written.
      *again = true;
      return false;
    }
  }
  if (fields_.size() != names_.size()) {
    // A cut can only take fields away, so a last row with too many fields is a plain fault, even
    // under --lenient.
    return RowFault(number, 0,
                    std::to_string(fields_.size()) + " fields where the header has " +
                        std::to_string(names_.size()),
                    unterminated && fields_.size() < names_.size());
  }
  // A cut inside the last field leaves the field count whole; it shows as a
  // last field shorter than every earlier one of its column.
  const size_t lastDigits = DigitsOf(fields_.back());
  // One digit fewer is let through, since values vary. If earlier rows have at least five digits,
  // a last field of four passes and one of three is taken as cut. The first row has nothing to be
  // compared with.
  if (unterminated && dataRows_ > 0 && lastDigits + 2 <= fewestLastDigits_) {
    return RowFault(number, static_cast<int32_t>(fields_.size()),
                    Quote(fields_.back()) + " has " + std::to_string(lastDigits) +
                        (lastDigits == 1 ? " digit" : " digits") +
                        " where every row before it has at least " +
                        std::to_string(fewestLastDigits_),
                    true);
  }
  fewestLastDigits_ = std::min(fewestLastDigits_, lastDigits);
  ++dataRows_;
  std::string_view symbol;
  if (map_.columnOf[kSymbol] >= 0) {
    symbol = fields_[static_cast<size_t>(map_.columnOf[kSymbol])];
    // The symbol of --symbol in any case: Finish keeps the exact one.
    if (!options_.symbol.empty() && symbol != options_.symbol &&
        !SameLetters(symbol, options_.symbol)) {
      NoteSymbol(symbol);
      NoteNoLineEnd(number, unterminated);
      return true;
    }
  }
  const std::string_view stampField = fields_[static_cast<size_t>(stampColumn_)];
  if (!surveyed_) {
    // The first bar tells whether the dates need their order learnt first.
    surveyed_ = true;
    // A date such as 03/04/2024 does not tell whether day or month comes first. The pass stops
    // here, and the caller surveys the whole file for the order before it reads again.
    if (reading_.format == nullptr && IsSlashYearLast(FirstWord(stampField))) {
      wantsSlashOrder_ = true;
      *again = true;
      return false;
    }
  }
  int32_t date = 0, time = 0;
  const char* ignored = nullptr;
  // The canonical date and time columns take the short way.
  const bool canonical =
      !map_.oneStampColumn && reading_.format == nullptr &&
      ParseDate(stampField, &date, &ignored) &&
      ParseTime(fields_[static_cast<size_t>(map_.columnOf[kTime])], &time, &ignored);
  // A failed short way is no fault yet: ReadRowStamp reads the stamp afresh, and only its verdict
  // counts.
  if (!canonical && !ReadRowStamp(fields_, map_, reading_, zone_, &date, &time, &stampFault_)) {
    if (stampFault_.needsZone) {
      // The rest of the file is read for its instants only; Pass refuses it.
      collecting_ = true;
      epochLine_ = number;
      CollectInstant(line);
      return true;
    }
    // Only a stamp that cannot be read may be the work of a cut, so only that fault can be left
    // out by --lenient; others refuse the file.
    return stampFault_.unreadable
               ? RowFault(number, stampFault_.column, stampFault_.message, unterminated)
               : Fail(number, stampFault_.column, stampFault_.message);
  }
  float v[5];
  // The five price and volume fields are numbered in a row, so f - kOpen gives the places 0 to 4
  // that Add gets in v.
  for (int f = kOpen; f <= kVolume; ++f) {
    const int32_t c = map_.columnOf[f];
    const std::string_view text = fields_[static_cast<size_t>(c)];
    float x = 0.0f;
    // The quicker parser is tried first, then the general one. Number comes last and also turns an
    // empty field into NaN.
    if (!(plainNumbers_ && (ParseShortDecimal(text, &x) || ParseFloat(text, &x))) &&
        !Number(text, &x)) {
      const bool grouped =
          setup_.thousands == 0 && setup_.decimal == '.' && HasThousandsCommas(text);
      return RowFault(
          number, c + 1,
          Quote(text) + " is not a number" +
              (grouped ? " (commas between its thousands? say so with --thousands ,)" : ""),
          unterminated);
    }
    // NaN stands for a missing value and is kept, while an infinity is refused.
    if (!std::isfinite(x)) {
      if (std::isinf(x)) {
        return RowFault(number, c + 1, Quote(text) + " is not a finite number", unterminated);
      }
      x = std::numeric_limits<float>::quiet_NaN();  // one NaN, whatever the text's sign
    }
    v[f - kOpen] = x;
  }
  if (map_.columnOf[kSymbol] >= 0) NoteSymbol(symbol);
  // A file without a symbol column has one series, found without the call.
  SeriesBuilder* series =
      map_.columnOf[kSymbol] < 0 && !series_.empty() ? &series_.front() : SeriesOf(symbol);
  if (series->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return Fail(number, 0, "more bars than a series can hold (2147483647)");
  }
  // The series judges whether the bar fits after those before it and gives the reason in
  // orderWhy_. With separate columns the fault is put on the time, otherwise on the single stamp
  // column.
  if (!series->Add(date, time, v, number, &orderWhy_)) {
    return Fail(number,
                stampColumn_ == map_.columnOf[kDate] ? map_.columnOf[kTime] + 1 : stampColumn_ + 1,
                orderWhy_);
  }
  NoteNoLineEnd(number, unterminated);
  return true;
}

// Used for a row that was read without complaint or skipped for its symbol: a cut that leaves a
// believable value cannot be detected, so it is only mentioned.
void BarReader::NoteNoLineEnd(int64_t number, bool unterminated) {
  if (!unterminated) return;
  notes_.push_back(EscapeForMessage(error_->file) + ": line " + std::to_string(number) +
                   ", the last, has no line end; it is read, but it may have been cut short");
}

void BarReader::NoteSymbol(std::string_view symbol) {
  if (map_.columnOf[kSymbol] < 0) return;
  // A run of rows with one symbol stops here, without building a string for the lookup. Beyond
  // that, seenSymbols_ keeps repeats out, while allSymbols_ holds the order of first appearance.
  if (!allSymbols_.empty() && allSymbols_.back() == symbol) return;
  if (seenSymbols_.emplace(std::string(symbol), 0).second) allSymbols_.emplace_back(symbol);
}

}  // namespace orvik::cli
