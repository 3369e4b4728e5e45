// The gzip stream of output files named .gz: text in, compressed bytes
// out, with every byte of the stream fixed by the text alone, so that the
// Linux and the Windows runner write the same file for the same text.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_GZIP_STREAM_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_GZIP_STREAM_H_

#include <memory>
#include <string>
#include <string_view>

namespace orvik::cli {

// True for a name ending in .gz in any case (bars.csv.gz, bars.CSV.GZ).
bool HasGzSuffix(std::string_view path);

// True for a name whose file is written gzip-compressed: one ending in .gz
// in any case (bars.csv.gz, which the reader takes back) or in .svgz.
bool IsGzipName(std::string_view path);

// Compresses text into one gzip member: deflate at level 6 with a 32 KB
// window, and a header that holds no time, no name and the "unknown" system
// byte (255), so that the bytes depend on nothing but the text and the zlib
// version (both runners build with 1.2.13). gzip -dc and the runner's
// reader read it. Failures (zlib out of memory) throw CommandError.
class GzipStream {
 public:
  GzipStream();
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // Appends to *out the compressed bytes that text completes; zlib keeps
  // the rest until the next call or Finish.
  void Add(std::string_view text, std::string* out);
  // Appends the stream's last bytes (the trailer with CRC and length).
  // REQUIRES: called once; no Add after it.
  void Finish(std::string* out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_GZIP_STREAM_H_
