/*
 * Sleeps until a watched path changes, a time runs out or Ctrl-C is pressed. The constructor
 * installs the Ctrl-C handler and, on Linux, opens an inotify descriptor; Add registers paths on
 * it and Wait polls it. The handler only sets a flag that Wait and Interrupted read. That flag
 * belongs to the process, not to one object, and constructing a ChangeWait clears it.
 */
#include "tools/orvik/change_wait.h"

#include <atomic>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace orvik::cli {
namespace {

std::atomic<bool> gInterrupted{false};

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD type) {
  // Other console events, such as closing the window, go on to the next handler.
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  gInterrupted = true;
  return TRUE;
}
#else
struct sigaction gOldInterrupt;
void OnInterrupt(int) { gInterrupted = true; }
#endif

}  // namespace

ChangeWait::ChangeWait() {
  gInterrupted = false;
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll returns at once
  sigaction(SIGINT, &action, &gOldInterrupt);
#endif
#ifdef __linux__
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
#endif
}

ChangeWait::~ChangeWait() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
#else
  sigaction(SIGINT, &gOldInterrupt, nullptr);
  if (inotify_ >= 0) close(inotify_);
#endif
}

void ChangeWait::Add(const std::string& path) {
#ifdef __linux__
  if (inotify_ >= 0) {
    inotify_add_watch(inotify_, path.c_str(),
                      IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_MOVED_TO |
                          IN_DELETE_SELF | IN_MOVE_SELF);
  }
#else
  (void)path;
#endif
}

void ChangeWait::Wait(double seconds) {
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::microseconds(static_cast<int64_t>(seconds * 1e6));
#ifdef __linux__
  if (inotify_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd fd = {inotify_, POLLIN, 0};
    // A negative timeout would make poll wait without limit, so time already used up counts as 0.
    if (!gInterrupted && poll(&fd, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) > 0) {
      char events[4096];
      // The descriptor is non-blocking, so read fails once the queue is empty and ends the loop.
      // Events left unread would make the next poll return at once.
      while (read(inotify_, events, sizeof(events)) > 0) {
      }
    }
    return;
  }
#endif
  // Short steps, so that Ctrl-C ends the wait soon.
  while (!gInterrupted && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(50), end - std::chrono::steady_clock::now()));
  }
}

bool ChangeWait::Interrupted() { return gInterrupted; }

}  // namespace orvik::cli
