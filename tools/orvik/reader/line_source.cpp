#include "tools/orvik/reader/line_source.h"

#include <errno.h>
#include <string.h>

#include <zlib.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <vector>

#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/gzip_stream.h"

namespace orvik::cli {
namespace {

constexpr size_t kPiece = 1 << 20;
// The first piece of a file is smaller: a megabyte's room for each reading
// of a small file is 256 pages touched anew each time (under wine, a
// mapping of its own that wine touches whole before each read), which made
// most of the time of a scan of many small files and kept its threads
// waiting on the process's page tables. Room this small is reused from the
// heap.
constexpr size_t kFirstPiece = 64 << 10;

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
  if (!Utf16ToUtf8(bytes.substr(2), mark == 1, &text)) {
    *why = "the file is UTF-16 (it starts with a byte-order mark) but not valid UTF-16";
    return false;
  }
  handler(text);
  return true;
}

bool StartsWithGzipMagic(std::string_view head) {
  return head.size() >= 2 && head[0] == '\x1F' && head[1] == '\x8B';
}

// A file read plainly, or through zlib when its name ends in .gz or its
// first bytes are gzip's.
class PieceFile {
 public:
  bool Open(const std::string& path, std::string* why) {
    file_ = OpenFileUtf8(path, "rb");
    if (file_ == nullptr) {
      *why = std::string("cannot open: ") + strerror(errno);
      return false;
    }
    char head[2] = {0, 0};
    const size_t got = fread(head, 1, sizeof(head), file_);
    if (!HasGzSuffix(path) && !StartsWithGzipMagic(std::string_view(head, got))) {
      rewind(file_);
      return true;
    }
    fclose(file_);
    file_ = nullptr;
    path_ = path;
#if defined(_WIN32)
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                      static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    }
    gz_ = n > 0 ? gzopen_w(wide.c_str(), "rb") : gzopen(path.c_str(), "rb");
#else
    gz_ = gzopen(path.c_str(), "rb");
#endif
    if (gz_ == nullptr) *why = "cannot open the compressed file";
    return gz_ != nullptr;
  }
  size_t Read(char* to, size_t bytes) {
    if (file_ != nullptr) {
      const size_t n = fread(to, 1, bytes, file_);
      if (n < bytes && ferror(file_) != 0) readErrno_ = errno;
      return n;
    }
    const int n = gzread(gz_, to, static_cast<unsigned>(bytes));
    if (n < 0) gzFailed_ = true;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Why the reading failed, or empty.
  std::string Failure() {
    if (file_ != nullptr) {
      return ferror(file_) != 0 ? std::string("cannot read the file: ") + strerror(readErrno_) : "";
    }
    int code = Z_OK;
    const char* message = gzerror(gz_, &code);
    if (gzFailed_ || (code != Z_OK && code != Z_STREAM_END)) {
      // zlib's message starts with the path, which the caller names already.
      std::string_view m = message != nullptr ? message : "damaged";
      if (m.size() > path_.size() + 2 && m.substr(0, path_.size()) == path_ &&
          m.substr(path_.size(), 2) == ": ") {
        m.remove_prefix(path_.size() + 2);
      }
      return "cannot decompress the file: " + std::string(m);
    }
    return "";
  }
  ~PieceFile() {
    if (file_ != nullptr) fclose(file_);
    if (gz_ != nullptr) gzclose(gz_);
  }

 private:
  FILE* file_ = nullptr;
  gzFile gz_ = nullptr;
  std::string path_;
  bool gzFailed_ = false;
  int readErrno_ = 0;
};

}  // namespace

bool IsGzip(std::string_view bytes) { return StartsWithGzipMagic(bytes); }

bool Gunzip(std::string_view bytes, std::string* out, std::string* why) {
  out->clear();
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) {  // 16: a gzip header and trailer
    *why = "cannot decompress the input: zlib failed to start";
    return false;
  }
  std::vector<char> buffer(kPiece);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  int code = Z_OK;
  // Input beyond 4 GB is given in turns, as avail_in is 32 bits wide.
  size_t left = bytes.size();
  auto feed = [&]() {
    const uInt n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    z.avail_in += n;
    left -= n;
  };
  feed();
  while (true) {
    if (z.avail_in == 0 && left > 0) feed();
    z.next_out = reinterpret_cast<Bytef*>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    code = inflate(&z, Z_NO_FLUSH);
    out->append(buffer.data(), buffer.size() - z.avail_out);
    if (code == Z_STREAM_END) {
      // Streams written one after another read as one, as gzip reads them.
      if (z.avail_in == 0 && left == 0) break;
      if (inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (code == Z_OK) continue;
    if (code == Z_BUF_ERROR && z.avail_in == 0 && left == 0) {
      *why = "cannot decompress the input: unexpected end of file";
    } else {
      *why = std::string("cannot decompress the input: ") + (z.msg != nullptr ? z.msg : "damaged");
    }
    inflateEnd(&z);
    out->clear();
    return false;
  }
  inflateEnd(&z);
  return true;
}

bool Utf16ToUtf8(std::string_view bytes, bool littleEndian, std::string* out) {
  out->clear();
  if (bytes.size() % 2 != 0) return false;
  out->reserve(bytes.size() / 2);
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
  PieceFile f;
  if (!f.Open(path_, why)) return false;
  std::vector<char> buffer(kFirstPiece);
  bool first = true;
  size_t n = 0;
  while ((n = f.Read(buffer.data(), buffer.size())) > 0) {
    const std::string_view piece(buffer.data(), n);
    if (first) {
      first = false;
      if (const int mark = Utf16Mark(piece)) {
        // UTF-16 files are converted whole; they are rare and small.
        std::string bytes(piece);
        while ((n = f.Read(buffer.data(), buffer.size())) > 0) bytes.append(buffer.data(), n);
        *why = f.Failure();
        if (!why->empty()) return false;
        return Utf16Pieces(bytes, mark, handler, why);
      }
    }
    if (!handler(piece)) return true;
    if (n == buffer.size() && n < kPiece) buffer.resize(kPiece);  // a larger file
  }
  *why = f.Failure();
  return why->empty();
}

}  // namespace orvik::cli
