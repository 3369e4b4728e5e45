/*
 * Stores headers and rows as text and lays them out in Render, which needs two passes: widths
 * first, then lines. Columns must all be added before the first row, since Render reads a cell for
 * every column from each row.
 */
#include "tools/orvik/output/text_table.h"

#include <algorithm>

namespace orvik::cli {

void TextTable::AddColumn(std::string header, Align align, int gap) {
  columns_.push_back({std::move(header), align, gap});
}

void TextTable::AddRow(std::vector<std::string> cells) {
  cells.resize(columns_.size());
  rows_.push_back(std::move(cells));
}

std::string TextTable::Render() const {
  std::vector<size_t> width(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c) {
    width[c] = columns_[c].header.size();
    for (const auto& row : rows_) width[c] = std::max(width[c], row[c].size());
  }
  std::string out;
  auto line = [&](const std::vector<std::string>& cells) {
    std::string l;
    for (size_t c = 0; c < columns_.size(); ++c) {
      // A negative gap counts as 0; cast directly, it would become a huge length.
      if (c > 0) l.append(static_cast<size_t>(std::max(columns_[c].gap, 0)), ' ');
      // Cannot wrap below zero, because width[c] is the largest size among the header and all
      // cells of the column.
      const size_t pad = width[c] - cells[c].size();
      if (columns_[c].align == kRight) l.append(pad, ' ');
      l += cells[c];
      if (columns_[c].align == kLeft) l.append(pad, ' ');
    }
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l;
    out += '\n';
  };
  std::vector<std::string> headers;
  for (const Column& c : columns_) headers.push_back(c.header);
  line(headers);
  for (const auto& row : rows_) line(row);
  return out;
}

}  // namespace orvik::cli
