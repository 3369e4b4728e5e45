// Times each function through the loaded library on a synthetic series, so
// that any build (the Windows one under wine too) can be measured the same
// way. Calls are timed in batches: K back-to-back calls of one function
// between two clock reads, K chosen from a calibration after the warm-up so
// that a batch lasts at least kBatchSeconds. A call of a few microseconds is
// then not at the mercy of the clock's own cost and step (a read costs about
// 0.03 us natively and 0.1-0.15 us under wine, whose steps are 0.1 us). The
// batches run in rounds, one batch of every function in table order per
// round, so that a slow phase of the process (another program on the CPU, a
// wine server's wake-up) falls on all functions alike rather than on one
// function's run of calls. Each function's figure is the median of its
// per-batch times per call: the median and not the minimum, so that a cost
// which shows in most batches but not all (a heap that hands out fresh
// pages now and then) stays in the figure, for every build alike.
#include <stdint.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/orvik/commands.h"
#include "tools/orvik/function_catalog.h"
#include "tools/orvik/output/number_format.h"
#include "tools/orvik/plugin_session.h"
#include "tools/orvik/output/record_output.h"
#include "tools/orvik/synthetic_bars.h"
#include "tools/orvik/output/text_table.h"

namespace orvik::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBatchSeconds = 0.002;

// One function of the table as the bench times it.
struct TimedFunction {
  const FunctionEntry* row = nullptr;
  std::string name;
  std::vector<FormulaValue> args;  // the bars' seven arrays, then the numbers
  int64_t batch = 1;               // calls per timed batch
  std::vector<double> perCall;     // seconds per call, one per batch
};

// Times count back-to-back calls of f and returns the seconds they took.
double TimeBatch(const PluginSession& session, const TimedFunction& f, const host::Bars& bars,
                 int64_t count, std::vector<float>* result) {
  const auto start = Clock::now();
  for (int64_t k = 0; k < count; ++k) session.CallArgsInto(*f.row, bars, f.args, result);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Calls f once untimed, then in doubling batches until one lasts
// kBatchSeconds / 2 or more, and returns the calls a batch needs to last
// kBatchSeconds (at least one).
int64_t CalibrateBatch(const PluginSession& session, const TimedFunction& f, const host::Bars& bars,
                       std::vector<float>* result) {
  session.CallArgsInto(*f.row, bars, f.args, result);  // warm-up, not timed
  int64_t count = 1;
  for (;;) {
    const double seconds = TimeBatch(session, f, bars, count, result);
    if (seconds >= kBatchSeconds / 2 || count >= (int64_t{1} << 30)) {
      const double perCall = seconds / static_cast<double>(count);
      return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(kBatchSeconds / perCall)));
    }
    count *= 2;
  }
}

// The seven input arrays of bars copied into one block, each starting 16
// bytes past a 64 KB boundary: the Windows heap hands out every block of
// 512 KB or more at such an offset, so that in a host all of a series'
// arrays share their address's low 16 bits, and the lines of one bar of
// each fall in one set of the second-level cache. glibc's arrays lie at
// other offsets, so this lets the native library be timed on the layout
// the DLL meets.
class ArraysAt64K {
 public:
  explicit ArraysAt64K(const host::Bars& bars) {
    constexpr size_t kAlign = 65536;
    const size_t bytes = static_cast<size_t>(bars.size()) * sizeof(float);
    const size_t stride = (bytes + kHeader + kAlign - 1) / kAlign * kAlign;
    block_.reset(new char[stride * host::Bars::kArrayCount + kAlign]);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block_.get());
    char* first = block_.get() + ((kAlign - at % kAlign) % kAlign) + kHeader;
    for (size_t k = 0; k < host::Bars::kArrayCount; ++k) {
      arrays_[k] = reinterpret_cast<float*>(first + k * stride);
      std::copy(bars.Array(k).begin(), bars.Array(k).end(), arrays_[k]);
    }
  }

  // Points the seven Array records of args (the first seven) at the copies.
  void Use(std::vector<FormulaValue>* args) const {
    for (size_t k = 0; k < host::Bars::kArrayCount; ++k) (*args)[k].array = arrays_[k];
  }

 private:
  static constexpr size_t kHeader = 16;  // a heap block's header before its data
  std::unique_ptr<char[]> block_;
  float* arrays_[host::Bars::kArrayCount] = {};
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t m = values.size() / 2;
  return values.size() % 2 == 1 ? values[m] : (values[m - 1] + values[m]) / 2;
}

}  // namespace

