/*
 * Builds an output file beside its target and renames it into place on Commit, so that a regular
 * target is not touched while the text is still being written. The AtomicOutputFile constructor
 * compares the target with the inputs noted by RememberInput, which therefore has to run first.
 * Write sends text, compressed when the name asks for it, to a CheckedWriter; a failed write, or
 * destruction without Commit, removes the temporary file. Its path also sits in a process-wide
 * slot, from which a signal handler can delete it. FIFOs and devices skip all this and are written
 * directly.
 */
#include "tools/orvik/output/file_io.h"

#include <errno.h>
#include <signal.h>
#include <string.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_handles.h"
#include "tools/orvik/output/gzip_stream.h"
#include "tools/orvik/output/message_escape.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvik::cli {
namespace {

namespace fs = std::filesystem;

int ProcessId() {
#if defined(_WIN32)
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

// The temporary files being written, for the signal handler: fixed slots,
// so that the handler only reads memory that is always there.
constexpr int kSlots = 8;
// The terminating zero counts, so the longest path a slot takes has 4095 bytes.
constexpr size_t kPathBytes = 4096;
char gTemporary[kSlots][kPathBytes];
std::atomic<bool> gUsed[kSlots];
std::once_flag gHandlersInstalled;

// Takes no lock, because the interrupted thread might be holding it; the atomic flags alone say
// which slots to read.
extern "C" void RemoveTemporariesAndDie(int sig) {
  for (int k = 0; k < kSlots; ++k) {
    if (gUsed[k].load()) {
#if defined(_WIN32)
      DeleteFileA(gTemporary[k]);
#else
      unlink(gTemporary[k]);
#endif
    }
  }
  // With the default action back, raising the signal again ends the process by it, instead of
  // going on where it was interrupted.
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
#if defined(_WIN32)
  signal(SIGINT, RemoveTemporariesAndDie);
  signal(SIGTERM, RemoveTemporariesAndDie);
#else
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndDie;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    // A signal the caller ignores (nohup, a background job) stays ignored.
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
#endif
}

// The slot holding path, or -1 when every slot is taken (the file is then
// still removed on failure, but not on a signal).
int Register(const std::string& path) {
  // Handlers come with the first temporary file, so a run that makes none keeps its signal
  // handling.
  std::call_once(gHandlersInstalled, InstallHandlers);
  if (path.size() >= kPathBytes) return -1;
  static std::mutex slots;
  std::lock_guard<std::mutex> lock(slots);
  for (int k = 0; k < kSlots; ++k) {
    if (gUsed[k].load()) continue;
    // The path is complete, zero included, before the flag is set; the other order would let the
    // handler read half a name.
    memcpy(gTemporary[k], path.c_str(), path.size() + 1);
    gUsed[k].store(true);
    return k;
  }
  return -1;
}

void Unregister(const std::string& path) {
  for (int k = 0; k < kSlots; ++k) {
    // Only the flag is cleared. A path that got no slot matches nothing, so callers need not look
    // at what Register returned.
    if (gUsed[k].load() && path == gTemporary[k]) gUsed[k].store(false);
  }
}

// Guards gInputs, in which the entry "-" stands for standard input.
std::mutex gInputsMutex;
std::vector<std::string> gInputs;

// path with every symlink of its last component followed; empty when a
// link leads into /proc or /dev/fd, whose links name open files (such as
// /dev/stdout) rather than paths to rename over.
fs::path FollowLinks(const fs::path& path) {
  fs::path p = path;
  // The limit ends a circle of links, which would otherwise be followed forever.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(p, ec)) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative link counts from the folder it lies in: /data/out pointing to run/a.txt gives
    // /data/run/a.txt.
    p = to.is_absolute() ? to : p.parent_path() / to;
    const std::string text = p.generic_string();
    if (text.rfind("/proc/", 0) == 0 || text.rfind("/dev/fd/", 0) == 0) return fs::path();
  }
  return p;
}

}  // namespace

