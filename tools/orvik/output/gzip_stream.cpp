#include "tools/orvik/output/gzip_stream.h"

#include <assert.h>
#include <zlib.h>

#include <limits>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_io.h"

namespace orvik::cli {
namespace {

// gzip's own default. Level 1 takes about half the time, but its files are
// half as large again (1.7 MB against 1.1 MB for run's 12 MB of 250 days).
constexpr int kLevel = 6;
constexpr int kWindowBits = 15;  // a 32 KB window; + 16 asks zlib for the gzip wrapper
constexpr int kMemLevel = 8;
constexpr int kUnknownSystem = 255;

}  // namespace

bool HasGzSuffix(std::string_view path) { return NameEndsWith(path, ".gz"); }

bool IsGzipName(std::string_view path) { return HasGzSuffix(path) || NameEndsWith(path, ".svgz"); }

struct GzipStream::State {
  z_stream z{};
  gz_header header{};  // zlib reads it while writing the first bytes
  bool finished = false;
};

GzipStream::GzipStream() : state_(std::make_unique<State>()) {
  z_stream& z = state_->z;
  if (deflateInit2(&z, kLevel, Z_DEFLATED, kWindowBits + 16, kMemLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw CommandError("cannot start the gzip stream: out of memory");
  }
  // Without this header zlib writes the building system's byte (3 on
  // Linux, 10 on Windows); time 0 means no time, as gzip -n writes.
  state_->header.os = kUnknownSystem;
  state_->header.time = 0;
  deflateSetHeader(&z, &state_->header);
}

GzipStream::~GzipStream() { deflateEnd(&state_->z); }

namespace {

// Runs deflate over in with flush, appending everything it gives to out.
void Deflate(z_stream& z, std::string_view in, int flush, std::string* out) {
  constexpr size_t kPiece = std::numeric_limits<uInt>::max() / 2;  // avail_in is 32 bits
  char buffer[1 << 15];
  do {
    const size_t piece = in.size() < kPiece ? in.size() : kPiece;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(piece);
    in.remove_prefix(piece);
    const int pieceFlush = in.empty() ? flush : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof(buffer);
      status = deflate(&z, pieceFlush);
      if (status == Z_STREAM_ERROR) throw CommandError("the gzip stream failed");
      out->append(buffer, sizeof(buffer) - z.avail_out);
    } while (z.avail_out == 0 || (pieceFlush == Z_FINISH && status != Z_STREAM_END));
  } while (!in.empty());
}

}  // namespace

void GzipStream::Add(std::string_view text, std::string* out) {
  assert(!state_->finished);
  if (!text.empty()) Deflate(state_->z, text, Z_NO_FLUSH, out);
}

void GzipStream::Finish(std::string* out) {
  assert(!state_->finished);
  state_->finished = true;
  Deflate(state_->z, std::string_view(), Z_FINISH, out);
}

}  // namespace orvik::cli
