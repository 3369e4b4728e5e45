// Faults on the output side: a write the system refuses is reported with
// its reason and leaves the old output whole, -o keeps the target's
// permissions and refuses a write-protected one, and names in messages are
// escaped. scripts/check_output_faults runs the same faults through the
// built runners (/dev/full, pipes, signals, standard input).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "tools/orvik/output/checked_writer.h"
#include "tools/orvik/output/errors.h"
#include "tools/orvik/output/file_io.h"
#include "tools/orvik/output/message_escape.h"
#include "tools/orvik/tests/orvik_test_support.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvik::cli {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::Orvik;
using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;

// Injects a full disk for one scope.
class FullDiskAfter {
 public:
  explicit FullDiskAfter(long long bytes) { FailWritesAfterForTesting(bytes, ENOSPC); }
  ~FullDiskAfter() { FailWritesAfterForTesting(-1, 0); }
};

TEST(EscapeForMessage, ControlCharactersBecomeVisible) {
  struct Case {
    std::string text;
    size_t maxChars;
    std::string escaped;
  };
  const Case kCases[] = {
      {"plain/name.csv", 0, "plain/name.csv"},
      {"a\x1b[31mred\nb\rc\td", 0, "a\\x1b[31mred\\nb\\rc\\td"},
      {std::string("nul\0del\x7f", 8), 0, "nul\\x00del\\x7f"},
      {"C:\\bars\\x.csv", 0, "C:\\bars\\x.csv"},  // backslashes stay
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88", 0, "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\x88"},
      {"csi\xc2\x9b"
       "1m",
       0, "csi\\u009b1m"},                           // a C1 control
      {"bad\xff\xc3", 0, "bad\\xff\\xc3"},           // not UTF-8, cut sequence
      {"sur\xed\xa0\x80", 0, "sur\\xed\\xa0\\x80"},  // a surrogate
      {"over\xc0\xaf", 0, "over\\xc0\\xaf"},         // an overlong slash
      {"abcdef", 3, "abc ... (3 more)"},
      {"abc", 3, "abc"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 1, "\xc3\xa9 ... (2 more)"},  // never cuts a character
      {"\n\n\n", 2, "\\n\\n ... (1 more)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeForMessage(c.text, c.maxChars), c.escaped);
  }
  EXPECT_EQ(EscapeForMessage(std::string(5000, 'x'), kMessageQuoteChars),
            std::string(200, 'x') + " ... (4800 more)");
}

TEST(WriteFaults, ReasonsReadTheSameOnBothRunners) {
  EXPECT_EQ(ErrorReason(ENOSPC), "No space left on device");
  EXPECT_EQ(ErrorReason(EPIPE), "Broken pipe");
  EXPECT_EQ(ErrorReason(EIO), "Input/output error");
  EXPECT_EQ(ErrorReason(EACCES), "Permission denied");
#if defined(_WIN32)
  struct Case {
    DWORD code;
    int error;
  };
  const Case kCases[] = {
      {ERROR_DISK_FULL, ENOSPC}, {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_BROKEN_PIPE, EPIPE},
      {ERROR_NO_DATA, EPIPE},    {ERROR_ACCESS_DENIED, EACCES},    {ERROR_WRITE_PROTECT, EROFS},
      {ERROR_CRC, EIO}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrnoOfSystemError(c.code), c.error);
  }
#endif
}

// A full disk while -o is written: exit 1, one line with the reason, the
// old output whole and no temporary file left, whether the disk fills at
// the first byte or later, plain or compressed, for run and chart.
TEST(WriteFaults, AFullDiskLeavesTheOldOutput) {
  ScratchFolder folder;
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  WriteFile(folder / "bars.csv", bars);
  for (const char* name : {"out.csv", "out.csv.gz", "out.svg"}) {
    for (long long after : {0LL, 100LL}) {
      SCOPED_TRACE(std::string(name) + " after " + std::to_string(after));
      WriteFile(folder / name, "earlier\n");
      const char* command = fs::path(name).extension() == ".svg" ? "chart" : "run";
      test::Outcome o;
      {
        FullDiskAfter full(after);
        o = Orvik({command, folder / "bars.csv", "-o", folder / name});
      }
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err, "orvik: cannot write " + folder / name + ": No space left on device\n");
      EXPECT_EQ(ReadFile(folder / name), "earlier\n");
      EXPECT_EQ(folder.Files(), (std::vector<std::string>{"bars.csv", name}));
      fs::remove(folder / name);
    }
  }
  EXPECT_EQ(ReadFile(folder / "bars.csv"), bars);
}

