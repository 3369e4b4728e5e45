// Reads a bar file: CSV with a header row (or names given for it), one bar
// per line, as brokers, exchanges, data vendors and spreadsheets write it.
//
// The delimiter is comma, semicolon or tab, whichever the first row holds
// most of (never the decimal comma). Columns are found by name as
// MapColumns says. Dates, times and epoch times take the shapes of
// timestamp.h; --tz turns instants into a zone's clock. Fields may be
// quoted ("..." with "" for a quote) and padded with spaces. Empty lines,
// a UTF-8 or UTF-16 byte-order mark and CR-LF line ends are accepted. An
// empty or NaN price or volume is NaN. Bars run oldest or newest first;
// the series comes out oldest first.
#ifndef ORVIK_TOOLS_ORVIK_READER_BAR_CSV_H_
#define ORVIK_TOOLS_ORVIK_READER_BAR_CSV_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/orvik/reader/bar_file.h"

namespace orvik::cli {

// Parses text, the whole content of a bar file called fileName (used in
// messages only), into one series per symbol (one series for a file
// without a symbol column), in the order the symbols first appear. Unless
// options.allSymbols, a file of several symbols needs options.symbol.
// On success fills *out (cleared first) and returns true; otherwise returns
// false with the first fault in *error, and *out is left empty. Defined for
// any bytes: never crashes, and refuses series of more than INT32_MAX bars.
bool ParseBarCsv(std::string_view text, const std::string& fileName, const ReadOptions& options,
                 std::vector<BarFile>* out, CsvError* error);

// The same with the default options, for a file of one series.
bool ParseBarCsv(std::string_view text, const std::string& fileName, BarFile* out, CsvError* error);

// The whole text of the file at path (named in UTF-8), or of standard
// input when path is empty, decompressed when its first bytes are gzip's.
// False, with *why "cannot open: REASON", "cannot read: REASON" or the
// gzip stream's fault, when it cannot be had.
bool ReadWholeText(const std::string& path, std::string* text, std::string* why);

// Reads the file at path (named in UTF-8; a gzip stream, known by its first
// bytes or a name ending in .gz, is decompressed) in pieces and parses it as
// ParseBarCsv does; memory beyond the bars is about a megabyte, and a plain
// file of up to 64 KB is opened once. A stream, which can be read once only
// ("-", standard input, named "standard input"; a FIFO, a character device,
// /dev/fd/N), is read whole into memory without being sized first. A file
// that cannot be read, or is too large for a 32-bit runner, is refused with
// the reason.
bool ReadBarCsv(const std::string& path, const ReadOptions& options, std::vector<BarFile>* out,
                CsvError* error);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_BAR_CSV_H_
