// Opening files by UTF-8 names, and writing output files so that no partial file is
// ever left behind: the text goes to a temporary file beside the target,
// which is renamed over the target only once everything is written. A
// target that is a symlink is written through (the link stays, its target
// gets the text); one that exists and is no regular file (a FIFO, a device
// such as /dev/stdout or /dev/null) is written straight into, never renamed
// over. An output that is one of the command's input files (or the file
// standard input reads) is refused, and so is an existing target the user
// may not write (file_handles.h: IsWriteProtected). The temporary file
// takes an existing target's mode and owner, or the default mode under the
// umask. A SIGINT or SIGTERM while writing removes the temporary file; on
// Windows it is deleted when its handle closes, however the run ends, until
// Commit clears that. A target named .gz (or .svgz) gets the text
// gzip-compressed (gzip_stream.h).
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_FILE_IO_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_FILE_IO_H_

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>
#include <string_view>

namespace orvik::cli {

// Opens a file named in UTF-8, through the wide-character API on Windows so
// that names outside the ANSI code page work (a name that is not UTF-8 is
// taken as ANSI). Null with errno set on failure.
FILE* OpenFileUtf8(const std::string& path, const char* mode);

#if defined(_WIN32)
// The UTF-16 form of a UTF-8 name in *w; false, with *w as it was, when s
// is not UTF-8.
bool WideFromUtf8(const std::string& s, std::wstring* w);
#endif

// True when name ends in tail (written in lower case) in any case of its
// ASCII letters: "bars.CSV.GZ" ends in ".gz", "Chart.HTML" in ".html".
bool NameEndsWith(std::string_view name, std::string_view tail);

// Removes the file named in UTF-8; false when it cannot.
bool RemoveFileUtf8(const std::string& path);

// The input files of the current command: an output that is one of them
// (the same file, also through another path, a link or a hard link) is
// refused; "-" stands for standard input, refused when it reads the
// output's file. ForgetInputs starts a new command. Safe from several threads.
void RememberInput(const std::string& path);
void ForgetInputs();

class CheckedWriter;
class GzipStream;

// An output file under construction. Write appends to the temporary file
// (compressed when IsGzipName(target)); Commit closes it and renames it
// over the target. Anything that fails, or a file destroyed before Commit,
// removes the temporary file and leaves the target as it was. Every write,
// the close and the rename are checked: errors throw CommandError "cannot
// write NAME: REASON" with the name escaped (message_escape.h) and the
// system's reason (checked_writer.h: ErrorReason); an output that is an
// input throws UsageError before anything is written.
class AtomicOutputFile {
 public:
  explicit AtomicOutputFile(std::string target);
  ~AtomicOutputFile();
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  void Write(std::string_view text);
  void Commit();

  const std::string& target() const { return target_; }
  // Empty when the target is written straight into.
  const std::string& temporary() const { return temporary_; }

 private:
  void Abandon();
  void WriteBytes(std::string_view bytes);
  [[noreturn]] void ThrowWriteError(int error) const;
  std::string target_;
  std::string final_;                      // the target with its symlinks followed
  std::string temporary_;                  // empty: writing straight into final_
  intptr_t handle_ = -1;                   // kNoHandle (-1): closed
  std::unique_ptr<CheckedWriter> writer_;  // writes to handle_
  std::unique_ptr<GzipStream> gzip_;       // null: the text is written as it is
};

// Writes text to the target through an AtomicOutputFile.
void WriteFileAtomically(const std::string& target, std::string_view text);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_FILE_IO_H_
