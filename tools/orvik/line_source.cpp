/*
 * Delivers the bytes of a bar source to a handler in pieces. ForEachPiece hands over text in
 * memory whole and reads a file kPiece bytes at a time, passing the bytes on unchanged. If they
 * start with a UTF-16 mark, it gathers everything, converts it with Utf16ToUtf8 and hands over a
 * single piece. File pieces end at arbitrary bytes, so a handler must cope with a line or a UTF-8
 * sequence split between two calls.
 */
#include "tools/orvik/line_source.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "tools/orvik/file_io.h"

namespace orvik::cli {
namespace {

constexpr size_t kPiece = 1 << 20;

// Takes a code point up to 0x10FFFF that is no surrogate, which Utf16ToUtf8 ensures. 0x20AC falls
// in the three-byte range and becomes E2 82 AC.
void AppendUtf8(std::string* out, uint32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// 1 little-endian, 2 big-endian, 0 not UTF-16 (by its byte-order mark).
int Utf16Mark(std::string_view head) {
  if (head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xFE') return 1;
  if (head.size() >= 2 && head[0] == '\xFE' && head[1] == '\xFF') return 2;
  return 0;
}

bool Utf16Pieces(std::string_view bytes, int mark, const PieceHandler& handler, std::string* why) {
  std::string text;
  // The two mark bytes are cut off so that they do not reach the handler as a character.
  if (!Utf16ToUtf8(bytes.substr(2), mark == 1, &text)) {
    *why = "the file is UTF-16 (it starts with a byte-order mark) but not valid UTF-16";
    return false;
  }
  // The result is ignored: there is no further piece to stop, and a handler's false is no failure.
  handler(text);
  return true;
}

}  // namespace

bool Utf16ToUtf8(std::string_view bytes, bool littleEndian, std::string* out) {
  out->clear();
  if (bytes.size() % 2 != 0) return false;
  out->reserve(bytes.size() / 2);
  // Reads the unit at byte k. k + 1 is in range because the size is even and k moves in twos;
  // unsigned char keeps bytes from 0x80 up from turning negative.
  auto unit = [&](size_t k) {
    const uint32_t a = static_cast<unsigned char>(bytes[k]);
    const uint32_t b = static_cast<unsigned char>(bytes[k + 1]);
    return littleEndian ? a | (b << 8) : (a << 8) | b;
  };
  for (size_t k = 0; k < bytes.size(); k += 2) {
    uint32_t c = unit(k);
    if (c >= 0xD800 && c < 0xDC00) {
      if (k + 2 >= bytes.size()) return false;
      const uint32_t low = unit(k + 2);
      if (low < 0xDC00 || low >= 0xE000) return false;
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      k += 2;
    } else if (c >= 0xDC00 && c < 0xE000) {
      return false;
    }
    AppendUtf8(out, c);
  }
  return true;
}

LineSource LineSource::OfText(std::string_view text) {
  LineSource s;
  s.text_ = text;
  return s;
}

LineSource LineSource::OfFile(const std::string& path) {
  LineSource s;
  s.path_ = path;
  s.isFile_ = true;
  return s;
}

// Counts the bytes as stored, so for UTF-16 this is not the length of the converted text.
int64_t LineSource::Size() const {
  if (!isFile_) return static_cast<int64_t>(text_.size());
  FILE* f = OpenFileUtf8(path_, "rb");
  if (f == nullptr) return 0;
  int64_t size = 0;
#if defined(_WIN32)
  if (_fseeki64(f, 0, SEEK_END) == 0) size = _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) == 0) size = static_cast<int64_t>(ftello(f));
#endif
  fclose(f);
  return size < 0 ? 0 : size;
}

bool LineSource::ForEachPiece(const PieceHandler& handler, std::string* why) const {
  if (!isFile_) {
    if (const int mark = Utf16Mark(text_)) return Utf16Pieces(text_, mark, handler, why);
    handler(text_);
    return true;
  }
  FILE* f = OpenFileUtf8(path_, "rb");
  if (f == nullptr) {
    *why = std::string("cannot open: ") + strerror(errno);
    return false;
  }
  std::vector<char> buffer(kPiece);
  bool first = true, ok = true;
  size_t n = 0;
  // fread comes back short only at the end or on an error, so the first piece holds both mark
  // bytes if the file has them.
  while ((n = fread(buffer.data(), 1, buffer.size(), f)) > 0) {
    const std::string_view piece(buffer.data(), n);
    if (first) {
      first = false;
      if (const int mark = Utf16Mark(piece)) {
        // UTF-16 files are converted whole; they are rare and small.
        std::string bytes(piece);
        while ((n = fread(buffer.data(), 1, buffer.size(), f)) > 0) bytes.append(buffer.data(), n);
        // Asked before fclose, after which the stream may not be used.
        const bool failed = ferror(f) != 0;
        fclose(f);
        if (failed) {
          *why = "cannot read the file";
          return false;
        }
        return Utf16Pieces(bytes, mark, handler, why);
      }
    }
    if (!handler(piece)) break;
  }
  // fread returns 0 at the end and on an error alike, and ferror tells them apart. A handler that
  // stopped the loop leaves ok true.
  if (ferror(f) != 0) {
    *why = "cannot read the file";
    ok = false;
  }
  fclose(f);
  return ok;
}

}  // namespace orvik::cli
