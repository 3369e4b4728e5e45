// Writing to a file descriptor or handle with every write checked, and the
// system's reason for a failure in the same words on Linux and Windows.
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_CHECKED_WRITER_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_CHECKED_WRITER_H_

#include <stddef.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::cli {

// The reason for the errno value error, as a message ends with it ("No
// space left on device"). The common reasons of a failed open or write
// have fixed words, so that both runners print the same bytes; others come
// from strerror.
std::string ErrorReason(int error);

// The errno value for a Windows system error code (GetLastError), so that a
// full disk is ENOSPC and a closed pipe EPIPE; EIO for codes without one.
int ErrnoOfSystemError(unsigned long code);

// Writes bytes to an open file: a POSIX file descriptor, or on Windows the
// handle of one (the C runtime's descriptor or CreateFileW's handle, as
// intptr_t). Write sends every byte or fails; a failure is kept (error())
// and every later Write fails at once. The writer neither buffers nor
// closes what it was given.
class CheckedWriter {
 public:
  explicit CheckedWriter(intptr_t handle) : handle_(handle) {}
  bool Write(std::string_view bytes);
  int error() const { return error_; }
  void Fail(int error) { error_ = error; }

 private:
  intptr_t handle_;
  int error_ = 0;
};

// The handle of standard output for a CheckedWriter.
intptr_t StandardOutputHandle();

// Makes every CheckedWriter fail with error once bytes bytes in all have
// been written through writers since the call, as a disk that fills up
// would; a negative bytes turns that off. For tests.
void FailWritesAfterForTesting(long long bytes, int error);

// A stream buffer over a CheckedWriter, 64 KB at a time. A failed write
// makes the stream bad; the writer keeps the reason.
class CheckedStreamBuffer : public std::streambuf {
 public:
  explicit CheckedStreamBuffer(intptr_t handle);
  ~CheckedStreamBuffer() override;
  const CheckedWriter& writer() const { return writer_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool Drain();
  CheckedWriter writer_;
  std::vector<char> buffer_;  // the put area
};

// Thrown when the reader of standard output went away (a closed pipe under
// Windows, where no SIGPIPE ends the process): the command stops without a
// message, as the Linux runner does on SIGPIPE.
class ReaderGone : public std::exception {
 public:
  const char* what() const noexcept override { return "the reader of standard output went away"; }
};

// Flushes out and throws CommandError "cannot write standard output:
// REASON" when anything written to it was refused; ReaderGone instead for a
// closed pipe under Windows. The reason is the writer's when out writes
// through a CheckedStreamBuffer, else "Input/output error".
void CheckStandardOutput(std::ostream& out);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_CHECKED_WRITER_H_
