/*
 * Opens, removes and replaces files by UTF-8 name, and builds an output file in two stages. The
 * AtomicOutputFile constructor opens the temporary file, Write appends to it, and Commit closes it
 * and renames it over the target. A non-null file_ marks the stage before Commit or a failure:
 * without it Write and Commit throw, and Abandon, which the destructor calls, does nothing.
 */
#include "tools/orvik/file_io.h"

#include <errno.h>
#include <string.h>

#include "tools/orvik/command_error.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvik::cli {
namespace {

int ProcessId() {
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

#if defined(_WIN32)
// The UTF-16 form of a UTF-8 name; false when it is not UTF-8.
bool Wide(const std::string& s, std::wstring* w) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                    static_cast<int>(s.size()), nullptr, 0);
  // An empty name also measures as 0, so a length of 0 is a failure only for non-empty input.
  if (n <= 0 && !s.empty()) return false;
  w->assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w->data(), n);
  return true;
}
#endif

bool RenameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  std::wstring wideFrom, wideTo;
  // Both names must convert; if either is not UTF-8, both go to the ANSI call, as OpenFileUtf8
  // does with such a name.
  if (Wide(from, &wideFrom) && Wide(to, &wideTo)) {
    return MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

FILE* OpenFileUtf8(const std::string& path, const char* mode) {
#if defined(_WIN32)
  std::wstring wpath, wmode;
  if (!Wide(path, &wpath) || !Wide(mode, &wmode)) {
    // Not UTF-8: a name in the ANSI code page, as older callers pass.
    return fopen(path.c_str(), mode);
  }
  return _wfopen(wpath.c_str(), wmode.c_str());
#else
  return fopen(path.c_str(), mode);
#endif
}

bool RemoveFileUtf8(const std::string& path) {
#if defined(_WIN32)
  std::wstring wide;
  if (Wide(path, &wide)) return _wremove(wide.c_str()) == 0;
#endif
  return remove(path.c_str()) == 0;
}

AtomicOutputFile::AtomicOutputFile(std::string target) : target_(std::move(target)) {
  // Process 4711 writing out.csv uses out.csv.4711.tmp, so two processes with the same target do
  // not share a temporary file.
  temporary_ = target_ + "." + std::to_string(ProcessId()) + ".tmp";
  file_ = OpenFileUtf8(temporary_, "wb");
  if (file_ == nullptr) {
    throw CommandError("cannot write " + target_ + ": " + strerror(errno));
  }
}

AtomicOutputFile::~AtomicOutputFile() { Abandon(); }

void AtomicOutputFile::Abandon() {
  if (file_ == nullptr) return;
  fclose(file_);
  file_ = nullptr;
  RemoveFileUtf8(temporary_);
}

void AtomicOutputFile::Write(std::string_view text) {
  if (file_ == nullptr) throw CommandError("cannot write " + target_ + ": already closed");
  if (!text.empty() && fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    // Taken before Abandon, whose fclose and remove may change errno.
    const std::string why = strerror(errno);
    Abandon();
    throw CommandError("cannot write " + target_ + ": " + why);
  }
}

void AtomicOutputFile::Commit() {
  if (file_ == nullptr) throw CommandError("cannot write " + target_ + ": already closed");
  // fclose flushes the buffered bytes, so a full disk may show only here; the rename is then
  // skipped and the target stays as it was.
  const bool closed = fclose(file_) == 0;
  // Cleared even when fclose failed: the stream is gone either way and the destructor must not
  // close it again.
  file_ = nullptr;
  if (!closed || !RenameOver(temporary_, target_)) {
    RemoveFileUtf8(temporary_);
    throw CommandError("cannot write " + target_ + (closed ? ": cannot rename the "
                                                           "temporary file over it"
                                                           : ": the disk refused the data"));
  }
}

void WriteFileAtomically(const std::string& target, std::string_view text) {
  AtomicOutputFile file(target);
  file.Write(text);
  file.Commit();
}

}  // namespace orvik::cli
