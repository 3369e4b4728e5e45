// The bar-file reader: the header, then each row's stamp and numbers into
// the series of its symbol.
#include "tools/orvik/bar_csv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "tools/orvik/clock_zone.h"
#include "tools/orvik/column_map.h"
#include "tools/orvik/csv_text.h"
#include "tools/orvik/date_time.h"
#include "tools/orvik/line_source.h"
#include "tools/orvik/number_format.h"
#include "tools/orvik/series_builder.h"
#include "tools/orvik/timestamp.h"

namespace orvik::cli {
namespace {

// A 32-bit runner holds about two gigabytes; the bars take 36 bytes each
// and the functions' results more, so files beyond this are refused up front.
constexpr int64_t kMost32BitBars = 20000000;

// The options checked once per file.
struct Setup {
  ClockZone zone;
  DateFormat format;
  // Zero means no thousands mark was given. Number then finds nothing to drop, and with the
  // default decimal mark the numbers go straight to ParseFloat.
  char thousands = 0;
  char decimal = '.';
};

// Turns the text options into checked values before a line of the file is read, so a bad option is
// reported without a line number. On false *why holds the reason and *s may be half filled.
bool MakeSetup(const ReadOptions& o, Setup* s, std::string* why) {
  if (!ClockZone::Make(o.tz, &s->zone, why)) return false;
  if (!o.dateFormat.empty()) {
    if (!CheckDateFormat(o.dateFormat, why)) return false;
    s->format.pattern = o.dateFormat;
  }
  // An empty option leaves the default in *c. Digits and signs are refused because Number drops or
  // replaces the character wherever it stands, which would turn one number into another.
  auto oneChar = [why](const std::string& v, const char* option, char* c) {
    if (v.empty()) return true;
    if (v.size() != 1 || (v[0] >= '0' && v[0] <= '9') || v[0] == '-' || v[0] == '+') {
      *why = std::string(option) + " \"" + v + "\" must be one character that is not a digit";
      return false;
    }
    *c = v[0];
    return true;
  };
  if (!oneChar(o.thousands, "--thousands", &s->thousands) ||
      !oneChar(o.decimal, "--decimal", &s->decimal)) {
    return false;
  }
  // Number tests for the thousands mark first, so a shared character would be dropped and "1,5"
  // would read as 15. The default point counts too: a thousands mark of "." needs another decimal
  // mark beside it.
  if (s->thousands != 0 && s->thousands == s->decimal) {
    *why = "--thousands and --decimal name the same character";
    return false;
  }
  return true;
}

// Chooses the delimiter from the first line alone. Under a decimal comma the commas are blanked in
// a copy, so "1,5;2,5" is judged as "1 5;2 5" and the semicolon wins.
char PickDelimiter(std::string_view firstLine, char decimal) {
  if (decimal == ',') {
    // A decimal comma is never the delimiter.
    std::string without(firstLine);
    for (char& c : without) c = c == ',' ? ' ' : c;
    return DetectDelimiter(without);
  }
  return DetectDelimiter(firstLine);
}

// Holds the state of one pass: Header runs on the first line, Row on the others, and Finish hands
// over the series. A reader is good for one pass, since names, series and notes pile up in it;
// Parse makes a new one when the file must be read again.
class Reader {
 public:
  // Keeps references to options and setup and a pointer to error, so all three must outlive the
  // reader. The file name goes into *error at once, because Fail and the notes take it from there.
  Reader(const ReadOptions& options, const Setup& setup, const std::string& fileName,
         CsvError* error)
      : options_(options), setup_(setup), zone_(setup.zone), error_(error) {
    error_->file = fileName;
    // A null format means no pattern was given. Row then may take the short way for canonical
    // dates and may ask for the slash-date survey.
    reading_.format = setup.format.pattern.empty() ? nullptr : &setup_.format;
    plainNumbers_ = setup.thousands == 0 && setup.decimal == '.';
  }

  // One pass over the lines. *again is set when the pass stopped to learn
  // the order of D/M/YYYY dates and must run anew.
  bool Pass(const LineSource& source, int64_t lineCount, bool* again) {
    *again = false;
    std::string why;
    // Header and Row return false to stop the pass, either after Fail or to ask for another pass.
    // failed_ and *again tell these apart afterwards, and a fault of the source itself comes
    // through why.
    const bool read = source.ForEach(
        [&](std::string_view line, int64_t number, bool unterminated) {
          if (!headerDone_) return Header(line, number, unterminated, lineCount, again);
          return Row(line, number, unterminated, again);
        },
        &why);
    if (!read) return Fail(0, 0, why);
    if (failed_ || *again) return false;
    if (!headerDone_) return Fail(0, 0, "the file is empty");
    return true;
  }

