// Helpers of the runner's tests: running the command line in-process, a
// scratch folder per test, and the fixture folder.
#ifndef ORVIK_TOOLS_ORVIK_TESTS_ORVIK_TEST_SUPPORT_H_
#define ORVIK_TOOLS_ORVIK_TESTS_ORVIK_TEST_SUPPORT_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/orvik/cli.h"

namespace orvik::cli::test {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `orvik args...` in-process.
inline Outcome Orvik(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"orvik"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  Outcome o;
  o.status = OrvikMain(static_cast<int>(argv.size()), argv.data(), out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

inline std::string Fixture(const std::string& name) {
  return std::string(ORVIK_TESTDATA_DIR) + "/" + name;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A fresh, empty folder for one test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            (std::string("orvik_tests_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The whitespace-separated words of text's line that starts with prefix
// (empty when no line does).
inline std::vector<std::string> WordsOfLine(const std::string& text, const std::string& prefix,
                                            int occurrence = 1) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) != 0 || --occurrence > 0) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    return w;
  }
  return {};
}

}  // namespace orvik::cli::test

#endif  // ORVIK_TOOLS_ORVIK_TESTS_ORVIK_TEST_SUPPORT_H_
