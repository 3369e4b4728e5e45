#include <memory>
#include <ostream>

#include "tools/orvik/commands.h"
#include "tools/orvik/reader/date_time.h"
#include "tools/orvik/evaluation.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/output/record_output.h"

namespace orvik::cli {

void CommandRun(const RunOptions& options, std::ostream& out, std::ostream& err) {
  const ArgumentValues arguments = ParseArguments(options.arguments);
  PluginSession session(options.library);
  // Unknown names are refused before the file is read.
  for (const std::string& name : options.functions) session.Find(name);
  const BarFile bars = LoadBars(options.input, options.read);
  PrintNotes(BarNotes(bars, arguments, options.input), err);
  const Evaluation e = Evaluate(session, bars, options.functions, arguments);
  PrintNotes(ArgumentNotes(arguments, e.names), err);

  const bool toStdout = options.output.empty() || options.output == "-";
  std::unique_ptr<AtomicOutputFile> file;
  if (!toStdout) file = std::make_unique<AtomicOutputFile>(options.output);
  std::string chunk;
  auto flush = [&]() {
    if (file) {
      file->Write(chunk);
    } else {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    chunk.clear();
  };

  const bool withSymbol = options.withBars && !bars.symbol.empty();
  const std::string symbolField = "," + CsvField(bars.symbol);
  const host::Bars& b = bars.bars;
  chunk = "date,time";
  if (withSymbol) chunk += ",symbol";
  if (options.withBars) chunk += ",open,high,low,close,volume";
  for (const std::string& name : e.names) chunk += "," + name;
  chunk += '\n';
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
    for (const std::vector<float>& column : e.values) {
      chunk += ',';
      AppendShortest(chunk, column[i]);
    }
    chunk += '\n';
    if (chunk.size() >= (1u << 20)) flush();
  }
  flush();
  if (file) file->Commit();
}

}  // namespace orvik::cli