  // Call it after Pass has returned true. It fills *out only once all checks have passed, and
  // moves the builders' work out, so it can run once.
  bool Finish(std::vector<BarFile>* out) {
    // No series exists when every row belonged to another symbol. Row noted those names, so the
    // message can list what the file does hold.
    if (!options_.symbol.empty() && series_.empty()) {
      return Fail(0, 0, "no bar of the symbol " + Quote(options_.symbol) + " (the file holds " +
                            SymbolList() + ")");
    }
    size_t bars = 0;
    for (const SeriesBuilder& s : series_) bars += s.size();
    if (bars == 0) return Fail(0, 0, "the file has a header but no bars");
    // With a symbol chosen, Row lets no other symbol reach a builder, so more than one series here
    // means that none was chosen.
    if (series_.size() > 1 && !options_.allSymbols) {
      return Fail(0, 0, "the file holds bars of " + std::to_string(series_.size()) +
                            " symbols (" + SymbolList() + "); choose one with --symbol NAME");
    }
    out->clear();
    for (SeriesBuilder& s : series_) {
      out->push_back(s.Finish(error_->file));
      // The notes concern the file as a whole, so each of its series gets a copy.
      for (std::string& note : notes_) out->back().notes.push_back(note);
    }
    return true;
  }

  // Marks the survey as done as well. Without that the second pass would stop at its first bar and
  // ask for the order again.
  void SetSlashOrder(SlashOrder order) {
    reading_.slashOrder = order;
    surveyed_ = true;
  }
  // Storage whose capacity the first series reuses.
  void Lend(BarFile* storage) { spare_ = std::move(*storage); }
  int32_t stampColumn() const { return stampColumn_; }
  bool surveyed() const { return surveyed_; }

 private:
  // Records the fault and returns false, so that callers can return its result directly. Line and
  // column count from 1, with 0 for none; the column's name stays empty when the names are not
  // known yet or the column lies beyond them.
  bool Fail(int64_t line, int32_t column, std::string message) {
    failed_ = true;
    error_->line = line;
    error_->column = column;
    error_->columnName = column > 0 && static_cast<size_t>(column) <= names_.size()
                             ? names_[static_cast<size_t>(column - 1)]
                             : std::string();
    error_->message = std::move(message);
    return false;
  }

  // Names at most ten symbols in the order they were first seen; with 12 symbols it gives ten
  // names and then " and 2 more".
  std::string SymbolList() const {
    std::string s;
    const size_t shown = std::min<size_t>(allSymbols_.size(), 10);
    for (size_t k = 0; k < shown; ++k) s += (k ? ", " : "") + allSymbols_[k];
    if (allSymbols_.size() > shown) {
      s += " and " + std::to_string(allSymbols_.size() - shown) + " more";
    }
    return s.empty() ? "no symbols" : s;
  }

  // Settles everything the rows depend on: delimiter, column names, their mapping and the stamp
  // column. When the names come from the options, the first line is already a bar; it still
  // decides the delimiter and is then passed on to Row.
  bool Header(std::string_view line, int64_t number, bool unterminated, int64_t lineCount,
              bool* again) {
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
    // This column holds the whole stamp, or just the date when the time has its own column. Row,
    // Stamp and the survey all look here first.
    stampColumn_ = map_.oneStampColumn ? map_.columnOf[kDateTime] : map_.columnOf[kDate];
    if (!options_.symbol.empty() && map_.columnOf[kSymbol] < 0) {
      return Fail(0, 0, "--symbol " + Quote(options_.symbol) +
                            ": the file has no symbol or ticker column");
    }
    // lineCount is one more than the lines; the header row holds no bar.
    const int64_t mostBars = lineCount - (options_.header.empty() ? 2 : 1);
    // Applies to 32-bit builds alone. A header and 20000000 bars make a lineCount of 20000002,
    // which gives mostBars 20000000 and is still accepted; one more row is refused.
    if (sizeof(void*) == 4 && mostBars > kMost32BitBars) {
      return Fail(0, 0, "the file has " + std::to_string(mostBars) +
                            " rows of bars, more than the 32-bit Windows runner can hold (" +
                            std::to_string(kMost32BitBars) +
                            "); read it with the Linux runner or split it");
    }
    // Room for the whole file is reserved only when all kept bars go to one series. With several
    // symbols their shares are unknown, and reserving the full count for one would waste memory.
    reserve_ = map_.columnOf[kSymbol] < 0 || !options_.symbol.empty()
                   ? static_cast<size_t>(lineCount)
                   : 0;
    return options_.header.empty() ? true : Row(line, number, unterminated, again);
  }

