// Rows of records written in the format a command was asked for: aligned
// columns for a person (TextTable), CSV with a header row, or JSON Lines
// (one object a line, numbers bare, nan and inf as null). Cells arrive as
// text; a numeric column's cells are number text (FormatShortest).
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_RECORD_OUTPUT_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_RECORD_OUTPUT_H_

#include <string>
#include <vector>

#include "tools/orvik/output/output_format.h"
#include "tools/orvik/output/text_table.h"

namespace orvik::cli {

class RecordOutput {
 public:
  explicit RecordOutput(OutputFormat format) : format_(format) {}

  // header is the table's heading; key the CSV and JSON name.
  void AddColumn(std::string header, std::string key, bool numeric, TextTable::Align align,
                 int gap = 2);
  // Missing cells are empty (null in JSON), extra cells are dropped.
  void AddRow(std::vector<std::string> cells);
  size_t rows() const { return rows_.size(); }
  // Everything, each line ended by '\n'; CSV has its header even without
  // rows, JSON Lines nothing then.
  std::string Render() const;

 private:
  struct Column {
    std::string header, key;
    bool numeric;
    TextTable::Align align;
    int gap;
  };
  OutputFormat format_;
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text);
// A JSON string literal. inScript: also <, > and & as \u escapes, so that
// the literal can stand inside an HTML script element.
std::string JsonString(const std::string& text, bool inScript = false);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_RECORD_OUTPUT_H_
