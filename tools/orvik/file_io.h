// Opening files by UTF-8 names, and writing output files so that no partial file is
// ever left behind: the text goes to a temporary file beside the target,
// which is renamed over the target only once everything is written.
#ifndef ORVIK_TOOLS_ORVIK_FILE_IO_H_
#define ORVIK_TOOLS_ORVIK_FILE_IO_H_

#include <stdio.h>

#include <string>
#include <string_view>

namespace orvik::cli {

// Opens a file named in UTF-8, through the wide-character API on Windows so
// that names outside the ANSI code page work (a name that is not UTF-8 is
// taken as ANSI). Null with errno set on failure.
FILE* OpenFileUtf8(const std::string& path, const char* mode);

// Removes the file named in UTF-8; false when it cannot.
bool RemoveFileUtf8(const std::string& path);

// An output file under construction. Write appends to the temporary file;
// Commit closes it and renames it over the target. Anything that fails, or
// a file destroyed before Commit, removes the temporary file and leaves the
// target as it was. Errors throw CommandError naming the target.
class AtomicOutputFile {
 public:
  explicit AtomicOutputFile(std::string target);
  ~AtomicOutputFile();
  AtomicOutputFile(const AtomicOutputFile&) = delete;
  AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

  void Write(std::string_view text);
  void Commit();

  const std::string& target() const { return target_; }
  const std::string& temporary() const { return temporary_; }

 private:
  void Abandon();
  std::string target_;
  std::string temporary_;
  FILE* file_ = nullptr;
};

// Writes text to the target through an AtomicOutputFile.
void WriteFileAtomically(const std::string& target, std::string_view text);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_FILE_IO_H_