  // Rows of one symbol often follow each other, so the last series is tried before the map, which
  // needs a string built for the lookup. The pointer is good until the next call, as a new series
  // can move the others.
  SeriesBuilder* SeriesOf(std::string_view symbol) {
    if (!series_.empty() &&
        (map_.columnOf[kSymbol] < 0 || symbol == series_[lastSeries_].symbol())) {
      return &series_[lastSeries_];
    }
    auto it = index_.find(std::string(symbol));
    if (it == index_.end()) {
      it = index_.emplace(std::string(symbol), series_.size()).first;
      // The first series takes over the lent storage. spare_ is then set to a fresh BarFile, so
      // later series start from an empty one and not from a moved-from object.
      series_.emplace_back(std::string(symbol), options_.lenient, std::move(spare_));
      spare_ = BarFile();
      if (reserve_ > 0) series_.back().Reserve(reserve_);
      reserve_ = 0;
    }
    lastSeries_ = it->second;
    return &series_[lastSeries_];
  }

  // Reads a number with the file's own marks, or an empty field as NaN. With "." for thousands and
  // "," for decimals, "1.234,5" is copied to the buffer as "1234.5".
  bool Number(std::string_view f, float* x) {
    char buffer[64];
    if (!plainNumbers_) {
      size_t n = 0;
      for (char c : f) {
        if (c == setup_.thousands) continue;
        // More than 64 characters, not counting thousands marks, are refused as no number rather
        // than written past the buffer.
        if (n == sizeof(buffer)) return false;
        // When the decimal mark is another character, a point becomes a comma, so that it cannot
        // pass for the decimal mark in ParseFloat.
        buffer[n++] = c == setup_.decimal ? '.' : c == '.' ? ',' : c;
      }
      f = std::string_view(buffer, n);
    }
    if (ParseFloat(f, x)) return true;  // NaN in any case included
    if (!f.empty()) return false;
    *x = std::numeric_limits<float>::quiet_NaN();
    return true;
  }

  // A row that fails to read; a cut last row is dropped when lenient.
  bool RowFault(int64_t number, int32_t column, std::string message, bool unterminated) {
    // An unterminated row is the last line without a line end, which may have been cut off in
    // writing. A row with a line end is refused even when lenient. True means that the row was
    // dropped and reading may go on.
    if (!unterminated) return Fail(number, column, std::move(message));
    if (options_.lenient) {
      notes_.push_back(error_->file + ": line " + std::to_string(number) +
                       ", the last, is cut short and left out");
      return true;
    }
    return Fail(number, column,
                message + "; the file ends in the middle of this row (--lenient leaves a cut "
                          "last row out)");
  }

