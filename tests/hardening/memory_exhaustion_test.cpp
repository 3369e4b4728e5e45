// A formula call whose run storage cannot be had. A child process caps its
// own address space (RLIMIT_AS) so that the host's arrays fit and the
// engine's working storage does not, then calls a function through the
// loaded library. The storage is a few blocks of bars plus the rolling
// maximum's slots, one per bar of the window up to the bar count, so a
// window as long as the series is what makes it large enough to deny: the call must return, throw
// nothing, hand back the host's record with every value zero, and leave the address space as it
// found it after many such calls. A second child with room for the storage shows that the same call
// does write values when it can, so the cap is what made the difference.
//
// Native Linux only: Windows has no fork, and the sanitizer runtimes and
// valgrind reserve address space of their own that no cap can account for.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bar_math.h"
#include "host_emulator/host_emulator.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVIK_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ORVIK_UNDER_SANITIZER 1
#endif
#endif

#if !defined(_WIN32)
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif
#endif
#endif

namespace {

#if !defined(_WIN32) && !defined(ORVIK_UNDER_SANITIZER)

using orvik::host::CallFormula;
using orvik::host::CallRecord;
using orvik::host::CallSetup;

// 4 Mi bars: the host's input (one zero array for all seven positions,
// never touched, so it costs no memory) and its result take 32 MiB; the
// run's storage takes 16 MiB of slots with a window as long as the series,
// beside under 48 KB of working arrays.
constexpr int32_t kBars = 1 << 22;
constexpr size_t kMiB = size_t{1} << 20;

// What the child reports through its exit code.
enum ChildStatus {
  kOk = 0,
  kSetupFailed = 10,
  kThrew = 11,
  kNotHostRecord = 12,
  kNotAllZero = 13,
  kNotWritten = 14,
  kAddressSpaceGrew = 15,
};

const char* Describe(int status) {
  switch (status) {
    case kOk: return "ok";
    case kSetupFailed: return "setup failed (allocation or setrlimit)";
    case kThrew: return "an exception left the call";
    case kNotHostRecord: return "the result is not the host's record";
    case kNotAllZero: return "a value is not +0.0 although the storage could not be had";
    case kNotWritten: return "the run did not write although there was room";
    case kAddressSpaceGrew: return "the address space grew over repeated calls (a leak)";
    default: return "the child died";
  }
}

// The process's address space in bytes, from /proc/self/statm.
size_t AddressSpaceBytes() {
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long pages = 0;
  const int read = fscanf(f, "%lu", &pages);
  fclose(f);
  return read == 1 ? static_cast<size_t>(pages) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

struct Case {
  const char* name;
  std::vector<float> numbers;  // optional arguments from position 7 on
  size_t storageBytes;         // what the run needs
};

// Runs in the child and returns its exit status. The cap leaves room beyond
// the host's arrays for half the run's storage, or for all of it and more.
int CallUnderCap(FormulaFunction fn, const Case& c, bool roomForStorage) {
#if defined(__GLIBC__)
  // A fixed threshold keeps the host's large arrays in blocks of their own
  // that go back to the system when freed; otherwise the allocator would
  // raise it after the first free and keep the next array in its heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  float* input = static_cast<float*>(calloc(static_cast<size_t>(kBars), sizeof(float)));
  if (input == nullptr) return kSetupFailed;
  std::vector<FormulaValue> args(7, orvik::host::ArrayValue(input));
  for (float v : c.numbers) args.push_back(orvik::host::NumberValue(v));
  CallSetup setup;
  setup.barCount = kBars;

  const size_t hostBytes = (static_cast<size_t>(kBars) + orvik::host::kGuardValues) * sizeof(float);
  const size_t room = roomForStorage ? c.storageBytes + 32 * kMiB : c.storageBytes / 2;
  const size_t base = AddressSpaceBytes();
  if (base == 0) return kSetupFailed;
  rlimit cap;
  cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(base + hostBytes + room);
  if (setrlimit(RLIMIT_AS, &cap) != 0) return kSetupFailed;

  // The first call settles whatever the host side keeps; after it, further
  // calls must leave the address space where it was.
  const int calls = roomForStorage ? 4 : 40;
  size_t afterFirst = 0;
  try {
    for (int k = 0; k < calls; ++k) {
      {
        const CallRecord r = CallFormula(fn, static_cast<int32_t>(args.size()), args.data(), setup);
        if (!r.ReturnedHostRecord() || !r.guardsIntact) return kNotHostRecord;
        // Seven zero arrays are one day of bars: a run that can write gives
        // NoPreviousDay on every bar, one that cannot leaves the cleared zeros.
        const float want = roomForStorage ? orvik::NoPreviousDay : 0.0f;
        for (float v : r.values) {
          if (memcmp(&v, &want, sizeof(v)) != 0) return roomForStorage ? kNotWritten : kNotAllZero;
        }
      }
      if (k == 0) afterFirst = AddressSpaceBytes();
    }
  } catch (...) {
    return kThrew;
  }
  if (AddressSpaceBytes() > afterFirst) return kAddressSpaceGrew;
  free(input);
  return kOk;
}

// Forks, runs CallUnderCap in the child and returns its exit status.
int InChild(FormulaFunction fn, const Case& c, bool roomForStorage) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(CallUnderCap(fn, c, roomForStorage));
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(MemoryExhaustion, RunStorageThatCannotBeHadLeavesZeros) {
#if defined(RUNNING_ON_VALGRIND)
  if (RUNNING_ON_VALGRIND) GTEST_SKIP() << "valgrind keeps its own address space";
#endif
  orvik::host::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load("", &error)) << error;
  const HostServices services = orvik::host::MakeHostServices(orvik::host::ServiceSlots());
  ASSERT_EQ(lib.SetSiteInterface(&services), 1);
  // The previous-day high of a one-day series is NoPreviousDay on every
  // bar, so a run that got its storage cannot pass for one that did not.
  const FormulaFunction fn = lib.Find("GetPreviousDayHigh");
  ASSERT_NE(fn, nullptr);

  const size_t n = static_cast<size_t>(kBars);
  // peakWindow is position 12; the working arrays take under 48 KB.
  const size_t arrays = 48 * 1024;
  const Case kCases[] = {
      // Far beyond the series: the queue has n slots.
      {"window longer than the series", {50, 8, 5, 91500, 150000, 1e9f}, 4 * n + arrays},
      {"window of all the bars",
       {50, 8, 5, 91500, 150000, static_cast<float>(kBars)},
       4 * n + arrays},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int capped = InChild(fn, c, false);
    EXPECT_EQ(capped, kOk) << Describe(capped);
    const int roomy = InChild(fn, c, true);
    EXPECT_EQ(roomy, kOk) << Describe(roomy);
  }
}

#else

TEST(MemoryExhaustion, RunStorageThatCannotBeHadLeavesZeros) {
  GTEST_SKIP() << "needs fork and an address space without sanitizer shadow";
}

#endif

}  // namespace
