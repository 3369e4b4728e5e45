// The main of the engine's unit tests, which build twice (see
// engine/CMakeLists.txt). In engine_tests, compiled for SSE2, every whole
// run is forced onto the SSE2 path, so that each test checks the SSE2
// build of what it calls. In engine_tests_avx2, compiled with the AVX2
// flags, each test's calls reach the AVX2 build of the stages and every
// whole run takes the AVX2 path; on a processor without AVX2 every test is
// skipped (the program itself holds AVX2 code only inside the tests).
#include <gtest/gtest.h>

#include "engine/simd_path.h"

namespace {

class SimdPathEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
#if defined(__AVX2__)
    if (!orvik::ProcessorHasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
#else
    orvik::ForceSse2PathForTesting(true);
#endif
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new SimdPathEnvironment);
  return RUN_ALL_TESTS();
}
