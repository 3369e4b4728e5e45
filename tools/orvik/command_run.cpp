/*
 * Writes each function's value for every bar of a file, as JSON Lines or CSV, to standard output
 * or to a file. PrepareBars does all the reading and evaluating first, so bad input stops the
 * command before an output file is opened. Both formats then collect rows in one shared chunk that
 * the flush lambda writes and empties, which keeps the formatted text in memory small. The header
 * or record columns and the cells of each row are built separately and must follow the same order:
 * date, time, symbol, the bar's columns, then the functions.
 */
#include <memory>
#include <ostream>

#include "tools/orvik/command_prologue.h"
#include "tools/orvik/commands.h"
#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/reader/date_time.h"

namespace orvik::cli {
namespace {

// The CSV branch counts bytes and the JSON Lines branch counts rows, because the latter's text
// exists only once its records are rendered.
constexpr size_t kChunkBytes = 1u << 20;
constexpr size_t kChunkRows = 4096;

// The bar's own columns that --with-bars adds, in order.
const char* const kBarColumns[5] = {"open", "high", "low", "close", "volume"};

}  // namespace

void CommandRun(const RunOptions& options, std::ostream& out, std::ostream& err) {
  BarsRequest request{options.library, options.input, options.arguments, options.read,
                      options.functions};
  request.everySymbol = true;
  const PreparedBars prepared = PrepareBars(request, err);
  const std::vector<EvaluatedSeries>& series = prepared.series;
  // Each series was evaluated with the same list of names, so those of the first serve as column
  // names for all of them.
  const std::vector<std::string>& names = series.front().values.names;

  const bool toStdout = options.output.empty() || options.output == "-";
  std::unique_ptr<AtomicOutputFile> file;
  if (!toStdout) file = std::make_unique<AtomicOutputFile>(options.output);
  std::string chunk;
  // Reads file and chunk by reference at each call. Clearing the chunk is part of the job: the CSV
  // branch appends to it, and rows left there would be written twice.
  auto flush = [&]() {
    if (file) {
      file->Write(chunk);
    } else {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      // Checked after each piece, so a long run stops at the first failed write instead of
      // formatting the remaining bars for nothing.
      if (!out) CheckStandardOutput(out);
    }
    chunk.clear();
  };

  // The symbol is written for a file of several symbols, and beside the
  // bar's own columns for a file with a symbol column.
  const bool withSymbol =
      series.size() > 1 || (options.withBars && !series.front().bars.symbol.empty());

  if (options.format == OutputFormat::kJsonl) {
    // JSON Lines in pieces of rows, each written as RecordOutput writes them.
    auto start = [&]() {
      RecordOutput records(OutputFormat::kJsonl);
      for (const char* key : {"date", "time"}) records.AddColumn(key, key, false, TextTable::kLeft);
      if (withSymbol) records.AddColumn("symbol", "symbol", false, TextTable::kLeft);
      if (options.withBars) {
        for (const char* key : kBarColumns) records.AddColumn(key, key, true, TextTable::kRight);
      }
      for (const std::string& name : names) records.AddColumn(name, name, true, TextTable::kRight);
      return records;
    };
    // A fresh RecordOutput with the same columns replaces the full one after each 4096 rows; 10000
    // bars go out as two pieces of 4096 and a last one of 1808.
    RecordOutput records = start();
    for (const EvaluatedSeries& s : series) {
      const BarFile& bars = s.bars;
      const host::Bars& b = bars.bars;
      for (size_t i = 0; i < bars.size(); ++i) {
        std::vector<std::string> row = {FormatDate(bars.date[i]), FormatTime(bars.time[i])};
        if (withSymbol) row.push_back(bars.symbol);
        if (options.withBars) {
          for (const std::vector<float>* column : {&b.open, &b.high, &b.low, &b.close, &b.volume}) {
            row.push_back(FormatShortest((*column)[i]));
          }
        }
        for (const std::vector<float>& column : s.values.values) {
          row.push_back(FormatShortest(column[i]));
        }
        records.AddRow(std::move(row));
        if (records.rows() >= kChunkRows) {
          chunk = records.Render();
          flush();
          records = start();
        }
      }
    }
    chunk = records.Render();
    flush();
    // Commit comes only after the last piece is written; an exception on the way leaves the
    // function without reaching it.
    if (file) file->Commit();
    return;
  }

  chunk = "date,time";
  if (withSymbol) chunk += ",symbol";
  if (options.withBars) {
    for (const char* key : kBarColumns) chunk += std::string(",") + key;
  }
  for (const std::string& name : names) chunk += "," + name;
  chunk += '\n';
  for (const EvaluatedSeries& s : series) {
    const BarFile& bars = s.bars;
    const host::Bars& b = bars.bars;
    // The symbol is the same for the whole series, so its field is quoted once here and not again
    // for each bar.
    const std::string symbolField = "," + CsvField(bars.symbol);
    for (size_t i = 0; i < bars.size(); ++i) {
      chunk += FormatDate(bars.date[i]);
      chunk += ',';
      chunk += FormatTime(bars.time[i]);
      if (withSymbol) chunk += symbolField;
      if (options.withBars) {
        for (const std::vector<float>* column : {&b.open, &b.high, &b.low, &b.close, &b.volume}) {
          chunk += ',';
          AppendShortest(chunk, (*column)[i]);
        }
      }
      for (const std::vector<float>& column : s.values.values) {
        chunk += ',';
        AppendShortest(chunk, column[i]);
      }
      chunk += '\n';
      // Tested after a complete row, so a piece always ends at a line end and may run past 1 MiB
      // by part of a row.
      if (chunk.size() >= kChunkBytes) flush();
    }
  }
  flush();
  if (file) file->Commit();
}

}  // namespace orvik::cli