#if defined(_WIN32)
bool WideFromUtf8(const std::string& s, std::wstring* w) {
  // MB_ERR_INVALID_CHARS makes bad UTF-8 fail instead of being replaced, which is how callers know
  // to fall back to the ANSI name. Empty text also counts 0 characters, but is valid.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                    static_cast<int>(s.size()), nullptr, 0);
  if (n <= 0 && !s.empty()) return false;
  w->assign(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w->data(), n);
  return true;
}
#endif

FILE* OpenFileUtf8(const std::string& path, const char* mode) {
#if defined(_WIN32)
  std::wstring wpath, wmode;
  if (!WideFromUtf8(path, &wpath) || !WideFromUtf8(mode, &wmode)) {
    // Not UTF-8: a name in the ANSI code page, as older callers pass.
    return fopen(path.c_str(), mode);
  }
  return _wfopen(wpath.c_str(), wmode.c_str());
#else
  return fopen(path.c_str(), mode);
#endif
}

// Only s is lowered, and only its ASCII letters, so tail must be given in lower case: "DATA.GZ"
// ends with ".gz", but nothing ends with ".GZ". An empty tail fits every name.
bool NameEndsWith(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  s.remove_prefix(s.size() - tail.size());
  for (size_t k = 0; k < tail.size(); ++k) {
    const char c = s[k] >= 'A' && s[k] <= 'Z' ? static_cast<char>(s[k] - 'A' + 'a') : s[k];
    if (c != tail[k]) return false;
  }
  return true;
}

bool RemoveFileUtf8(const std::string& path) {
#if defined(_WIN32)
  std::wstring wide;
  if (WideFromUtf8(path, &wide)) return _wremove(wide.c_str()) == 0;
#endif
  return remove(path.c_str()) == 0;
}

void RememberInput(const std::string& path) {
  std::lock_guard<std::mutex> lock(gInputsMutex);
  gInputs.push_back(path);
}

void ForgetInputs() {
  std::lock_guard<std::mutex> lock(gInputsMutex);
  gInputs.clear();
}

AtomicOutputFile::AtomicOutputFile(std::string target) : target_(std::move(target)) {
  const fs::path targetPath = fs::u8path(target_);
  const std::string name = EscapeForMessage(target_);
  {
    std::lock_guard<std::mutex> lock(gInputsMutex);
    for (const std::string& input : gInputs) {
      if (input == "-") {
        if (IsStandardInput(target_)) {
          throw UsageError("the output " + name +
                           " is the standard input; write the output to another file");
        }
        continue;
      }
      std::error_code ec;
      // Compares the files themselves, so a link to the input or another spelling of its path is
      // caught. A target that does not exist yet is no match.
      if (fs::equivalent(fs::u8path(input), targetPath, ec) && !ec) {
        throw UsageError("the output " + name + " is the input " + EscapeForMessage(input) +
                         "; write the output to another file");
      }
    }
  }
  // Renaming over a symlink would replace the link, so final_ is the file it leads to.
  final_ = FollowLinks(targetPath).u8string();
  std::error_code ec;
  const fs::file_status status = fs::status(targetPath, ec);
  if (fs::is_directory(status)) throw CommandError("cannot write " + name + ": it is a folder");
  int error = 0;
  if (final_.empty() || (fs::exists(status) && !fs::is_regular_file(status)) || IsDevice(final_)) {
    // A FIFO, a device or an open file of the process: written into as it is.
    final_ = target_;
    error = OpenStraight(final_, &handle_);
  } else {
    if (fs::exists(status) && IsWriteProtected(final_)) {
      throw CommandError("cannot write " + name +
                         ": it is write-protected; make it writable or write to another file");
    }
    // The process number keeps runs side by side apart, and staying in the target's folder keeps
    // the rename within one file system. For out.csv and process 4711 the names are
    // out.csv.4711.tmp, then out.csv.4711.1.tmp.
    const std::string stem = final_ + "." + std::to_string(ProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
      temporary_ = stem + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".tmp";
      // Registered before it is created, so that a signal right after the creation still finds it.
      Register(temporary_);
      error = OpenTemporary(temporary_, fs::exists(status) ? final_ : std::string(), &handle_);
      if (error == 0) break;
      Unregister(temporary_);
      if (error != EEXIST) break;  // a leftover of an earlier run: try the next name
    }
  }
  if (error != 0) {
    // The destructor does not run after a throw from here; no handle is open, and a failed
    // temporary file has already been unregistered.
    temporary_.clear();
    handle_ = kNoHandle;
    throw CommandError("cannot write " + name + ": " + ErrorReason(error));
  }
  writer_ = std::make_unique<CheckedWriter>(handle_);
  // The name as given decides on gzip, not the one a link leads to.
  if (IsGzipName(target_)) gzip_ = std::make_unique<GzipStream>();
}

