// The lines of a bar file, from text in memory or from a file read in
// pieces of a megabyte, so that a file is never held whole: one line at a
// time reaches the reader, with its number and whether a line end closed
// it. UTF-8 and UTF-16 files with a byte-order mark are read; CR-LF line
// ends lose their CR, and lines of nothing but blanks are skipped.
#ifndef ORVIK_TOOLS_ORVIK_LINE_SOURCE_H_
#define ORVIK_TOOLS_ORVIK_LINE_SOURCE_H_

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <string_view>

namespace orvik::cli {

// Called with each non-blank line (without its line end), its 1-based
// number, and unterminated set for a last line that no line end closes.
// Returning false stops the reading.
using LineHandler = std::function<bool(std::string_view line, int64_t number, bool unterminated)>;

class LineSource {
 public:
  // Lines of text, which must outlive the source.
  static LineSource OfText(std::string_view text);
  // Lines of the file at path (UTF-8, also on Windows).
  static LineSource OfFile(const std::string& path);

  // Goes through the lines from the first, as many times as it is called.
  // Returns false with the reason in *why when the file cannot be opened or
  // read, or is UTF-16 that does not convert; a handler's false is no
  // failure.
  bool ForEach(const LineHandler& handler, std::string* why) const;

  // The size in bytes (of the text, or of the file; 0 if unknown).
  int64_t Size() const;

 private:
  std::string_view text_;
  std::string path_;
  bool isFile_ = false;
};

// Opens a file named in UTF-8, through the wide-character API on Windows so
// that names outside the ANSI code page work. Null with errno on failure.
FILE* OpenFileUtf8(const std::string& path, const char* mode);

// The text of UTF-16 bytes (little-endian when littleEndian, else big)
// as UTF-8; false when a surrogate is unpaired or the size is odd.
bool Utf16ToUtf8(std::string_view bytes, bool littleEndian, std::string* out);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_LINE_SOURCE_H_
