// The loaded plug-in as the runner uses it: loads the library the way a
// host does, reads its descriptor, hands it the emulated host's call-backs
// once, takes its function table, and calls formula functions over a bar
// series. The engine is reached only through these exports and the table.
#ifndef ORVIK_TOOLS_ORVIK_PLUGIN_SESSION_H_
#define ORVIK_TOOLS_ORVIK_PLUGIN_SESSION_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "host_emulator/host_emulator.h"
#include "plugin/host_records.h"

namespace orvik::cli {

class PluginSession {
 public:
  // Loads the library at path (empty: the one built beside the runner),
  // then calls GetPluginInfo, Init, SetSiteInterface and GetFunctionTable.
  // Throws CommandError when the library cannot be loaded, an export
  // reports failure, or the table is empty. Release is called on
  // destruction.
  explicit PluginSession(const std::string& path);
  ~PluginSession();
  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  const std::string& path() const { return library_.path(); }
  const PluginDescriptor& descriptor() const { return descriptor_; }
  const std::vector<FunctionEntry>& table() const { return table_; }

  // The table row of that name: as written, else the one whose name is the
  // same but for case and surrounding blanks. Unknown names throw
  // UsageError with the nearest name and the list the library has.
  const FunctionEntry& Find(std::string_view name) const;

  // The rows of names, each found as Find finds it and in the order given;
  // every row of the table, in table order, when names is empty. Throws as
  // Find does.
  std::vector<const FunctionEntry*> Rows(const std::vector<std::string>& names) const;

  // Calls the row's function as the host does over bars (the seven arrays,
  // then numbers at positions 7 and on) and returns one value per bar.
  // Throws CommandError when the function does not hand back the host's
  // result array or writes past its end, or bars is empty or too long.
  // Safe to call from several threads at once: the emulated host answers
  // each thread for its own call.
  std::vector<float> Call(const FunctionEntry& row, const host::Bars& bars,
                          const std::vector<float>& numbers) const;

  // The same call, but into *result, an array the caller keeps across calls
  // as a host keeps its own: it is sized on the first call and reused after,
  // neither prefilled nor copied out, and afterwards its first bars.size()
  // values are the result (the guard values follow). Throws as Call does.
  // One kept array serves one call at a time.
  void CallInto(const FunctionEntry& row, const host::Bars& bars, const std::vector<float>& numbers,
                std::vector<float>* result) const;

  // CallInto with the argument records built beforehand, args =
  // bars.Args(numbers), for a caller that repeats one call and times the
  // plug-in's part of it (orvik bench): once *result has its size, the
  // runner allocates nothing per call. REQUIRES args built from these bars,
  // which stay unmoved while args is used. Throws as Call does.
  void CallArgsInto(const FunctionEntry& row, const host::Bars& bars,
                    const std::vector<FormulaValue>& args, std::vector<float>* result) const;

 private:
  host::CallRecord CallChecked(const FunctionEntry& row, const host::Bars& bars,
                               const std::vector<FormulaValue>& args,
                               std::vector<float>* keptResult) const;

  host::PluginLibrary library_;
  HostServices services_{};
  PluginDescriptor descriptor_{};
  std::vector<FunctionEntry> table_;
};

// The names of the table's rows, comma-separated.
std::string FunctionNames(const std::vector<FunctionEntry>& table);

}  // namespace orvik::cli

#endif  // ORVIK_TOOLS_ORVIK_PLUGIN_SESSION_H_
