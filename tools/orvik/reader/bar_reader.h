// One reading of a bar file's lines into one series per symbol: the header
// (or the names given for it), then each row's stamp and numbers into the
// series of its symbol. ParseBarCsv and ReadBarCsv drive it.
#ifndef ORVIK_TOOLS_ORVIK_READER_BAR_READER_H_
#define ORVIK_TOOLS_ORVIK_READER_BAR_READER_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/orvik/reader/bar_file.h"
#include "tools/orvik/reader/column_map.h"
#include "tools/orvik/reader/line_source.h"
#include "tools/orvik/reader/read_setup.h"
#include "tools/orvik/reader/row_stamp.h"
#include "tools/orvik/reader/series_builder.h"

namespace orvik::cli {

class BarReader {
 public:
  // options and setup must outlive the reader; faults go to *error, whose
  // file becomes fileName.
  BarReader(const ReadOptions& options, const ReadSetup& setup, const std::string& fileName,
            CsvError* error);

  // One pass over the lines of source, which has at most lineCount lines
  // (the reservation for one series). Returns false with *error on a fault,
  // or with *again set when a new reader must read anew: when the first
  // bar's dates are D/M/YYYY or M/D/YYYY and their order must be learnt
  // first (needsSlashOrder(); SurveySlashOrder, then SetSlashOrder), or when
  // the first data row ends in a delimiter after the last field and a later
  // row does not (RefuseTrailingDelimiter(), which gives the first row's
  // fault).
  //
  // A delimiter after the last field of every data row, but not of the
  // header (a common export), is read as one more empty field and dropped.
  bool Pass(const LineSource& source, int64_t lineCount, bool* again);

  // The series read, in time order with their notes, into *out. Refuses a
  // file without bars, a --symbol it does not hold, and several symbols
  // unless options.allSymbols.
  bool Finish(std::vector<BarFile>* out);

  void SetSlashOrder(SlashOrder order) {
    reading_.slashOrder = order;
    surveyed_ = true;
  }
  bool needsSlashOrder() const { return wantsSlashOrder_; }
  // Reads every row's fields as they stand, a delimiter after the last one
  // included.
  void RefuseTrailingDelimiter() { trailing_ = Trailing::kRefused; }
  // Storage whose capacity the first series reuses.
  void Lend(BarFile* storage) { spare_ = std::move(*storage); }
  // The 0-based column of the dates, once the header is read.
  int32_t stampColumn() const { return stampColumn_; }

 private:
  bool Fail(int64_t line, int32_t column, std::string message);
  std::string SymbolList() const;
  bool Header(std::string_view line, int64_t number, bool unterminated, int64_t lineCount,
              bool* again);
  SeriesBuilder* SeriesOf(std::string_view symbol);
  bool Number(std::string_view f, float* x);
  // A row that fails to read; a cut last row is left out when lenient. A
  // last row without a line end is cut when it has too few fields, a field
  // that does not read, or a last field two or more digits shorter than
  // that of every row before it.
  bool RowFault(int64_t number, int32_t column, std::string message, bool unterminated);
  bool Row(std::string_view line, int64_t number, bool unterminated, bool* again);
  void NoteSymbol(std::string_view symbol);
  // The one note of a last row read whole though no line end closes it.
  void NoteNoLineEnd(int64_t number, bool unterminated);
  // After an epoch time without a zone: the instants of the rows, for the
  // zone the refusal suggests.
  void CollectInstant(std::string_view line);

  const ReadOptions& options_;
  const ReadSetup& setup_;
  ClockZone zone_;  // a copy per reader: its lookup cache serves one thread
  CsvError* error_;
  DateReading reading_;
  bool surveyed_ = false;
  bool wantsSlashOrder_ = false;
  // Whether the data rows end in a delimiter after the last field: decided
  // by the first data row, unless refused.
  enum class Trailing { kUndecided, kEveryRow, kNone, kRefused };
  Trailing trailing_ = Trailing::kUndecided;
  bool headerDone_ = false;
  bool failed_ = false;
  bool plainNumbers_ = true;
  char delimiter_ = ',';
  std::vector<std::string> names_;
  std::vector<std::string_view> fields_;
  ColumnMap map_{};
  int32_t stampColumn_ = 0;
  size_t reserve_ = 0;
  std::vector<SeriesBuilder> series_;
  std::unordered_map<std::string, size_t> index_;
  size_t lastSeries_ = 0;
  std::vector<std::string> allSymbols_;
  std::unordered_map<std::string, int> seenSymbols_;
  std::vector<std::string> notes_;
  // The data rows of a whole field count read so far, and the fewest digits
  // of their last field: a last row without a line end is measured by them.
  int64_t dataRows_ = 0;
  size_t fewestLastDigits_ = static_cast<size_t>(-1);
  std::string orderWhy_;
  StampFault stampFault_;
  bool collecting_ = false;  // refused an epoch time; reading its instants
  int64_t epochLine_ = 0;
  std::vector<int64_t> instants_;
  BarFile spare_;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_BAR_READER_H_
