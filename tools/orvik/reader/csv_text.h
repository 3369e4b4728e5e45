// The text layer of the bar-file reader: lines, fields, quotes and the
// delimiter, independent of what the columns mean.
#ifndef ORVIK_TOOLS_ORVIK_READER_CSV_TEXT_H_
#define ORVIK_TOOLS_ORVIK_READER_CSV_TEXT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

// A field as it stands in a message: quoted, at most 40 characters, with
// anything unprintable written as \xNN.
std::string Quote(std::string_view field);

// Splits one line (without its line end) into fields, trimming spaces (and
// tabs, unless tab is the delimiter). A field whose first non-blank
// character is a quote runs to the matching quote; a doubled quote inside
// stays as it is (no bar field needs one). Returns false with *why when a
// quote is not closed or text follows a closing quote; *column is then the
// 1-based field in fault. The views point into line.
bool SplitFields(std::string_view line, char delimiter, std::vector<std::string_view>* fields,
                 const char** why, int32_t* column);

// The delimiter the header line holds most of (comma, semicolon or tab,
// outside quotes), or 0 if none.
char DetectDelimiter(std::string_view header);

// The number of lines, at most: one more than the line ends.
size_t CountLines(std::string_view text);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_CSV_TEXT_H_
