// The system calls under AtomicOutputFile: opening its temporary file with
// the target's permissions, closing, renaming over the target, and telling
// whether a file may be written or is standard input. Every function
// returns 0 or an errno value (Windows codes mapped by ErrnoOfSystemError).
#ifndef ORVIK_TOOLS_ORVIK_OUTPUT_FILE_HANDLES_H_
#define ORVIK_TOOLS_ORVIK_OUTPUT_FILE_HANDLES_H_

#include <stdint.h>

#include <string>

namespace orvik::cli {

// A handle for CheckedWriter: a file descriptor, or a Windows HANDLE.
constexpr intptr_t kNoHandle = -1;

// Opens path (UTF-8) for writing as it is, created or emptied: a FIFO or
// a device.
int OpenStraight(const std::string& path, intptr_t* handle);

// Creates the temporary file path, which must not exist yet (EEXIST when
// it does). When like is not empty, the new file takes like's mode and,
// where the system lets the user, its owner and group; else it gets the
// default mode under the umask (0666 & ~umask). On Windows the file is
// marked to be deleted when its handle closes, so that a run that ends in
// any way before CloseHandleOf(..., keep) leaves nothing behind.
int OpenTemporary(const std::string& path, const std::string& like, intptr_t* handle);

// Closes handle. For a temporary file, abandon false keeps the file (it is
// renamed next); true lets it go.
int CloseHandleOf(intptr_t handle, bool temporary, bool abandon);

// Renames from over to (both UTF-8); on Windows an existing to keeps its
// attributes and security.
int RenameOver(const std::string& from, const std::string& to);

// Whether the existing file path must not be replaced: the user may not
// write it. For root, who may write anything, a file with no write
// permission bit at all counts as write-protected. On Windows: the
// read-only attribute.
bool IsWriteProtected(const std::string& path);

// Whether path is a device rather than a disk file. On Windows the file
// system may not know a device at all (under wine, /dev/full has no
// attributes), so the open file's type decides; elsewhere false, the file's
// status tells.
bool IsDevice(const std::string& path);

// Whether standard input is the regular file path is (the same device and
// inode; on Windows the same volume and file index).
bool IsStandardInput(const std::string& path);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_OUTPUT_FILE_HANDLES_H_
