/*
 * Sends output to a descriptor or handle in a loop until every byte is out or an error is
 * recorded, and gives error codes fixed wording. CheckedStreamBuffer gathers stream text in a put
 * area and hands it to its CheckedWriter when the area is full, on a flush and on destruction. The
 * first failed write stays recorded in the writer, so CheckStandardOutput still finds the reason
 * after the stream has gone bad. Two atomics shared by all writers of the process hold the failure
 * a test injects.
 */
#include "tools/orvik/output/checked_writer.h"

#include <errno.h>
#include <string.h>

#include <atomic>

#include "tools/orvik/output/errors.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvik::cli {
namespace {

constexpr size_t kStreamBufferBytes = 64 * 1024;

// The bytes the writers may still write before the injected failure; -1:
// no failure is injected.
std::atomic<long long> gBytesBeforeFailure{-1};
std::atomic<int> gInjectedError{0};

// The part of bytes the injected failure lets through; bytes.size() when none is set.
size_t AllowedBytes(size_t size) {
  // Compare-and-exchange keeps two threads from spending the same bytes; a lost race reloads left
  // and computes again. With 10 left, a write of 4 leaves 6; a next write of 8 gets 6 and leaves
  // 0.
  long long left = gBytesBeforeFailure.load();
  while (left >= 0) {
    const long long take =
        left < static_cast<long long>(size) ? left : static_cast<long long>(size);
    if (gBytesBeforeFailure.compare_exchange_weak(left, left - take))
      return static_cast<size_t>(take);
  }
  return size;
}

}  // namespace

std::string ErrorReason(int error) {
  switch (error) {
    case ENOSPC: return "No space left on device";
    case EPIPE: return "Broken pipe";
    case EIO: return "Input/output error";
    case EACCES: return "Permission denied";
    case EPERM: return "Operation not permitted";
    case ENOENT: return "No such file or directory";
    case EROFS: return "Read-only file system";
    case EFBIG: return "File too large";
    case EEXIST: return "File exists";
    case EISDIR: return "Is a directory";
    case ENOTDIR: return "Not a directory";
    case EBADF: return "Bad file descriptor";
    case EINVAL: return "Invalid argument";
    case ENOMEM: return "Cannot allocate memory";
    case EMFILE: return "Too many open files";
    case EBUSY: return "Device or resource busy";
    case EXDEV: return "Invalid cross-device link";
    case ENAMETOOLONG: return "File name too long";
#if defined(EDQUOT)
    case EDQUOT: return "Disk quota exceeded";
#endif
    default: return strerror(error);
  }
}

int ErrnoOfSystemError(unsigned long code) {
#if defined(_WIN32)
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
#else
  (void)code;
  return EIO;
#endif
}

bool CheckedWriter::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  // The allowed part is really written before the injected error is set, so a test sees the
  // partial output a filling disk leaves.
  const size_t allowed = AllowedBytes(bytes.size());
  const char* p = bytes.data();
  size_t left = allowed;
  while (left > 0) {
#if defined(_WIN32)
    // WriteFile takes a 32-bit count, so longer text goes out in pieces of at most 1 GiB.
    const DWORD piece = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle_), p, piece, &written, nullptr)) {
      error_ = ErrnoOfSystemError(GetLastError());
      return false;
    }
    // A call that succeeds but writes nothing would keep this loop running forever, so it counts
    // as a full disk.
    if (written == 0) {
      error_ = ENOSPC;
      return false;
    }
#else
    const ssize_t written = ::write(static_cast<int>(handle_), p, left);
    if (written < 0) {
      // A signal came before any byte was written: the same bytes are tried again.
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (written == 0) {
      error_ = ENOSPC;
      return false;
    }
#endif
    p += written;
    left -= static_cast<size_t>(written);
  }
  if (allowed < bytes.size()) {
    error_ = gInjectedError.load();
    return false;
  }
  return true;
}

intptr_t StandardOutputHandle() {
#if defined(_WIN32)
  return _get_osfhandle(1);
#else
  return 1;
#endif
}

void FailWritesAfterForTesting(long long bytes, int error) {
  // The error goes in before the allowance, so a writer that sees the new allowance also finds its
  // error.
  gInjectedError.store(error);
  gBytesBeforeFailure.store(bytes < 0 ? -1 : bytes);
}

CheckedStreamBuffer::CheckedStreamBuffer(intptr_t handle)
    : writer_(handle), buffer_(kStreamBufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// The result is dropped here; a caller that must know of a failure flushes first.
CheckedStreamBuffer::~CheckedStreamBuffer() { Drain(); }

bool CheckedStreamBuffer::Drain() {
  const bool ok = writer_.Write(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
  // The area is emptied after a failure too: refused text is not kept, and no later flush sends it
  // again.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return ok;
}

CheckedStreamBuffer::int_type CheckedStreamBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // A call with eof only asks for the drain; not_eof returns a value that does not read as
  // failure. Any other character fits, as the area is now empty.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize CheckedStreamBuffer::xsputn(const char* s, std::streamsize n) {
  const size_t size = static_cast<size_t>(n);
  // With 65,000 of the 65,536 bytes used, a text of 536 bytes is still copied; one of 537 drains
  // the buffer and goes straight to the writer, which keeps the order of the output.
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  // More than the buffer holds: what is buffered, then the text straight.
  if (!Drain() || !writer_.Write(std::string_view(s, size))) return 0;
  return n;
}

int CheckedStreamBuffer::sync() { return Drain() ? 0 : -1; }

void CheckStandardOutput(std::ostream& out) {
  // Text still in the buffer has not met the system yet, so its failure shows only after this
  // flush.
  out.flush();
  if (out) return;
  const auto* buffer = dynamic_cast<const CheckedStreamBuffer*>(out.rdbuf());
  const int error =
      buffer != nullptr && buffer->writer().error() != 0 ? buffer->writer().error() : EIO;
#if defined(_WIN32)
  if (error == EPIPE) throw ReaderGone();
#endif
  throw CommandError("cannot write standard output: " + ErrorReason(error));
}

}  // namespace orvik::cli
