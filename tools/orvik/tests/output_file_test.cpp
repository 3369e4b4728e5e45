// -o: an output that is the input is refused, a symlink is written
// through, a FIFO is written into, an interrupted write leaves no
// temporary file, and a .gz name gets a gzip stream.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <thread>

#include "tools/orvik/output/file_io.h"
#include "tools/orvik/reader/bar_csv.h"
#include "tools/orvik/tests/orvik_test_support.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

TEST(OutputFile, RefusesToWriteOverTheInput) {
  ScratchFolder folder;
  const std::string bars = ReadFile(Fixture("two_days.csv"));
  WriteFile(folder / "bars.csv", bars);
  fs::create_directory(folder.path() / "sub");
  std::vector<std::string> sameFile = {folder / "bars.csv", folder / "sub/../bars.csv"};
#if !defined(_WIN32)
  fs::create_symlink(folder / "bars.csv", folder / "link.csv");
  fs::create_hard_link(folder / "bars.csv", folder / "hard.csv");
  sameFile.push_back(folder / "link.csv");
  sameFile.push_back(folder / "hard.csv");
#endif
  for (const std::string& output : sameFile) {
    SCOPED_TRACE(output);
    for (const char* command : {"run", "chart"}) {
      const auto o = Orvik({command, folder / "bars.csv", "-o", output});
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.err, "orvik: the output " + output + " is the input " + folder / "bars.csv" +
                           "; write the output to another file\n");
    }
  }
  EXPECT_EQ(ReadFile(folder / "bars.csv"), bars);
  EXPECT_EQ(Orvik({"run", folder / "bars.csv", "-o", folder / "out.csv"}).status, 0);
}

// What gzip -dc gives for bytes: every member decompressed; "!" when the
// bytes are no complete gzip stream.
std::string Gunzip(const std::string& bytes) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return "!";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  int status = Z_OK;
  while (status == Z_OK) {
    char buffer[4096];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof(buffer);
    status = inflate(&z, Z_NO_FLUSH);
    text.append(buffer, sizeof(buffer) - z.avail_out);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END && z.avail_in == 0 ? text : "!";
}

TEST(OutputFile, CompressesANameEndingInGz) {
  ScratchFolder folder;
  const auto plain = Orvik({"run", Fixture("two_days.csv"), "--with-bars"});
  const auto svg = Orvik({"chart", Fixture("two_days.csv"), "-o", "-"});
  ASSERT_EQ(plain.status, 0);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const std::string& text;
  };
  const Case kCases[] = {
      {"run",
       {"run", Fixture("two_days.csv"), "--with-bars", "-o", folder / "v.csv.gz"},
       plain.out},
      {"any case",
       {"run", Fixture("two_days.csv"), "--with-bars", "-o", folder / "w.CSV.GZ"},
       plain.out},
      {"svgz", {"chart", Fixture("two_days.csv"), "-o", folder / "c.svgz"}, svg.out},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Orvik(c.args).status, 0);
    const std::string bytes = ReadFile(c.args.back());
    // No time, no name, level 6 (no extra flag) and the "unknown" system,
    // so that both runners write these bytes.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10));
    EXPECT_EQ(Gunzip(bytes), c.text);
  }
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"c.svgz", "v.csv.gz", "w.CSV.GZ"}));
  // The runner's own reader takes the file back, bar for bar.
  std::vector<BarFile> back, direct;
  CsvError error;
  ASSERT_TRUE(ReadBarCsv(folder / "v.csv.gz", ReadOptions(), &back, &error)) << error.ToString();
  ASSERT_TRUE(ReadBarCsv(Fixture("two_days.csv"), ReadOptions(), &direct, &error));
  EXPECT_EQ(FormatBarCsv(back.at(0)), FormatBarCsv(direct.at(0)));
}

#if !defined(_WIN32)
TEST(OutputFile, WritesThroughSymlinksAndIntoFifos) {
  ScratchFolder folder;
  const auto direct = Orvik({"run", Fixture("two_days.csv")});
  ASSERT_EQ(direct.status, 0);

  // The link stays a link; its target (through a relative link) gets the output.
  fs::create_directory(folder.path() / "data");
  WriteFile(folder / "data/target.csv", "old\n");
  fs::create_symlink("data/target.csv", folder / "out.csv");
  auto o = Orvik({"run", Fixture("two_days.csv"), "-o", folder / "out.csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::is_symlink(folder / "out.csv"));
  EXPECT_EQ(ReadFile(folder / "data/target.csv"), direct.out);
  EXPECT_EQ(folder.Files(), (std::vector<std::string>{"data", "out.csv"}));
  // A dangling link gets its target made.
  fs::create_symlink("data/new.csv", folder / "new.csv");
  ASSERT_EQ(Orvik({"run", Fixture("two_days.csv"), "-o", folder / "new.csv"}).status, 0);
  EXPECT_EQ(ReadFile(folder / "data/new.csv"), direct.out);

  // A FIFO is written into, and stays a FIFO.
  const std::string fifo = folder / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&]() { received = ReadFile(fifo); });
  o = Orvik({"run", Fixture("two_days.csv"), "-o", fifo});
  reader.join();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(received, direct.out);
  struct stat st {};
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // /dev/fd/N (as /dev/stdout) names an open pipe: written into.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  o = Orvik({"run", Fixture("two_days.csv"), "-o", "/dev/fd/" + std::to_string(ends[1])});
  close(ends[1]);
  EXPECT_EQ(o.status, 0) << o.err;
  std::string piped(direct.out.size() + 1, '\0');
  piped.resize(static_cast<size_t>(read(ends[0], piped.data(), piped.size())));
  close(ends[0]);
  EXPECT_EQ(piped, direct.out);

  o = Orvik({"run", Fixture("two_days.csv"), "-o", folder.path().string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("it is a folder"), std::string::npos) << o.err;
}

TEST(OutputFile, RemovesTheTemporaryFileWhenInterrupted) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ScratchFolder folder;
    WriteFile(folder / "out.csv", "earlier\n");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AtomicOutputFile file(folder / "out.csv");
      file.Write("half of it\n");
      raise(sig);
      _exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"out.csv"});
    EXPECT_EQ(ReadFile(folder / "out.csv"), "earlier\n");
  }
}
#endif

}  // namespace
}  // namespace orvik::cli
