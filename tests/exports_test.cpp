#include <gtest/gtest.h>

#include "host_emulator/host_emulator.h"

TEST(Exports, LoadsAndReportsTable) {
  orvik::host::PluginLibrary lib;
  std::string error;
  ASSERT_TRUE(lib.Load("", &error)) << error;
  EXPECT_EQ(lib.Table().size(), 26u);
}