  // Returns true both for a bar stored and for a row left out, and false to end the pass. Cheap
  // tests come first: the split, the field count and the symbol, then the stamp, the numbers and
  // the order of bars.
  bool Row(std::string_view line, int64_t number, bool unterminated, bool* again) {
    const char* why = nullptr;
    int32_t column = 0;
    if (!SplitFields(line, delimiter_, &fields_, &why, &column)) {
      return RowFault(number, column, why, unterminated);
    }
    if (fields_.size() != names_.size()) {
      // A cut can only take fields away, so a last row with too many fields is refused like any
      // other, even when lenient.
      return RowFault(number, 0,
                      std::to_string(fields_.size()) + " fields where the header has " +
                          std::to_string(names_.size()),
                      unterminated && fields_.size() < names_.size());
    }
    std::string_view symbol;
    if (map_.columnOf[kSymbol] >= 0) {
      symbol = fields_[static_cast<size_t>(map_.columnOf[kSymbol])];
      // Rows of other symbols leave before their stamp and numbers are read, so a bad date or
      // price there does not refuse the file. Their field count has been checked all the same.
      if (!options_.symbol.empty() && symbol != options_.symbol) {
        NoteSymbol(symbol);
        return true;
      }
    }
    const std::string_view stampField = fields_[static_cast<size_t>(stampColumn_)];
    if (!surveyed_) {
      // The first bar tells whether the dates need their order learnt first.
      surveyed_ = true;
      // The test is made once, on the first row kept. The false return carries no fault: *again
      // tells Parse to survey the dates and start over.
      if (reading_.format == nullptr && IsSlashYearLast(FirstWord(stampField))) {
        *again = true;
        return false;
      }
    }
    int32_t date = 0, time = 0;
    const char* ignored = nullptr;
    // The canonical date and time columns take the short way.
    const bool canonical =
        !map_.oneStampColumn && reading_.format == nullptr && ParseDate(stampField, &date, &ignored) &&
        ParseTime(fields_[static_cast<size_t>(map_.columnOf[kTime])], &time, &ignored);
    if (!canonical && !Stamp(number, stampField, &date, &time, unterminated)) {
      return failed_ ? false : true;
    }
    // Stamp returns true for a dropped last row as well, and this flag tells it from a stamp that
    // was read. It is cleared here so that it holds for one row.
    if (skipRow_) {
      skipRow_ = false;
      return true;
    }
    float v[5];
    // The loop relies on the five fields from kOpen to kVolume following each other in the column
    // map; v holds them in the same order from 0.
    for (int f = kOpen; f <= kVolume; ++f) {
      const int32_t c = map_.columnOf[f];
      const std::string_view text = fields_[static_cast<size_t>(c)];
      float x = 0.0f;
      // Plain numbers skip the buffer. If ParseFloat refuses the text, Number still gets its turn,
      // and that is where an empty field becomes NaN.
      if (!(plainNumbers_ && ParseFloat(text, &x)) && !Number(text, &x)) {
        return RowFault(number, c + 1, Quote(text) + " is not a number", unterminated);
      }
      if (!std::isfinite(x)) {
        if (std::isinf(x)) {
          return RowFault(number, c + 1, Quote(text) + " is not a finite number", unterminated);
        }
        x = std::numeric_limits<float>::quiet_NaN();  // one NaN, whatever the text's sign
      }
      v[f - kOpen] = x;
    }
    // Noted only after the whole row has been read, so a cut last row that is dropped adds no
    // symbol.
    if (map_.columnOf[kSymbol] >= 0) NoteSymbol(symbol);
    SeriesBuilder* series = SeriesOf(symbol);
    if (series->size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      return Fail(number, 0, "more bars than a series can hold (2147483647)");
    }
    // Add refuses a bar that does not fit the series' order. The fault is placed on the time
    // column when date and time are apart, else on the one stamp column.
    if (!series->Add(date, time, v, number, &orderWhy_)) {
      return Fail(number, stampColumn_ == map_.columnOf[kDate] ? map_.columnOf[kTime] + 1
                                                               : stampColumn_ + 1,
                  orderWhy_);
    }
    return true;
  }

  // Cuts the time off a stamp: "31/12/2020 09:15" gives "31/12/2020", and a "T" ends the date just
  // as a space does.
  static std::string_view FirstWord(std::string_view f) {
    const size_t gap = f.find_first_of(" T");
    return gap == std::string_view::npos ? f : f.substr(0, gap);
  }

  // Keeps each symbol once, in order of first appearance, for the messages. The test against the
  // newest name saves a map lookup while its rows follow one another.
  void NoteSymbol(std::string_view symbol) {
    if (map_.columnOf[kSymbol] < 0) return;
    if (!allSymbols_.empty() && allSymbols_.back() == symbol) return;
    if (seenSymbols_.emplace(std::string(symbol), 0).second) allSymbols_.emplace_back(symbol);
  }