AtomicOutputFile::~AtomicOutputFile() { Abandon(); }

// Does its work once: after a failed write or a Commit handle_ is kNoHandle, and the destructor
// finds nothing to do. A file written directly is only closed and keeps what it got.
void AtomicOutputFile::Abandon() {
  if (handle_ == kNoHandle) return;
  CloseHandleOf(handle_, !temporary_.empty(), true);
  handle_ = kNoHandle;
  if (!temporary_.empty()) {
    RemoveFileUtf8(temporary_);
    Unregister(temporary_);
  }
}

void AtomicOutputFile::Write(std::string_view text) {
  if (handle_ == kNoHandle) {
    throw CommandError("cannot write " + EscapeForMessage(target_) + ": already closed");
  }
  if (gzip_ == nullptr) {
    WriteBytes(text);
    return;
  }
  std::string bytes;
  gzip_->Add(text, &bytes);
  WriteBytes(bytes);
}

void AtomicOutputFile::WriteBytes(std::string_view text) {
  if (!writer_->Write(text)) {
    const int error = writer_->error();
    // The temporary file is gone before the exception leaves, and a later Write or Commit reports
    // "already closed".
    Abandon();
    ThrowWriteError(error);
  }
}

void AtomicOutputFile::ThrowWriteError(int error) const {
  throw CommandError("cannot write " + EscapeForMessage(target_) + ": " + ErrorReason(error));
}

void AtomicOutputFile::Commit() {
  if (handle_ == kNoHandle) {
    throw CommandError("cannot write " + EscapeForMessage(target_) + ": already closed");
  }
  if (gzip_ != nullptr) {
    std::string bytes;
    // The compressor's last bytes must be written before the close. If that write fails,
    // WriteBytes throws before the rename and a regular target keeps its content.
    gzip_->Finish(&bytes);
    gzip_.reset();
    WriteBytes(bytes);
  }
  // The result matters, since some file systems report a failed write only on closing.
  const int closeError = CloseHandleOf(handle_, !temporary_.empty(), false);
  handle_ = kNoHandle;
  if (temporary_.empty()) {
    if (closeError != 0) ThrowWriteError(closeError);
    return;
  }
  // A failed close rules out the rename, so a file that may be incomplete does not replace the
  // target.
  const int renameError = closeError != 0 ? closeError : RenameOver(temporary_, final_);
  if (renameError != 0) RemoveFileUtf8(temporary_);
  // The slot is given up only after the rename or removal; earlier, a signal in between would
  // leave the temporary file behind.
  Unregister(temporary_);
  if (closeError != 0) ThrowWriteError(closeError);
  if (renameError != 0) {
    throw CommandError("cannot write " + EscapeForMessage(target_) +
                       ": cannot rename the temporary file over it: " + ErrorReason(renameError));
  }
}

// When Write throws, the destructor of file cleans up and an existing regular target is unchanged,
// as only Commit renames.
void WriteFileAtomically(const std::string& target, std::string_view text) {
  AtomicOutputFile file(target);
  file.Write(text);
  file.Commit();
}

}  // namespace orvik::cli