// Standard output that the disk refuses: the run stops with the reason.
TEST(WriteFaults, AFullDiskOnStandardOutputIsAnError) {
  ScratchFolder folder;
  const std::string path = folder / "stdout.csv";
#if defined(_WIN32)
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  const intptr_t handle = _get_osfhandle(fd);
#else
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  const intptr_t handle = fd;
#endif
  ASSERT_GE(fd, 0);
  std::string err;
  int status = 0;
  {
    CheckedStreamBuffer buffer(handle);
    std::ostream out(&buffer);
    std::ostringstream errStream;
    const std::string bars = Fixture("two_days.csv");
    const char* argv[] = {"orvik", "run", bars.c_str()};
    FullDiskAfter full(100);
    status = OrvikMain(3, argv, out, errStream);
    err = errStream.str();
  }
#if defined(_WIN32)
  _close(fd);
#else
  close(fd);
#endif
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "orvik: cannot write standard output: No space left on device\n");
  EXPECT_EQ(ReadFile(path).size(), 100u);
}

TEST(OutputPermissions, AWriteProtectedTargetIsRefused) {
  ScratchFolder folder;
  WriteFile(folder / "out.csv", "earlier\n");
  fs::permissions(folder / "out.csv",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const auto o = Orvik({"run", Fixture("two_days.csv"), "-o", folder / "out.csv"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orvik: cannot write " + folder / "out.csv" +
                       ": it is write-protected; make it writable or write to another file\n");
  fs::permissions(folder / "out.csv", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(ReadFile(folder / "out.csv"), "earlier\n");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.csv"});
}

#if !defined(_WIN32)
TEST(OutputPermissions, AnExistingTargetKeepsItsMode) {
  ScratchFolder folder;
  for (mode_t mode : {0600, 0640, 0664, 0755}) {
    SCOPED_TRACE(mode);
    WriteFile(folder / "out.csv", "earlier\n");
    ASSERT_EQ(chmod((folder / "out.csv").c_str(), mode), 0);
    const auto o = Orvik({"run", Fixture("two_days.csv"), "-o", folder / "out.csv"});
    ASSERT_EQ(o.status, 0) << o.err;
    struct stat st {};
    ASSERT_EQ(stat((folder / "out.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_NE(ReadFile(folder / "out.csv"), "earlier\n");
  }
  // The owner and group stay where the runner may set them (root may).
  if (geteuid() == 0) {
    WriteFile(folder / "theirs.csv", "earlier\n");
    ASSERT_EQ(chown((folder / "theirs.csv").c_str(), 65534, 65534), 0);
    ASSERT_EQ(Orvik({"run", Fixture("two_days.csv"), "-o", folder / "theirs.csv"}).status, 0);
    struct stat st {};
    ASSERT_EQ(stat((folder / "theirs.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
  // A new file: the default mode under the umask, not the temporary file's 600.
  for (mode_t mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    fs::remove(folder / "new.csv");
    const mode_t before = umask(mask);
    const auto o = Orvik({"run", Fixture("two_days.csv"), "-o", folder / "new.csv"});
    umask(before);
    ASSERT_EQ(o.status, 0) << o.err;
    struct stat st {};
    ASSERT_EQ(stat((folder / "new.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  }
}

// Windows file names hold no control characters; the messages are made by
// the same code on both runners.
TEST(WriteFaults, NamesInMessagesAreEscaped) {
  ScratchFolder folder;
  const std::string odd = folder / "a\x1b[2Jb\nc";
  fs::create_directory(odd);  // a folder: refused by name
  const auto o = Orvik({"run", Fixture("two_days.csv"), "-o", odd});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "orvik: cannot write " + folder / "a\\x1b[2Jb\\nc" + ": it is a folder\n");
}
#endif

}  // namespace
}  // namespace orvik::cli
