#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"
#include "tests/support/bits.h"

using namespace orvik::host;

TEST(FormulaFunctions, R1OnOneBar) {
  PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load("", &error)) << error;
  HostServices s = MakeHostServices(ServiceSlots());
  ASSERT_EQ(lib.SetSiteInterface(&s), 1);
  Bars bars;
  bars.Resize(1);
  bars.high[0] = 101; bars.low[0] = 100;
  auto args = bars.Args();
  CallSetup setup; setup.barCount = 1;
  CallRecord r = CallFormula(lib.Find("GetR1Array"), 7, args.data(), setup);
  EXPECT_TRUE(r.guardsIntact);
  EXPECT_SAME_BITS(r.values[0], 102.0f);
}