  // Reads the row's date and time as the engine is to see them.
  bool Stamp(int64_t number, std::string_view field, int32_t* date, int32_t* time,
             bool unterminated) {
    const char* why = nullptr;
    const int32_t sc = stampColumn_;
    ClockTime clock;
    int64_t instant = 0;
    bool isInstant = false;
    if (map_.oneStampColumn) {
      orvik::cli::Stamp s;
      if (!ReadStamp(field, reading_, &s, &why)) {
        // RowFault returns false after a real fault, and Skip is then not reached. It returns true
        // for a dropped row, and Skip marks it so that Row adds no bar.
        return RowFault(number, sc + 1, Quote(field) + " " + why, unterminated) && Skip();
      }
      if (s.isEpoch) {
        // An epoch time has no clock reading of its own, so without a zone there is nothing to
        // show the engine. This refuses the file even on a cut last row, as the option is at fault
        // and not the row.
        if (!zone_.active()) {
          return Fail(number, sc + 1,
                      Quote(field) + " is an epoch time; say which zone's clock the engine is "
                                     "to see with --tz (such as --tz UTC or --tz +05:30)");
        }
        isInstant = true;
        instant = s.epochSeconds;
      }
      *date = s.yyyymmdd;
      clock = s.clock;
    } else {
      const int32_t tc = map_.columnOf[kTime];
      const std::string_view timeField = fields_[static_cast<size_t>(tc)];
      if (!ReadDate(field, reading_, date, &why)) {
        return RowFault(number, sc + 1, Quote(field) + " " + why, unterminated) && Skip();
      }
      if (!ReadClockTime(timeField, &clock, &why)) {
        return RowFault(number, tc + 1, Quote(timeField) + " " + why, unterminated) && Skip();
      }
    }
    *time = clock.hhmmss;
    // An offset counts only when a zone was asked for; otherwise the clock stays as written. With
    // UTC as the zone, 09:15:00+05:30 goes through ToUtc with 19800 seconds and comes out as
    // 03:45:00.
    if (clock.hasOffset && zone_.active()) {
      isInstant = true;
      instant = ClockZone::ToUtc(*date, clock.hhmmss, clock.offsetSeconds);
    }
    if (isInstant && !zone_.active()) return true;
    // Both date and time are written anew, since the change of zone can cross midnight: 02:00 at
    // +05:30 on 1 January is 20:30 UTC on 31 December.
    if (isInstant && !zone_.ToClock(instant, date, time)) {
      return Fail(number, sc + 1,
                  Quote(field) + " is outside the years 1900 to 2999 on the clock of --tz " +
                      zone_.name());
    }
    return true;
  }

  // Returns true so that it can close the && after RowFault.
  bool Skip() {
    skipRow_ = true;
    return true;
  }

