/*
 * Starts one child process per Start call and keeps its process id or handle in running_ until its
 * end is collected. Start returns without waiting. Collect polls or waits, reports failed endings
 * and keeps only the children still running. The destructor waits for whatever is left and reports
 * nothing.
 */
#include "tools/orvik/hook_process.h"

#include <stdint.h>

#include <algorithm>

#include "tools/orvik/output/message_escape.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace orvik::cli {
namespace {

std::string Name(const std::vector<std::string>& argv) {
  return "--on-hit " + EscapeForMessage(argv[0]);
}

#ifdef _WIN32
// The first call only measures. Without MB_ERR_INVALID_CHARS, malformed UTF-8 is replaced rather
// than refused.
std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}
#endif

}  // namespace

HookRunner::HookRunner(std::vector<std::string> argv) : argv_(std::move(argv)) {}

// Blocks until the last command ends and drops the statuses; call Collect with wait set beforehand
// to have them reported.
HookRunner::~HookRunner() {
#ifdef _WIN32
  for (intptr_t h : running_) {
    WaitForSingleObject(reinterpret_cast<HANDLE>(h), INFINITE);
    CloseHandle(reinterpret_cast<HANDLE>(h));
  }
#else
  for (intptr_t pid : running_) {
    int status = 0;
    waitpid(static_cast<pid_t>(pid), &status, 0);
  }
#endif
}

std::string HookRunner::WindowsCommandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    // A backslash alone does not force quotes: the parser takes backslashes literally unless a
    // quote follows them, so C:\bin\x passes as it is.
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += a;
      continue;
    }
    line += '"';
    size_t backslashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped.
      line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, '\\');  // before the closing quote
    line += '"';
  }
  return line;
}

void HookRunner::Start(const std::vector<std::pair<std::string, std::string>>& variables,
                       std::ostream& err) {
#ifdef _WIN32
  // The child inherits this process's environment: set the variables here,
  // where no other thread reads it while the watch runs.
  for (const auto& [name, value] : variables) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  }
  // CreateProcessW may write into its command line, so it needs this modifiable string.
  std::wstring line = Wide(WindowsCommandLine(argv_));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    err << "orvik: note: " << Name(argv_) << " did not start (error " << GetLastError() << ")\n";
    return;
  }
  // Waiting needs only the process handle; the thread handle would leak if it stayed open.
  CloseHandle(process.hThread);
  running_.push_back(reinterpret_cast<intptr_t>(process.hProcess));
#else
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An inherited entry is matched by the part before its first '=' and dropped when the caller
    // gives that name, so the old value does not stand beside the new one.
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(variables.begin(), variables.end(),
                     [&name](const auto& v) { return v.first == name; })) {
      environment.push_back(entry);
    }
  }
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  // These pointers reach into environment and argv_, so neither may change before the spawn. Both
  // arrays must end with a null pointer.
  std::vector<char*> envp, args;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (std::string& a : argv_) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so strerror takes the result and not errno.
  const int failure = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data());
  if (failure != 0) {
    err << "orvik: note: " << Name(argv_) << " did not start: " << strerror(failure) << "\n";
    return;
  }
  running_.push_back(pid);
#endif
}

void HookRunner::Collect(bool wait, std::ostream& err) {
  std::vector<intptr_t> still;
  for (intptr_t p : running_) {
#ifdef _WIN32
    const HANDLE h = reinterpret_cast<HANDLE>(p);
    // A timeout of 0 only polls; a command still running stays in the list with its handle open.
    if (WaitForSingleObject(h, wait ? INFINITE : 0) != WAIT_OBJECT_0) {
      still.push_back(p);
      continue;
    }
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    if (code != 0) err << "orvik: note: " << Name(argv_) << " ended with status " << code << "\n";
#else
    int status = 0;
    // With WNOHANG the result is 0 while the child runs. Once waitpid has reaped a child its id
    // must leave running_, because the system may give it to another process.
    const pid_t done = waitpid(static_cast<pid_t>(p), &status, wait ? 0 : WNOHANG);
    if (done == 0) {
      still.push_back(p);
      continue;
    }
    if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      err << "orvik: note: " << Name(argv_) << " ended with status " << WEXITSTATUS(status) << "\n";
    } else if (done > 0 && WIFSIGNALED(status)) {
      err << "orvik: note: " << Name(argv_) << " ended by signal " << WTERMSIG(status) << "\n";
    }
#endif
  }
  running_ = still;
}

}  // namespace orvik::cli
