// Waiting for bar files to change, and for Ctrl-C, for `scan --watch`.
// On Linux the files and folders watched wake the wait through inotify as
// soon as they are written; elsewhere (and as a fallback) the wait is a
// plain timeout, after which the caller looks at the files again.
#ifndef ORVIK_TOOLS_ORVIK_CHANGE_WAIT_H_
#define ORVIK_TOOLS_ORVIK_CHANGE_WAIT_H_

#include <string>

namespace orvik::cli {

class ChangeWait {
 public:
  // Catches Ctrl-C (SIGINT, or the console's Ctrl-C and Ctrl-Break) while
  // it lives, setting Interrupted() instead of ending the process.
  ChangeWait();
  ~ChangeWait();
  ChangeWait(const ChangeWait&) = delete;
  ChangeWait& operator=(const ChangeWait&) = delete;

  // Wakes Wait when path (a file or a folder) changes; a path that cannot
  // be watched (or a system without inotify) is left to the timeout.
  // Watching a path twice costs nothing.
  void Add(const std::string& path);
  // Returns after a change, Ctrl-C or `seconds`, whichever comes first.
  void Wait(double seconds);
  static bool Interrupted();

 private:
  int inotify_ = -1;
};

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_CHANGE_WAIT_H_
