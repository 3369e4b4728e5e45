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

bool RenameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* content, std::string* why) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *why = std::string("cannot open: ") + strerror(errno);
    return false;
  }
  content->clear();
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) content->append(buffer, n);
  const bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) {
    *why = "cannot read the file";
    return false;
  }
  return true;
}

AtomicOutputFile::AtomicOutputFile(std::string target) : target_(std::move(target)) {
  temporary_ = target_ + "." + std::to_string(ProcessId()) + ".tmp";
  file_ = fopen(temporary_.c_str(), "wb");
  if (file_ == nullptr) {
    throw CommandError("cannot write " + target_ + ": " + strerror(errno));
  }
}

AtomicOutputFile::~AtomicOutputFile() { Abandon(); }

void AtomicOutputFile::Abandon() {
  if (file_ == nullptr) return;
  fclose(file_);
  file_ = nullptr;
  remove(temporary_.c_str());
}

void AtomicOutputFile::Write(std::string_view text) {
  if (file_ == nullptr) throw CommandError("cannot write " + target_ + ": already closed");
  if (!text.empty() && fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    const std::string why = strerror(errno);
    Abandon();
    throw CommandError("cannot write " + target_ + ": " + why);
  }
}

void AtomicOutputFile::Commit() {
  if (file_ == nullptr) throw CommandError("cannot write " + target_ + ": already closed");
  const bool closed = fclose(file_) == 0;
  file_ = nullptr;
  if (!closed || !RenameOver(temporary_, target_)) {
    remove(temporary_.c_str());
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
