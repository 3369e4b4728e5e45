// The lines of a bar file, from text in memory or from a file read in
// pieces of a megabyte, so that a file is never held whole: one line at a
// time reaches the reader, with its number and whether a line end closed
// it. UTF-8 and UTF-16 files with a byte-order mark are read; CR-LF line
// ends lose their CR, and lines of nothing but blanks are skipped.
#ifndef ORVIK_TOOLS_ORVIK_READER_LINE_SOURCE_H_
#define ORVIK_TOOLS_ORVIK_READER_LINE_SOURCE_H_

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <string_view>

namespace orvik::cli {

// Hands the complete lines of a stream of pieces to a handler, keeping the
// unfinished last line until the next piece or the end. The handler is
// called with each non-blank line (without its line end), its 1-based
// number, and unterminated set for a last line that no line end closes;
// returning false stops the reading.
template <class Handler>
class LineSplitter {
 public:
  explicit LineSplitter(Handler& handler) : handler_(handler) {}

  // False when the handler stopped.
  bool Piece(std::string_view piece) {
    if (first_) {
      first_ = false;
      if (piece.size() >= 3 && piece.substr(0, 3) == "\xEF\xBB\xBF") piece.remove_prefix(3);
    }
    size_t at = 0;
    while (true) {
      const void* found = memchr(piece.data() + at, '\n', piece.size() - at);
      if (found == nullptr) break;
      const size_t end = static_cast<size_t>(static_cast<const char*>(found) - piece.data());
      ++number_;
      bool go = true;
      if (carry_.empty()) {
        go = Hand(piece.substr(at, end - at), false);
      } else {
        carry_.append(piece.data() + at, end - at);
        go = Hand(carry_, false);
        carry_.clear();
      }
      if (!go) return false;
      at = end + 1;
    }
    carry_.append(piece.data() + at, piece.size() - at);
    return true;
  }

  void End() {
    if (carry_.empty()) return;
    ++number_;
    Hand(carry_, true);
    carry_.clear();
  }

 private:
  bool Hand(std::string_view line, bool unterminated) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    return handler_(line, number_, unterminated);
  }

  Handler& handler_;
  std::string carry_;
  int64_t number_ = 0;
  bool first_ = true;
};

// Called with each piece of the text in turn; false stops the reading.
using PieceHandler = std::function<bool(std::string_view piece)>;

class LineSource {
 public:
  // Lines of text, which must outlive the source.
  static LineSource OfText(std::string_view text);
  // Lines of the file at path (UTF-8, also on Windows); a file whose name
  // ends in .gz, or whose first bytes are gzip's, is decompressed through
  // zlib as it is read.
  static LineSource OfFile(const std::string& path);

  // Goes through the lines from the first, as many times as it is called,
  // calling handler(line, number, unterminated) as LineSplitter says.
  // Returns false with the reason in *why when the file cannot be opened or
  // read, or is UTF-16 that does not convert; a handler's false is no
  // failure.
  template <class Handler>
  bool ForEach(Handler&& handler, std::string* why) const {
    LineSplitter<Handler> lines(handler);
    bool stopped = false;
    const bool ok = ForEachPiece(
        [&lines, &stopped](std::string_view piece) { return !(stopped = !lines.Piece(piece)); },
        why);
    if (ok && !stopped) lines.End();
    return ok;
  }

  // The size in bytes (of the text, or of the file; 0 if unknown).
  int64_t Size() const;

 private:
  // Goes through the text as UTF-8 pieces, a megabyte at a time from a
  // file, all at once from text (UTF-16 is converted whole).
  bool ForEachPiece(const PieceHandler& handler, std::string* why) const;

  std::string_view text_;
  std::string path_;
  bool isFile_ = false;
};

// Whether bytes start as a gzip stream does (1f 8b).
bool IsGzip(std::string_view bytes);

// The text of a gzip stream held whole (streams written one after another
// read as one) into *out. False with the reason in *why, and *out empty,
// when the stream is damaged or cut short.
bool Gunzip(std::string_view bytes, std::string* out, std::string* why);

// The text of UTF-16 bytes (little-endian when littleEndian, else big)
// as UTF-8; false when a surrogate is unpaired or the size is odd.
bool Utf16ToUtf8(std::string_view bytes, bool littleEndian, std::string* out);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_READER_LINE_SOURCE_H_
