/*
 * Carries out the file operations that differ between Windows and POSIX, with errors of both given
 * as errno values. A temporary file is created by OpenTemporary, written through its handle,
 * closed by CloseHandleOf and only then moved by RenameOver. On Windows it carries a
 * delete-on-close mark from its creation until a close that keeps it; on POSIX the caller removes
 * an abandoned one. The remaining functions answer yes or no about a path, before anything is
 * opened for writing.
 */
#include "tools/orvik/output/file_handles.h"

#include <errno.h>
#include <string.h>

#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/file_io.h"

#if defined(_WIN32)
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0602
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602  // FileIdInfo; older systems answer the call with an error
#endif
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvik::cli {
namespace {

#if defined(_WIN32)
// A name that is not valid UTF-8 is read in the ANSI code page. The first conversion only counts
// the characters and the second fills them in; a count of 0 or less gives an empty name.
std::wstring WideOrAnsi(const std::string& s) {
  std::wstring w;
  if (WideFromUtf8(s, &w)) return w;
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  w.assign(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

int LastError() { return ErrnoOfSystemError(GetLastError()); }

// Needs a handle with DELETE access, which OpenTemporary asks for.
bool MarkForDeletion(HANDLE h, bool deleteIt) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = deleteIt ? TRUE : FALSE;
  return SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

// What tells one file from another: the volume and the file index, with the
// size and the last write time where the volume is not known.
struct FileIdentity {
  unsigned long long volume = 0;  // 0: not known
  unsigned long long index = 0;
  long long size = 0;
  long long written = 0;
};

// GetFileInformationByHandle answers for every disk file under Windows;
// wine answers only FileIdInfo for a standard handle it made from a Unix
// file, with volume 0.
bool IdentityOf(HANDLE h, FileIdentity* id) {
  // Pipes and consoles are turned away here, as only disk files can be compared by index.
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(h, &info)) {
    id->volume = info.dwVolumeSerialNumber;
    // The halves are joined into 64 bits: high 1 and low 5 give 4294967301.
    id->index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    id->written = (static_cast<long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                  info.ftLastWriteTime.dwLowDateTime;
    return true;
  }
  FILE_ID_INFO fileId{};
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h, FileIdInfo, &fileId, sizeof fileId) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
    return false;
  }
  id->volume = fileId.VolumeSerialNumber;
  // The identifier is an array of 16 bytes, of which the first 8 fill index.
  memcpy(&id->index, fileId.FileId.Identifier, sizeof id->index);
  id->size = standard.EndOfFile.QuadPart;
  id->written = basic.LastWriteTime.QuadPart;
  return true;
}
#endif

}  // namespace

int OpenStraight(const std::string& path, intptr_t* handle) {
#if defined(_WIN32)
  const HANDLE h =
      CreateFileW(WideOrAnsi(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  *handle = reinterpret_cast<intptr_t>(h);
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  *handle = fd;
#endif
  return 0;
}

int OpenTemporary(const std::string& path, const std::string& like, intptr_t* handle) {
#if defined(_WIN32)
  // The file inherits the folder's security; RenameOver gives it the
  // target's. Deleting it on close until the rename is what removes it when
  // the run is stopped by Ctrl-C, Ctrl-Break, a closed console or a kill.
  (void)like;
  // CREATE_NEW fails when the name is taken, so another file is never overwritten. DELETE access
  // is there for the mark set next.
  const HANDLE h = CreateFileW(WideOrAnsi(path).c_str(), GENERIC_WRITE | DELETE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  if (!MarkForDeletion(h, true)) {
    // The code is read before CloseHandle and DeleteFileW, which may replace it.
    const int error = LastError();
    CloseHandle(h);
    DeleteFileW(WideOrAnsi(path).c_str());
    return error;
  }
  *handle = reinterpret_cast<intptr_t>(h);
#else
  struct stat old {};
  // An empty like, or one whose status cannot be read, leaves the default mode.
  const bool copy = !like.empty() && stat(like.c_str(), &old) == 0;
  // O_EXCL refuses an existing name, a symlink included. With a target to copy, the file starts as
  // 0600 so that other users cannot open it before owner and mode are set. For a target of 0640 it
  // goes from 0600 to 0640 by fchmod, which the umask does not cut.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, copy ? 0600 : 0666);
  if (fd < 0) return errno;
  if (copy) {
    // The owner first: changing it clears the set-user-ID bits that the
    // mode then restores. A user who may not give the file away keeps it,
    // with the group where the user belongs to it.
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (fchmod(fd, old.st_mode & 07777) != 0) {
      // Saved first, since close and unlink may change errno.
      const int error = errno;
      close(fd);
      unlink(path.c_str());
      return error;
    }
  }
  *handle = fd;
#endif
  return 0;
}

int CloseHandleOf(intptr_t handle, bool temporary, bool abandon) {
#if defined(_WIN32)
  const HANDLE h = reinterpret_cast<HANDLE>(handle);
  int error = 0;
  // The mark must go while the handle is open, because closing a marked file deletes it. An
  // abandoned file keeps the mark and vanishes with the close. The first error is the one
  // returned.
  if (temporary && !abandon && !MarkForDeletion(h, false)) error = LastError();
  if (!CloseHandle(h) && error == 0) error = LastError();
  return error;
#else
  (void)temporary;
  (void)abandon;
  return close(static_cast<int>(handle)) == 0 ? 0 : errno;
#endif
}

int RenameOver(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  const std::wstring wideFrom = WideOrAnsi(from), wideTo = WideOrAnsi(to);
  // ReplaceFileW needs an existing target and carries its attributes and security over. When there
  // is none, or the call fails, MoveFileExW tries a plain replacement, and its error is the one
  // reported.
  if (GetFileAttributesW(wideTo.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(wideTo.c_str(), wideFrom.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return 0;
  }
  if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  return LastError();
#else
  // rename swaps the target in one step, but only within one file system; both names must lie on
  // the same one.
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

bool IsWriteProtected(const std::string& path) {
#if defined(_WIN32)
  const DWORD attributes = GetFileAttributesW(WideOrAnsi(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
  // Only EACCES counts as protected: a missing file or a read-only file system gives false.
  if (geteuid() != 0) return access(path.c_str(), W_OK) != 0 && errno == EACCES;
  struct stat st {};
  // Mode 0444 has no bit of 0222 and is protected; 0644 keeps 0200 and is not.
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
#endif
}

bool IsDevice(const std::string& path) {
#if defined(_WIN32)
  // Access 0 asks for neither reading nor writing, so the query does not need those permissions;
  // the backup flag lets a folder be opened too.
  const HANDLE h = CreateFileW(WideOrAnsi(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  // FILE_TYPE_UNKNOWN is also what GetFileType returns on failure, so it does not count as a
  // device.
  return type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN;
#else
  (void)path;
  return false;
#endif
}

bool IsStandardInput(const std::string& path) {
#if defined(_WIN32)
  FileIdentity in, out;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !IdentityOf(input, &in)) return false;
  const HANDLE h = CreateFileW(WideOrAnsi(path).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(h, &out);
  CloseHandle(h);
  // Different indexes settle it. Equal ones are confirmed by the volumes if both are known, else
  // by size and write time: with index 42 on volumes 0 and 7, the latter two decide.
  if (!known || in.index != out.index) return false;
  if (in.volume != 0 && out.volume != 0) return in.volume == out.volume;
  return in.size == out.size && in.written == out.written;
#else
  struct stat in {
  }, out{};
  // S_ISREG leaves out terminals, pipes and devices, so /dev/null as both input and output is not
  // taken for a clash.
  return fstat(0, &in) == 0 && S_ISREG(in.st_mode) && stat(path.c_str(), &out) == 0 &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino;
#endif
}

}  // namespace orvik::cli
