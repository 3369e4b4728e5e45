// Plain-text tables for the terminal: columns sized to their widest cell,
// left or right aligned, with a chosen gap before each column.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_TEXT_TABLE_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_TEXT_TABLE_H_

#include <string>
#include <vector>

namespace orvik::cli {

class TextTable {
 public:
  enum Align { kLeft, kRight };

  // Adds a column; gap is the number of spaces before it (ignored for the
  // first column).
  void AddColumn(std::string header, Align align, int gap = 2);
  // Adds a row; missing cells are empty, extra cells are dropped.
  void AddRow(std::vector<std::string> cells);
  // The header line, then the rows, each ended by '\n', without trailing
  // spaces. Widths count bytes: cells are expected to be ASCII.
  std::string Render() const;

 private:
  struct Column {
    std::string header;
    Align align;
    int gap;
  };
  std::vector<Column> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_TEXT_TABLE_H_
