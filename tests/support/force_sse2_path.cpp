// Linked into the test-only build of the plug-in library whose runs all
// take the SSE2 path: forces it while the library loads, before any call.
#include "engine/simd_path.h"

namespace {

[[maybe_unused]] const bool kForced = (orvik::ForceSse2PathForTesting(true), true);

}  // namespace
