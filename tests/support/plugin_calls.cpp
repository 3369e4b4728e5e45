/*
 * Loads the plug-in library, builds argument lists and runs formula functions under the checks of
 * the call contract. ValuesOf joins bars and optional records through ArgsOf and goes through both
 * CallNamed overloads, which find the function in the shared library and install the call-backs,
 * down to CheckedCall. FreshPlugin stands apart: it loads its own copy, and a function found in it
 * is called through CheckedCall directly.
 */
#include "tests/support/plugin_calls.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "host_emulator/call_contract.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace orvik::test {
namespace {

unsigned long ProcessId() {
#if defined(_WIN32)
  return static_cast<unsigned long>(GetCurrentProcessId());
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The chart variant's defaults of positions 7 to 15.
constexpr float kChartDefaults[9] = {50.0f, 8.0f, 5.0f,    91500.0f, 150000.0f,
                                     3.0f,  4.0f, 1000.0f, 0.0f};

}  // namespace

// Tries to load just once. A failure is remembered too: later calls return null with the same
// stored reason and do not try again. *error is written only on failure, and error may be null.
host::PluginLibrary* SharedPlugin(std::string* error) {
  static host::PluginLibrary* library = nullptr;
  static std::string loadError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* candidate = new host::PluginLibrary;  // kept until the process ends
    if (candidate->Load("", &loadError)) {
      library = candidate;
    } else {
      delete candidate;
    }
  }
  if (library == nullptr && error != nullptr) *error = loadError;
  return library;
}

FreshPlugin::FreshPlugin() {
  static std::atomic<int> counter{0};
  namespace fs = std::filesystem;
  const fs::path original = host::PluginLibrary::DefaultPath();
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path(ec);
  if (ec) {
    error_ = "no temporary folder: " + ec.message();
    return;
  }
  // The process id keeps test programs running side by side from overwriting each other's copy,
  // and the counter separates copies within one process.
  const std::string name = "OrvikEngine-fresh-" + std::to_string(ProcessId()) + "-" +
                           std::to_string(counter++) + original.extension().string();
  const fs::path copy = folder / name;
  fs::copy_file(original, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error_ = "cannot copy " + original.string() + " to " + copy.string() + ": " + ec.message();
    return;
  }
  // Set only once the copy exists, yet before loading, so that the destructor also deletes the
  // file of a library that failed to load.
  copyPath_ = copy.string();
  auto library = std::make_unique<host::PluginLibrary>();
  // On failure library_ stays null, which is what ok() and Find test, and error_ holds the reason.
  if (!library->Load(copyPath_, &error_)) return;
  library_ = std::move(library);
}

FreshPlugin::~FreshPlugin() {
  library_.reset();  // unload first: Windows keeps a loaded file open
  if (!copyPath_.empty()) {
    std::error_code ec;
    // The error_code form does not throw on a file system error, so a file that cannot be deleted
    // does not end the test run from a destructor.
    std::filesystem::remove(copyPath_, ec);
  }
}

FormulaFunction FreshPlugin::Find(const std::string& name) const {
  return library_ ? library_->Find(name) : nullptr;
}

FormulaValue Num(float v) { return host::NumberValue(v); }

FormulaValue OtherKind(int32_t kind) {
  return host::KindValue(kind, 0x40400000u);  // the payload reads as 3.0
}

std::vector<FormulaValue> Optional(int lastPosition, std::initializer_list<At> changes) {
  std::vector<FormulaValue> records;
  for (int p = 7; p <= lastPosition; ++p) {
    // Position 7 maps to index 0 and 15 to index 8, the last default. Optional(8) gives 50 and 8;
    // a lastPosition below 7 gives no records.
    records.push_back(Num(p <= 15 ? kChartDefaults[p - 7] : 0.0f));
  }
  for (const At& c : changes) {
    // Keeps the index inside records: a change outside the range is reported and dropped. If a
    // position is given twice, the later change wins.
    if (c.position >= 7 && c.position <= lastPosition) {
      records[static_cast<size_t>(c.position - 7)] = c.value;
    } else {
      ADD_FAILURE() << "position " << c.position << " is outside 7.." << lastPosition;
    }
  }
  return records;
}

std::vector<FormulaValue> ArgsOf(const Bars& bars, const std::vector<FormulaValue>& optional) {
  std::vector<FormulaValue> args = bars.Args();
  args.insert(args.end(), optional.begin(), optional.end());
  return args;
}

host::CallRecord CheckedCall(FormulaFunction fn, int32_t argCount, const FormulaValue* args,
                             const host::CallSetup& setup) {
  if (fn == nullptr) {
    ADD_FAILURE() << "no formula function to call";
    return {};
  }
  // A negative barCount becomes 0 here, as converting it to size_t would give a huge length to
  // snapshot.
  const size_t arrayLength = setup.barCount > 0 ? static_cast<size_t>(setup.barCount) : 0;
  // Must be taken before the call, because FirstBrokenRule judges the finished call against this
  // earlier state.
  const host::CallSnapshot before = host::TakeSnapshot(argCount, args, arrayLength);
  host::CallRecord r = host::CallFormula(fn, argCount, args, setup);
  const std::string broken = host::FirstBrokenRule(before, r);
  EXPECT_EQ(broken, "") << "the call broke a rule of the call contract";
  return r;
}

host::CallRecord CallNamed(const std::string& name, int32_t argCount, const FormulaValue* args,
                           const host::CallSetup& setup) {
  std::string error;
  host::PluginLibrary* library = SharedPlugin(&error);
  if (library == nullptr) {
    ADD_FAILURE() << error;
    return {};
  }
  const FormulaFunction fn = library->Find(name);
  if (fn == nullptr) {
    ADD_FAILURE() << "the table has no " << name;
    return {};
  }
  const HostServices services = host::MakeHostServices(host::ServiceSlots());
  // Not fatal: on another result the test fails, but the formula is still called. services is a
  // local that outlives the call below.
  EXPECT_EQ(library->SetSiteInterface(&services), 1);
  return CheckedCall(fn, argCount, args, setup);
}

host::CallRecord CallNamed(const std::string& name, const Bars& bars,
                           const std::vector<FormulaValue>& args) {
  host::CallSetup setup;
  setup.barCount = bars.size();
  return CallNamed(name, static_cast<int32_t>(args.size()), args.data(), setup);
}

std::vector<float> ValuesOf(const std::string& name, const Bars& bars,
                            const std::vector<FormulaValue>& optional) {
  return CallNamed(name, bars, ArgsOf(bars, optional)).values;
}

}  // namespace orvik::test