void CommandBench(const BenchOptions& options, std::ostream& out, std::ostream& err) {
  PluginSession session(options.library);
  // Unknown names are refused before anything is timed.
  const std::vector<const FunctionEntry*> rows = session.Rows(options.functions);
  const BarFile bars = SyntheticBars(static_cast<size_t>(options.bars), 1);
  const double n = static_cast<double>(bars.size());
  err << "Median of " << options.repetitions << " batches per function over " << bars.size()
      << " synthetic bars, through " << session.path() << "; a batch is as many calls as last "
      << kBatchSeconds * 1e3 << " ms, one batch of every function per round\n";
  std::unique_ptr<ArraysAt64K> at64K;
  if (options.arrays == "64k") {
    at64K = std::make_unique<ArraysAt64K>(bars.bars);
    err << "The input arrays lie 16 bytes past 64 KB boundaries, as the Windows heap puts them\n";
  }

  // The result array is the host's: it keeps it across calls, as a charting
  // host keeps its own arrays, so that the figures are the plug-in's part
  // of a call and not the host's allocation of fresh pages for every one.
  // The argument records are built once per function for the same reason:
  // building them allocates, about 0.3 us a call under wine's heap against
  // 0.06 natively, a fifth of a small function's call over 10,000 bars.
  std::vector<float> result;
  const ArgumentValues defaults;
  std::vector<TimedFunction> functions;
  for (const FunctionEntry* row : rows) {
    TimedFunction f;
    f.row = row;
    f.name = row->name != nullptr ? row->name : "(unnamed)";
    f.args = bars.bars.Args(NumbersFor(f.name, defaults));
    if (at64K != nullptr) at64K->Use(&f.args);
    f.batch = CalibrateBatch(session, f, bars.bars, &result);
    f.perCall.reserve(static_cast<size_t>(options.repetitions));
    functions.push_back(std::move(f));
  }
  for (int64_t r = 0; r < options.repetitions; ++r) {
    for (TimedFunction& f : functions) {
      const double seconds = TimeBatch(session, f, bars.bars, f.batch, &result);
      f.perCall.push_back(seconds / static_cast<double>(f.batch));
    }
  }

  RecordOutput t(options.format);
  t.AddColumn("function", "function", false, TextTable::kLeft, 0);
  t.AddColumn("variant", "variant", false, TextTable::kLeft);
  t.AddColumn("ms per call", "ms_per_call", true, TextTable::kRight);
  t.AddColumn("ns per bar", "ns_per_bar", true, TextTable::kRight);
  t.AddColumn("M bars/s", "mbars_per_s", true, TextTable::kRight);
  double total = 0.0;
  for (const TimedFunction& f : functions) {
    const double median = Median(f.perCall);
    total += median;
    t.AddRow({f.name, VariantName(VariantOf(f.name)), FormatFixed(median * 1e3, 3),
              FormatFixed(median * 1e9 / n, 2), FormatFixed(n / median / 1e6, 2)});
  }
  t.AddRow({"all functions", "", FormatFixed(total * 1e3, 3), FormatFixed(total * 1e9 / n, 2),
            FormatFixed(n / total / 1e6, 2)});
  out << t.Render();
  err << "Each call includes the plug-in's clearing, binding, decoding, working storage and "
         "run; the host's result array and argument records are kept across calls, as a host "
         "keeps its own.\n";
}

}  // namespace orvik::cli
