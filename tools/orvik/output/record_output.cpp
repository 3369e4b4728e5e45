/*
 * Holds rows as text and picks the format only in Render, so callers fill the table the same way
 * for all three. Columns go in before rows, because AddRow fits each row to the columns known at
 * that moment. The table form is handed to a TextTable, while CSV and JSON Lines are built here,
 * with CsvField and JsonString doing the quoting.
 */
#include "tools/orvik/output/record_output.h"

#include <stdio.h>

namespace orvik::cli {

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted field is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(const std::string& text, bool inScript) {
  std::string s = "\"";
  for (char c : text) {
    // Where char is signed, a UTF-8 byte of 0x80 or above would be negative, pass the test for
    // control characters and be escaped.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20 || (inScript && (c == '<' || c == '>' || c == '&'))) {
      char escape[8];
      snprintf(escape, sizeof(escape), "\\u%04x", u);
      s += escape;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

void RecordOutput::AddColumn(std::string header, std::string key, bool numeric,
                             TextTable::Align align, int gap) {
  columns_.push_back({std::move(header), std::move(key), numeric, align, gap});
}

void RecordOutput::AddRow(std::vector<std::string> cells) {
  cells.resize(columns_.size());
  rows_.push_back(std::move(cells));
}

std::string RecordOutput::Render() const {
  std::string out;
  switch (format_) {
    case OutputFormat::kTable: {
      TextTable t;
      for (const Column& c : columns_) t.AddColumn(c.header, c.align, c.gap);
      for (const auto& row : rows_) t.AddRow(row);
      return t.Render();
    }
    case OutputFormat::kCsv:
      for (size_t c = 0; c < columns_.size(); ++c)
        out += (c ? "," : "") + CsvField(columns_[c].key);
      out += '\n';
      for (const auto& row : rows_) {
        for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + CsvField(row[c]);
        out += '\n';
      }
      return out;
    case OutputFormat::kJsonl:
      for (const auto& row : rows_) {
        out += '{';
        for (size_t c = 0; c < row.size(); ++c) {
          if (c > 0) out += ',';
          out += JsonString(columns_[c].key) + ':';
          const std::string& v = row[c];
          // JSON has no nan or infinity, and an empty cell would leave nothing after the colon.
          // Other numeric cells go out bare, so they must already be valid JSON numbers; in a text
          // column "nan" stays a quoted string.
          const bool bad = v.empty() || v == "nan" || v == "inf" || v == "-inf";
          out += !columns_[c].numeric ? JsonString(v) : bad ? "null" : v;
        }
        out += "}\n";
      }
      return out;
  }
  // Reached only if format_ holds none of the three enumerators.
  return out;
}

}  // namespace orvik::cli