  const ReadOptions& options_;
  const Setup& setup_;
  ClockZone zone_;
  CsvError* error_;
  DateReading reading_;
  bool surveyed_ = false;
  bool headerDone_ = false;
  bool failed_ = false;
  bool skipRow_ = false;
  bool plainNumbers_ = true;
  char delimiter_ = ',';
  std::vector<std::string> names_;
  // Views that do not own their text, filled anew for each row; whatever must outlast the row has
  // to be copied.
  std::vector<std::string_view> fields_;
  ColumnMap map_{};
  int32_t stampColumn_ = 0;
  size_t reserve_ = 0;
  std::vector<SeriesBuilder> series_;
  std::unordered_map<std::string, size_t> index_;
  size_t lastSeries_ = 0;
  // Includes symbols whose rows were filtered out, unlike series_, which holds just those with
  // kept bars.
  std::vector<std::string> allSymbols_;
  std::unordered_map<std::string, int> seenSymbols_;
  std::vector<std::string> notes_;
  std::string orderWhy_;
  BarFile spare_;
};

// Finds which order the file's D/M/YYYY or M/D/YYYY dates are in, from the
// first date that can be read only one way.
SlashOrder SurveySlashOrder(const LineSource& source, const ReadOptions& options,
                            char decimal, int32_t column) {
  // Stays undecided when no date settles it. 03/04/2020 fits both orders and the search goes on,
  // while 13/02/2020 can only have the day first and ends it.
  SlashOrder order = SlashOrder::kUndecided;
  bool header = options.header.empty();
  char delimiter = 0;
  std::vector<std::string_view> fields;
  std::string why;
  source.ForEach(
      [&](std::string_view line, int64_t, bool) {
        // The delimiter comes from the first line, header or bar, just as Header chooses it, so
        // both split the rows alike.
        if (delimiter == 0) delimiter = PickDelimiter(line, decimal);
        if (header) {
          header = false;
          return true;
        }
        const char* splitWhy = nullptr;
        int32_t c = 0;
        // Rows that do not split or are too short are passed over here, because the pass that
        // follows judges them. Rows of all symbols take part, not just those of the chosen one.
        if (!SplitFields(line, delimiter, &fields, &splitWhy, &c) ||
            fields.size() <= static_cast<size_t>(column)) {
          return true;
        }
        std::string_view f = fields[static_cast<size_t>(column)];
        const size_t gap = f.find_first_of(" T");
        order = SlashOrderOf(gap == std::string_view::npos ? f : f.substr(0, gap));
        return order == SlashOrder::kUndecided;
      },
      &why);
  return order;
}

// Starts at 1, so the result is one more than the number of lines, which is what Header expects. A
// failure to read shows in *why and not in the count.
size_t LineCountOf(const LineSource& source, std::string* why) {
  size_t n = 1;
  source.ForEach([&n](std::string_view, int64_t, bool) { return ++n, true; }, why);
  return n;
}

// Checks the options, makes a pass and finishes. If the pass stops for slash dates, it surveys
// them and makes a second pass with a new reader. *out is cleared first and filled only by Finish,
// so a refused file leaves it empty.
bool Parse(const LineSource& source, const std::string& fileName, const ReadOptions& options,
           int64_t lineCount, std::vector<BarFile>* out, CsvError* error,
           BarFile* storage = nullptr) {
  out->clear();
  *error = CsvError();
  error->file = fileName;
  Setup setup;
  std::string why;
  if (!MakeSetup(options, &setup, &why)) {
    error->message = why;
    return false;
  }
  try {
    auto reader = std::make_unique<Reader>(options, setup, fileName, error);
    if (storage != nullptr) reader->Lend(storage);
    bool again = false;
    if (reader->Pass(source, lineCount, &again)) return reader->Finish(out);
    // Without *again the pass ended in a fault, which Fail has already put in *error.
    if (!again) return false;
    const SlashOrder order =
        SurveySlashOrder(source, options, setup.decimal, reader->stampColumn());
    // A new reader is needed because the first has already gathered its column names, and a second
    // Header call would append them again. The lent storage is not passed on.
    reader = std::make_unique<Reader>(options, setup, fileName, error);
    reader->SetSlashOrder(order);
    return reader->Pass(source, lineCount, &again) && reader->Finish(out);
  } catch (const std::bad_alloc&) {
    // Memory can run out while Finish is filling *out, so both results are reset before the reason
    // is written.
    out->clear();
    *error = CsvError();
    error->file = fileName;
    error->message = sizeof(void*) == 4
                         ? "out of memory: the file is too large for the 32-bit Windows "
                           "runner; read it with the Linux runner or split it"
                         : "out of memory while reading the file";
    return false;
  }
}

}  // namespace

bool ParseBarCsv(std::string_view text, const std::string& fileName, const ReadOptions& options,
                 std::vector<BarFile>* out, CsvError* error) {
  return Parse(LineSource::OfText(text), fileName, options,
               static_cast<int64_t>(CountLines(text)), out, error);
}

// *out serves twice: its arrays are lent to the reader, so repeated calls can reuse their
// capacity, and it receives the result. Success with the default options means exactly one series,
// so front() exists.
bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out,
                 CsvError* error) {
  std::vector<BarFile> series;
  const bool ok = Parse(LineSource::OfText(text), fileName, ReadOptions(),
                        static_cast<int64_t>(CountLines(text)), &series, error, out);
  if (ok) {
    *out = std::move(series.front());
  } else {
    // The storage may have been moved away by the reader, so it is cleared to give the caller an
    // empty BarFile.
    out->Clear();
  }
  return ok;
}

bool ReadBarCsv(const std::string& path, const ReadOptions& options, std::vector<BarFile>* out,
                CsvError* error) {
  const LineSource source = LineSource::OfFile(path);
  std::string why;
  // Counting takes a pass of its own before the parse, because the size check and the reservation
  // need the total at the first line. With slash dates the source is gone through up to four
  // times: count, first pass, survey and second pass.
  const size_t lines = LineCountOf(source, &why);
  if (!why.empty()) {
    out->clear();
    *error = CsvError();
    error->file = path;
    error->message = why;
    return false;
  }
  return Parse(source, path, options, static_cast<int64_t>(lines), out, error);
}

}  // namespace orvik::cli
