#include "tools/orvik/plugin_session.h"

#include <gtest/gtest.h>

#include "tools/orvik/synthetic_bars.h"
#include "tests/support/same_bits.h"

namespace orvik::cli {
namespace {

// A kept result array serves calls of every function and of several
// lengths, growing and shrinking, and each call leaves exactly what a call
// into a fresh array gives: nothing of an earlier call shows through.
TEST(PluginSession, CallIntoAKeptArrayGivesWhatAFreshArrayGives) {
  PluginSession session("");
  std::vector<float> kept;
  for (size_t bars : {1500u, 400u, 3000u}) {
    const BarFile file = SyntheticBars(bars, 7);
    for (const FunctionEntry& row : session.table()) {
      SCOPED_TRACE(::testing::Message() << row.name << ", " << bars << " bars");
      const std::vector<float> fresh = session.Call(row, file.bars, {});
      session.CallInto(row, file.bars, {}, &kept);
      ASSERT_GE(kept.size(), bars);
      const std::vector<float> values(kept.begin(), kept.begin() + static_cast<long>(bars));
      ASSERT_TRUE(::orvik::test::SameBits(values, fresh));
    }
  }
}

}  // namespace
}  // namespace orvik::cli
