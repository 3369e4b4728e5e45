/*
 * Turns a loaded library into a checked set of callable rows. The constructor takes the library
 * through its start-up calls in a fixed order and keeps the table it reports. Find and Rows then
 * turn names typed by a user into rows of that table. Call, CallInto and CallArgsInto differ only
 * in who builds the arguments and who owns the result array, and all three go through CallChecked,
 * which vets the input before the call and the outcome after it.
 */
#include "tools/orvik/plugin_session.h"

#include <limits>

#include "tools/orvik/output/errors.h"
#include "tools/orvik/suggest.h"

namespace orvik::cli {

PluginSession::PluginSession(const std::string& path) {
  std::string error;
  if (!library_.Load(path, &error)) throw CommandError(error);
  if (library_.GetPluginInfo(&descriptor_) != 1) {
    throw CommandError(library_.path() + ": GetPluginInfo reported failure");
  }
  // The library fills these fixed-size arrays, so the last byte is forced to NUL before they are
  // read as C strings. A name that fills its array loses its last character.
  descriptor_.name[sizeof(descriptor_.name) - 1] = '\0';
  descriptor_.vendor[sizeof(descriptor_.vendor) - 1] = '\0';
  if (library_.Init() != 1) throw CommandError(library_.path() + ": Init reported failure");
  // The library keeps its own copy; this must happen before any formula
  // call, and before any thread starts calling.
  services_ = host::MakeHostServices(host::ServiceSlots{});
  if (library_.SetSiteInterface(&services_) != 1) {
    // A throw from a constructor skips the destructor, so once Init has succeeded each failure has
    // to release the library itself.
    library_.Release();
    throw CommandError(library_.path() + ": SetSiteInterface reported failure");
  }
  table_ = library_.Table();
  if (table_.empty()) {
    library_.Release();
    throw CommandError(library_.path() + ": GetFunctionTable reports no functions");
  }
}

PluginSession::~PluginSession() { library_.Release(); }

const FunctionEntry& PluginSession::Find(std::string_view name) const {
  for (const FunctionEntry& row : table_) {
    // An exact match returns before case is ignored, so rows "Rsi" and "RSI" can both be reached
    // as written, while "rsi" matches both and is refused as ambiguous.
    if (row.name != nullptr && name == row.name) return row;
  }
  const std::string_view trimmed = Trimmed(name);
  const FunctionEntry* found = nullptr;
  std::vector<std::string> names;
  for (const FunctionEntry& row : table_) {
    if (row.name == nullptr) continue;
    names.push_back(row.name);
    if (EqualsIgnoringCase(trimmed, row.name)) {
      if (found != nullptr)
        throw UsageError("function \"" + std::string(trimmed) +
                         "\" names two rows of the table; give its case");
      found = &row;
    }
  }
  if (found != nullptr) return *found;
  const std::string hint = DidYouMean(trimmed, names);
  throw UsageError("unknown function \"" + std::string(trimmed) + "\"" +
                   (hint.empty() ? "; " : hint + " ") + library_.path() + " has " +
                   FunctionNames(table_));
}

// The pointers lead into table_, so they are good only while the session lives. A name given twice
// yields its row twice.
std::vector<const FunctionEntry*> PluginSession::Rows(const std::vector<std::string>& names) const {
  std::vector<const FunctionEntry*> rows;
  if (names.empty()) {
    for (const FunctionEntry& row : table_) rows.push_back(&row);
  } else {
    for (const std::string& name : names) rows.push_back(&Find(name));
  }
  return rows;
}

namespace {

// The row's name for messages.
std::string NameOf(const FunctionEntry& row) {
  return row.name != nullptr ? row.name : "(unnamed)";
}

}  // namespace

// The function gets its data from args but its length from bars, so the two must belong together.
// A null keptResult makes CallFormula prefill its result and copy it out into the record;
// otherwise the result stays in the caller's array.
host::CallRecord PluginSession::CallChecked(const FunctionEntry& row, const host::Bars& bars,
                                            const std::vector<FormulaValue>& args,
                                            std::vector<float>* keptResult) const {
  if (row.function == nullptr) throw CommandError(NameOf(row) + ": the table row has no function");
  if (bars.open.empty()) throw CommandError(NameOf(row) + ": no bars to run over");
  // The size must fit an int32_t.
  if (bars.open.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw CommandError(NameOf(row) + ": too many bars for one call");
  }
  host::CallSetup setup;
  setup.barCount = bars.size();
  setup.keptResult = keptResult;
  setup.prefillAndCopy = keptResult == nullptr;
  host::CallRecord record =
      host::CallFormula(row.function, static_cast<int32_t>(args.size()), args.data(), setup);
  // The overrun is tested first, so a function that both overruns and returns another array is
  // reported for the overrun.
  if (!record.guardsIntact) throw CommandError(NameOf(row) + " wrote past the end of its result");
  if (!record.ReturnedHostRecord()) {
    throw CommandError(NameOf(row) + " did not return the result array the host gave it");
  }
  return record;
}

std::vector<float> PluginSession::Call(const FunctionEntry& row, const host::Bars& bars,
                                       const std::vector<float>& numbers) const {
  return std::move(CallChecked(row, bars, bars.Args(numbers), nullptr).values);
}

void PluginSession::CallInto(const FunctionEntry& row, const host::Bars& bars,
                             const std::vector<float>& numbers, std::vector<float>* result) const {
  // The returned record is dropped because the values are already in *result; the call still
  // throws on a failed check.
  CallChecked(row, bars, bars.Args(numbers), result);
}

void PluginSession::CallArgsInto(const FunctionEntry& row, const host::Bars& bars,
                                 const std::vector<FormulaValue>& args,
                                 std::vector<float>* result) const {
  CallChecked(row, bars, args, result);
}

std::string FunctionNames(const std::vector<FunctionEntry>& table) {
  std::string names;
  for (const FunctionEntry& row : table) {
    if (!names.empty()) names += ", ";
    names += row.name != nullptr ? row.name : "(unnamed)";
  }
  return names;
}

}  // namespace orvik::cli
